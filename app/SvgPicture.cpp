#include "SvgPicture.h"

#include <QMouseEvent>
#include <QPainter>

SvgPicture::SvgPicture(const QString &resource, QWidget *parent)
    : QWidget(parent)
    , m_resource(resource)
    , m_renderer(resource)
{
    m_renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    setFocusPolicy(Qt::NoFocus);
}

QSize SvgPicture::naturalSize() const
{
    return m_renderer.defaultSize();
}

QSize SvgPicture::sizeHint() const
{
    return naturalSize();
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    // The drawings name their own fonts and colours, so the pixmap depends
    // only on the size and the pixel ratio.
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * ratio).toSize();
    if (m_drawn.size() != deviceSize || m_drawn.devicePixelRatio() != ratio) {
        m_drawn = QPixmap(deviceSize);
        m_drawn.fill(Qt::transparent);
        QPainter painter(&m_drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_renderer.render(&painter, QRectF(m_drawn.rect()));
        painter.end();
        m_drawn.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_drawn);
}

void SvgPicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
