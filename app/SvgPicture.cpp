#include "SvgPicture.h"

#include <QAccessibleWidget>
#include <QFileInfo>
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

QPixmap SvgPicture::draw(QSize deviceSize) const
{
    const QString ready = QStringLiteral(":/assets/raster/%1-%2x%3.png")
                                  .arg(QFileInfo(m_resource).completeBaseName())
                                  .arg(deviceSize.width())
                                  .arg(deviceSize.height());
    QPixmap pixmap;
    if (QFileInfo::exists(ready) && pixmap.load(ready) && pixmap.size() == deviceSize)
        return pixmap;

    // The drawings name their own fonts and colours, so the pixmap depends
    // only on the size.
    pixmap = QPixmap(deviceSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer().render(&painter, QRectF(pixmap.rect()));
    return pixmap;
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
    painter.drawPixmap(0, 0, m_drawn);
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
