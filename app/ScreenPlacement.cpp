#include "ScreenPlacement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace ScreenPlacement {

namespace {

// The start of a span of `length` at `start` moved into [low, low + room).
int fitSpan(int start, int length, int low, int room)
{
    if (length > room)
        return low + (room - length) / 2; // centred, sticking out on both sides alike
    return qBound(low, start, low + room - length);
}

} // namespace

QRect fit(const QRect &frame, const QRect &available)
{
    return QRect(QPoint(fitSpan(frame.x(), frame.width(), available.x(), available.width()),
                        fitSpan(frame.y(), frame.height(), available.y(), available.height())),
                 frame.size());
}

void place(QWidget *window, const QPoint &designed)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect client = window->geometry();
    const QRect outer = window->frameGeometry();
    QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                   outer.right() - client.right(), outer.bottom() - client.bottom());
    // Before the window manager has framed the window its frame is not known
    // yet: allow for a title bar.
    if (frame.isNull())
        frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));

    const QRect wanted = QRect(screen->geometry().topLeft() + designed, client.size()) + frame;
    const QRect placed = fit(wanted, screen->availableGeometry()) - frame;
    if (placed != client)
        window->setGeometry(placed);
}

} // namespace ScreenPlacement
