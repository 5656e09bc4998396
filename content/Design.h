#pragma once

#include "Twips.h"

#include <QtGlobal>

// The windows' design numbers that more than one control shares: places and
// sizes in twips (Twips.h makes pixels of them) and the font sizes in points
// (the windows' font helpers make fonts of them).
namespace Design {

// The main window's client area, placed from the screen's top-left corner.
inline constexpr Twips::Rect MainWindow{3795, 2760, 10350, 8325};
// FraTitul, which also covers the row of the navigation buttons.
inline constexpr Twips::Rect TitlePage{120, 120, 10095, 7935};
// FraVopros(0) to FraVopros(15), the question pages and the result page.
inline constexpr Twips::Rect Page{120, 120, 10095, 7095};
// FrmItogi's client area, placed from the screen's top-left corner.
inline constexpr Twips::Rect Viewer{5310, 5085, 8085, 5700};

// Every push button of both windows has the same size.
inline constexpr int ButtonWidth = 1815;
inline constexpr int ButtonHeight = 375;
constexpr Twips::Rect button(int x, int y) { return {x, y, ButtonWidth, ButtonHeight}; }

// MS Sans Serif 9.75 pt: buttons, options, page captions, question texts, the viewer.
inline constexpr qreal TextPoints = 9.75;
// MS Sans Serif 12 pt: the title's and the result page's labels.
inline constexpr qreal LargePoints = 12;
// The toolkit's default dialog font: the title page's own and LblTime.
inline constexpr qreal DialogPoints = 8;

} // namespace Design
