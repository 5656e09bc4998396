#pragma once

#include <QImage>
#include <QWidget>

// A picture control: a vector drawing from the resources stretched to the
// widget's box. Where the build has drawn it at the box's size in device
// pixels already (ReadyDrawn), those pixels are shown as they lie in the
// resources and the SVG is not even parsed; at any other size it is drawn
// once for each size and device pixel ratio and kept, so a repaint costs a
// blit. Drawing goes through the SVG image plugin, so the program loads the
// SVG library only on a screen that needs a size the build did not draw.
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
    QImage draw(QSize deviceSize) const;

    QString m_resource;
    QImage m_drawn; // at the widget's size in device pixels
};
