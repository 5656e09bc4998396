#include "Fonts.h"

#include "Design.h"

#include <QtMath>

namespace {

QString family()
{
    // Metric-compatible with the Arial family that MS Sans Serif's layouts were
    // measured against; installed by the set-up (fonts-liberation).
    return QStringLiteral("Liberation Sans");
}

} // namespace

namespace Fonts {

QFont sans(qreal points, bool bold)
{
    QFont font(family());
    font.setPixelSize(qRound(points * 96.0 / 72.0));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont dialog()
{
    return sans(Design::DialogPoints);
}

} // namespace Fonts
