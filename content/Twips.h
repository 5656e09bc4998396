#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// All places and sizes of the windows are designed in twips (1/1440 inch).
// This is the one place where they become device-independent pixels; Qt's
// high-DPI scaling takes it from there.
namespace Twips {

inline constexpr int PerPixel = 15;

constexpr int px(int twips) { return (twips + PerPixel / 2) / PerPixel; }

constexpr QPoint point(int x, int y) { return {px(x), px(y)}; }
constexpr QSize size(int w, int h) { return {px(w), px(h)}; }
constexpr QRect rect(int x, int y, int w, int h) { return {px(x), px(y), px(w), px(h)}; }

// A rectangle kept in twips, as the layout tables give it.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr QRect toPixels() const { return rect(x, y, w, h); }
};

} // namespace Twips
