#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// The windows open where they were designed, as long as they fit in the free
// area of their screen (the screen less its panels); otherwise they are moved
// just enough to fit, and centred along a side on which they cannot fit.
namespace ScreenPlacement {

// Where a window's frame goes, for a frame at its designed place and the
// screen's free area.
QRect fit(const QRect &frame, const QRect &available);

// Places a window that is being shown: `designed` is where its client area
// goes, from its screen's top-left corner.
void place(QWidget *window, const QPoint &designed);

} // namespace ScreenPlacement
