#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Answers the next modal dialog the program opens: `answer` gets the dialog
// as soon as it is the active modal widget (other than `except`, an already
// open one). Gives up after `timeoutMs`.
inline void whenModal(std::function<void(QWidget *)> answer, QWidget *except = nullptr,
                      int timeoutMs = 5000)
{
    auto *poll = new QTimer;
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != except && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        } else if (deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(5);
}
