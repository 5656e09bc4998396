/*
 * Wraps raw pixels from the resources as images: a name and a size make a resource path, the bytes
 * found there are checked against that size, and an icon gathers the sizes that pass. A miss gives
 * a null image, which the icon skips.
 */
#include "ReadyDrawn.h"

#include <QPixmap>
#include <QResource>

namespace ReadyDrawn {

namespace {

const QString Folder = QStringLiteral(":/assets/raster");
const QString Suffix = QStringLiteral(".argb32p");

} // namespace

QString path(const QString &name, QSize size)
{
    return QStringLiteral("%1/%2-%3x%4%5")
            .arg(Folder, name)
            .arg(size.width())
            .arg(size.height())
            .arg(Suffix);
}

QImage image(const QString &name, QSize size)
{
    const QResource resource(path(name, size));
    // The cast before the multiplication keeps the product out of int range trouble. A 16x16
    // picture must hold exactly 16 * 16 * 4 = 1024 bytes, or it is refused.
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    if (!resource.isValid() || size.isEmpty() || resource.compressionAlgorithm() != QResource::NoCompression
        || resource.size() != bytes)
        return {};
    const uchar *pixels = resource.data();
    const QImage wrapped(pixels, size.width(), size.height(), size.width() * 4,
                         QImage::Format_ARGB32_Premultiplied);
    // A QImage reads its pixels as whole 32-bit words; should the resource
    // ever lie off that alignment, a copy does.
    if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) != 0)
        return wrapped.copy();
    return wrapped;
}

QIcon icon(const QString &name)
{
    QIcon icon;
    for (int side : IconSides) {
        const QImage drawn = image(name, QSize(side, side));
        if (!drawn.isNull())
            icon.addPixmap(QPixmap::fromImage(drawn));
    }
    return icon;
}

} // namespace ReadyDrawn
