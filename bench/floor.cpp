// infotest-bench-floor: the floors that infotest-bench measures the program
// against, each a fresh process that links nothing but Qt Widgets.
//
//   --child startup text   a bare 690 x 555 window with the program's title
//                          and one QLabel in the title page's font
//   --child startup empty  the same window, no title, no text
//   --child viewer         a bare QPlainTextEdit of the viewer's box size and
//                          font showing "res.dt" of the current folder, read
//                          and decoded before the clock starts
//
// Reports on stdout as the bench's own children do.

#include "Child.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

#include <cstring>
#include <string>

using namespace Bench;

namespace {

// The program's font: Liberation Sans sized in pixels at 96 dpi.
QFont programFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

int startup(int argc, char **argv, bool text, qint64 entered)
{
    QApplication app(argc, argv);
    const qint64 appReady = nowNs();
    QWidget window;
    window.resize(690, 555);
    if (text) {
        window.setWindowTitle(QStringLiteral("Тест по Информатике"));
        // Label1 of the title page: 12 pt bold.
        auto *label = new QLabel(QStringLiteral("Предмет: Информатика"), &window);
        label->setFont(programFont(16, true));
        label->move(384, 64);
    }
    const qint64 built = nowNs();
    FirstPaint watch([&window](QObject *o) { return o == &window; }, [&] {
        const qint64 painted = nowNs();
        report({clockMs(entered), clockMs(appReady), clockMs(built), clockMs(painted), clockMs(painted)});
        app.quit();
    });
    window.show();
    return app.exec();
}

int viewer(int argc, char **argv)
{
    QApplication app(argc, argv);
    // As the program is when the teacher clicks: a window of text on the
    // screen, the font system started.
    QLabel shownFirst(QStringLiteral("Предмет: Информатика"));
    shownFirst.setFont(programFont(13, false));
    showAndWaitPainted(&shownFirst);

    QFile file(QStringLiteral("res.dt"));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    QEventLoop loop;
    QPlainTextEdit *edit = nullptr;
    qint64 shown = 0;
    FirstPaint watch([&edit](QObject *o) { return edit && o == edit->viewport(); }, [&] {
        shown = nowNs();
        loop.quit();
    });
    const qint64 start = nowNs();
    edit = new QPlainTextEdit;
    edit->resize(521, 305); // 7815 x 4575 twips
    edit->setFont(programFont(13, false)); // 9.75 pt
    edit->setPlainText(text);
    edit->show();
    loop.exec();
    const qint64 closeStart = nowNs();
    delete edit;
    const qint64 closed = nowNs();
    report({ms(start, shown), ms(closeStart, closed)});
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const qint64 entered = nowNs();
    qInstallMessageHandler(quietMessages);
    int qtArgc = 1;
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "startup") == 0) {
        const std::string mode = argv[3];
        if (mode == "text" || mode == "empty")
            return startup(qtArgc, argv, mode == "text", entered);
    }
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "viewer") == 0)
        return viewer(qtArgc, argv);
    std::fprintf(stderr, "usage: %s --child startup text|empty | --child viewer\n", argv[0]);
    return 2;
}
