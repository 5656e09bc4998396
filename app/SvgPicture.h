#pragma once

#include <QSvgRenderer>
#include <QWidget>

// A picture control: a vector drawing from the resources stretched to the
// widget's box, rendered at paint time so it stays crisp at any pixel ratio.
class SvgPicture : public QWidget
{
    Q_OBJECT

public:
    explicit SvgPicture(const QString &resource, QWidget *parent = nullptr);

    QString resource() const { return m_resource; }
    QSize naturalSize() const; // the drawing's own size in pixels
    QSize sizeHint() const override;

signals:
    void doubleClicked(); // left button; the picture shows no sign of it

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_resource;
    QSvgRenderer m_renderer;
};
