#include "FlowchartBlocks.h"

#include "Twips.h"

#include <QPainter>
#include <QPolygon>
#include <QRect>

namespace FlowchartBlocks {

namespace {

// Geometry in twips relative to the page, one block beside each option.
constexpr Twips::Rect Rectangle{1920, 1680, 1455, 735};
constexpr Twips::Rect Oval{1920, 3000, 1455, 735};
constexpr QPoint Parallelogram[4]{{2160, 4200}, {3480, 4200}, {3120, 4800}, {1800, 4800}};
constexpr QPoint Rhombus[4]{{2640, 5280}, {3360, 5760}, {2640, 6240}, {1920, 5760}};

QPolygon toPixels(const QPoint (&corners)[4])
{
    QPolygon polygon;
    for (const QPoint &corner : corners)
        polygon << Twips::point(corner.x(), corner.y());
    return polygon;
}

// A box's outline drawn with a one-pixel pen stays inside the box.
QRect outline(const Twips::Rect &box)
{
    return box.toPixels().adjusted(0, 0, -1, -1);
}

} // namespace

void paint(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // One pixel at 96 dpi; on a scaled screen the lines thicken with the
    // pictures and the text instead of shrinking to a hairline.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline(Rectangle));
    painter.drawEllipse(outline(Oval));
    painter.drawPolygon(toPixels(Parallelogram));
    painter.drawPolygon(toPixels(Rhombus));
    painter.restore();
}

} // namespace FlowchartBlocks
