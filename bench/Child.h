#pragma once

// What the bench's children share: the clock, the first-paint watch and the
// report line the parent reads.

#include <QApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace Bench {

// The records of the results file whose decoding is timed.
inline constexpr int DecodeRecords = 100'000;

// Steady clock in nanoseconds: CLOCK_MONOTONIC, shared by parent and children.
inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

inline double ms(qint64 from, qint64 to) { return double(to - from) / 1e6; }
inline double clockMs(qint64 t) { return double(t) / 1e6; }

// The offscreen platform says so whenever a window gets a fixed size; it
// means nothing here and would only bury the table.
inline void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Calls `done` once, from the event loop, after the first paint event of a
// widget that `matches`: the rest of that repaint (the children and the flush
// to the window) has finished by then.
class FirstPaint final : public QObject {
public:
    FirstPaint(std::function<bool(QObject *)> matches, std::function<void()> done)
        : m_matches(std::move(matches)), m_done(std::move(done))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && m_matches(watched)) {
            m_seen = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { m_done(); });
        }
        return false;
    }

private:
    std::function<bool(QObject *)> m_matches;
    std::function<void()> m_done;
    bool m_seen = false;
};

// The text box of a results viewer, program's or floor's: the viewport of
// the widget named "TxtBox", which paints the text.
inline bool isViewerText(QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    return w && w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("TxtBox");
}

// Shows `widget` and returns once its first paint has finished.
inline void showAndWaitPainted(QWidget *widget)
{
    QEventLoop loop;
    FirstPaint watch([widget](QObject *o) { return o == widget; }, [&] { loop.quit(); });
    widget->show();
    loop.exec();
}

inline void report(const std::vector<double> &values)
{
    for (double v : values)
        std::printf("%.6f ", v);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace Bench
