#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal dialog the program opens: `answer` gets the dialog
// as soon as it is the active modal widget (other than `except`, one already
// open). Should `answer` return with the dialog still open, because a check
// inside it failed or it never answered, the dialog is rejected, so that the
// program's exec() returns and the test goes on to report. When no dialog
// opens within `timeoutMs`, the running test fails. The answer belongs to the
// test (and data row) that asked for it: once another one runs, it is dropped.
inline void answerNextDialog(std::function<void(QWidget *)> answer, QWidget *except = nullptr,
                             int timeoutMs = 5000)
{
    auto *poll = new QTimer(qApp);
    const QDeadlineTimer deadline(timeoutMs);
    const auto currentTest = [] {
        return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    };
    QObject::connect(poll, &QTimer::timeout, poll, [=, asker = currentTest()] {
        QWidget *modal = QApplication::activeModalWidget();
        if (currentTest() != asker) {
            poll->stop();
            poll->deleteLater();
        } else if (modal && modal != except && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            const auto closeAnyway = qScopeGuard([modal] {
                if (!modal->isVisible())
                    return;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            });
            answer(modal);
        } else if (deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
            QTest::qFail("no dialog opened in time", __FILE__, __LINE__);
        }
    });
    poll->start(5);
}
