#pragma once

#include <QFont>

// The windows are designed for MS Sans Serif. Every text uses one substitute
// face with the same metrics on every machine, sized in pixels at 96 dpi so the
// layout does not move with the screen's dpi setting.
namespace Fonts {

QFont sans(qreal points, bool bold = false);    // MS Sans Serif at `points`
QFont dialog();                                 // the toolkit's default dialog font (8 pt)

} // namespace Fonts
