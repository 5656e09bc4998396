// Renders one of the program's SVG drawings to a PNG at build time, with the
// same hints the program draws with: the icon theme's PNG icons, and
// ready-drawn pictures that the program loads instead of drawing at start-up.
// Usage: infotest-render-svg <in.svg> <out.png> <width>x<height>
// The drawing is stretched to the size, as the program's pictures are.
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // A build step: never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    const QStringList size = args.size() == 4 ? args.at(3).split(QLatin1Char('x')) : QStringList();
    bool wOk = false, hOk = false;
    const int width = size.size() == 2 ? size.at(0).toInt(&wOk) : 0;
    const int height = size.size() == 2 ? size.at(1).toInt(&hOk) : 0;
    if (!wOk || !hOk || width <= 0 || height <= 0) {
        err << "usage: infotest-render-svg <in.svg> <out.png> <width>x<height>\n";
        return 2;
    }

    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        err << "cannot read SVG " << args.at(1) << '\n';
        return 1;
    }
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    QImageWriter writer(args.at(2), "png");
    writer.setCompression(0); // the program loads these at start-up: no inflating
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
        err << "cannot write " << args.at(2) << ": " << writer.errorString() << '\n';
        return 1;
    }
    return 0;
}
