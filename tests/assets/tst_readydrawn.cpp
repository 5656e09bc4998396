// The pictures and icons that the build draws ahead: each is its drawing at
// that size, lies in the resources uncompressed, and is shown from there
// without a copy.
#include "ReadyDrawn.h"

#include <QImageReader>
#include <QResource>
#include <QTest>

class TstReadyDrawn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesItsDrawing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // The boxes of the pictures on their pages, and the smallest and
        // largest window icons.
        const std::pair<const char *, QSize> rows[] = {
            {"image1", {320, 305}}, {"image1", {640, 610}}, {"image2", {140, 382}},
            {"image3", {364, 233}}, {"image4", {374, 363}}, {"image5", {398, 255}},
            {"infotest", {16, 16}}, {"infotest", {64, 64}}, {"itogi", {16, 16}},
            {"itogi", {64, 64}},
        };
        for (const auto &[name, size] : rows)
            QTest::addRow("%s %dx%d", name, size.width(), size.height())
                    << QString::fromLatin1(name) << size;
    }
    void matchesItsDrawing()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage ready = ReadyDrawn::image(name, size);
        QVERIFY(!ready.isNull());
        QCOMPARE(ready.size(), size);
        QCOMPARE(ready.format(), QImage::Format_ARGB32_Premultiplied);

        // Wrapped where it lies, not decoded into a copy.
        const QResource resource(ReadyDrawn::path(name, size));
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        QCOMPARE(static_cast<const void *>(ready.constBits()), static_cast<const void *>(resource.data()));

        // The drawing itself at that size, pixel for pixel.
        QImageReader reader(QStringLiteral(":/assets/%1.svg").arg(name), "svg");
        reader.setScaledSize(size);
        QCOMPARE(ready, reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void onlyWhatWasDrawn()
    {
        QVERIFY(ReadyDrawn::image(QStringLiteral("image1"), {321, 305}).isNull());
        QVERIFY(ReadyDrawn::image(QStringLiteral("nothing"), {16, 16}).isNull());
        QVERIFY(ReadyDrawn::image(QStringLiteral("image1"), {0, 0}).isNull());
        QVERIFY(ReadyDrawn::icon(QStringLiteral("nothing")).isNull());
    }

    void iconsOfEverySize()
    {
        for (const char *name : {"infotest", "itogi"}) {
            const QIcon icon = ReadyDrawn::icon(QString::fromLatin1(name));
            QList<QSize> expected;
            for (int side : ReadyDrawn::IconSides)
                expected << QSize(side, side);
            QCOMPARE(icon.availableSizes(), expected);
            // What a window manager asks for at 32 is the 32 drawing itself.
            QCOMPARE(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     ReadyDrawn::image(QString::fromLatin1(name), {32, 32}));
        }
    }
};

QTEST_MAIN(TstReadyDrawn)
#include "tst_readydrawn.moc"
