#include "SvgPicture.h"

#include "ReadyDrawn.h"

#include <QAccessibleWidget>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace {

// To a screen reader a picture is an image, not an empty filler.
QAccessibleInterface *pictureAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("SvgPicture") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

SvgPicture::SvgPicture(const QString &resource, QWidget *parent)
    : QWidget(parent)
    , m_resource(resource)
{
    static const bool installed = (QAccessible::installFactory(pictureAccessible), true);
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
}

SvgPicture::~SvgPicture() = default;

QSize SvgPicture::naturalSize() const
{
    return QImageReader(m_resource, "svg").size();
}

QSize SvgPicture::sizeHint() const
{
    return naturalSize();
}

QImage SvgPicture::draw(QSize deviceSize) const
{
    const QImage ready = ReadyDrawn::image(QFileInfo(m_resource).completeBaseName(), deviceSize);
    if (!ready.isNull())
        return ready;

    // The drawings name their own fonts and colours, so the picture depends
    // only on the size. The plugin stretches the drawing to the size and
    // draws it antialiased, as the build's renderings are.
    QImageReader reader(m_resource, "svg");
    reader.setScaledSize(deviceSize);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * ratio).toSize();
    if (m_drawn.size() != deviceSize || m_drawn.devicePixelRatio() != ratio) {
        m_drawn = draw(deviceSize);
        m_drawn.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_drawn);
}

void SvgPicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        Q_EMIT doubleClicked();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
