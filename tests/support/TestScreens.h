#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <utility>

// The screens the window tests run on, on Qt's offscreen platform: a large
// main screen, a classroom screen whose free area is that of 1366 x 768 less a
// 44-pixel panel, and one too small for the windows.
namespace TestScreens {

inline const QRect Main(0, 0, 1920, 1080);
inline const QRect Classroom(1920, 0, 1366, 724);
inline const QRect Tiny(3286, 0, 640, 360);

// Call before the application is created.
inline void use()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    QByteArray screens;
    for (const auto &[name, r] : {std::pair{"Main", Main}, {"Classroom", Classroom}, {"Tiny", Tiny}}) {
        if (!screens.isEmpty())
            screens += ',';
        screens += QStringLiteral(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5,)"
                                  R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                           .arg(QLatin1String(name)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                           .toUtf8();
    }
    // Kept, and removed, for the life of the process.
    static QTemporaryFile file(QDir::temp().filePath(QStringLiteral("infotest-screens-XXXXXX.json")));
    if (!file.open())
        qFatal("cannot write the screens' configuration");
    file.write("{\"screens\": [" + screens + "]}");
    file.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file.fileName()));
}

} // namespace TestScreens

// A test's main() on these screens.
#define TEST_SCREENS_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestScreens::use();                                                                        \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
