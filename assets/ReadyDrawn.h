#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures and icons that the build has already drawn from the SVG drawings,
// kept in the resources as raw premultiplied ARGB32 pixels in this machine's
// byte order (":/assets/raster/NAME-WxH.argb32p", uncompressed). They are
// wrapped in place, never decoded, so showing one costs no image reader, no
// format plugin and no SVG parsing.
namespace ReadyDrawn {

QString path(const QString &name, QSize size);

// The ready-drawn `name` at exactly `size` pixels, sharing the resource's
// memory; a null image where the build drew none at that size.
QImage image(const QString &name, QSize size);

// The sizes the build draws the window icons at (assets/CMakeLists.txt).
inline constexpr int IconSides[] = {16, 24, 32, 48, 64};

// An icon of every one of those sizes that the build drew of `name`; a null
// icon where it drew none.
QIcon icon(const QString &name);

} // namespace ReadyDrawn
