#include "SvgPicture.h"

#include "ReadyDrawn.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

SvgPicture::SvgPicture(const QString &resource, QWidget *parent)
    : QWidget(parent)
    , m_resource(resource)
{
    setFocusPolicy(Qt::NoFocus);
}

SvgPicture::~SvgPicture() = default;

QSvgRenderer &SvgPicture::renderer() const
{
    if (!m_renderer) {
        m_renderer = std::make_unique<QSvgRenderer>(m_resource);
        m_renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    }
    return *m_renderer;
}

QSize SvgPicture::naturalSize() const
{
    return renderer().defaultSize();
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
    // only on the size.
    QImage image(deviceSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer().render(&painter, QRectF(image.rect()));
    return image;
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
