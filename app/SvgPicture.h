#pragma once

#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

#include <memory>

// A picture control: a vector drawing from the resources stretched to the
// widget's box. It is drawn once for each size and device pixel ratio and kept
// as a pixmap, so it is crisp on any screen and a repaint costs a blit. Where
// the build has drawn it at that size already (":/assets/raster/NAME-WxH.png"),
// the ready-drawn picture is loaded instead and the SVG is not even parsed.
class SvgPicture : public QWidget
{
    Q_OBJECT

public:
    explicit SvgPicture(const QString &resource, QWidget *parent = nullptr);
    ~SvgPicture() override;

    QSize naturalSize() const; // the drawing's own size in pixels
    QSize sizeHint() const override;

Q_SIGNALS:
    void doubleClicked(); // left button; the picture shows no sign of it

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QSvgRenderer &renderer() const; // parsed on first use
    QPixmap draw(QSize deviceSize) const;

    QString m_resource;
    mutable std::unique_ptr<QSvgRenderer> m_renderer;
    QPixmap m_drawn; // at the widget's size in device pixels
};
