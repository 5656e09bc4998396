// infotest-bench-floor: the floors that infotest-bench measures the program
// against, each a fresh process that links nothing but Qt Widgets.
//
//   --child startup text   a bare 690 x 555 window with the program's title
//                          and one QLabel in the title page's font
//   --child startup empty  the same window, no title, no text
//   --child viewer         a modal QDialog of the viewer's size with a bare
//                          QPlainTextEdit of its box, opened by a click on a
//                          painted window; reads and decodes "res.dt" of the
//                          current folder inside the clock
//
// Reports on stdout as the bench's own children do.

#include "Child.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>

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

// The viewer floor's dialog: modal, of the viewer's size and place, with a
// bare QPlainTextEdit of the viewer's box and settings and an "Ok" button.
// The box is given its size when the dialog is shown, and the text only
// then, so that it lays out the lines in sight once rather than every line
// again for the new size.
class FloorViewer final : public QDialog {
public:
    FloorViewer(const QString &text, QWidget *parent) : QDialog(parent), m_text(text)
    {
        setWindowTitle(QStringLiteral("Результаты"));
        setGeometry(354, 339, 539, 380); // 8085 x 5700 twips at (5310, 5085)
        setFixedSize(size());
        m_box = new QPlainTextEdit(this);
        m_box->setObjectName(QStringLiteral("TxtBox"));
        m_box->setGeometry(8, 8, 521, 305); // 7815 x 4575 twips at (120, 120)
        m_box->setFont(programFont(13, false)); // 9.75 pt
        m_box->setReadOnly(true);
        m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        auto *ok = new QPushButton(QStringLiteral("Ok"), this);
        ok->setGeometry(208, 344, 121, 25);
        ok->setFont(programFont(13, false));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        m_box->setFocus();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // The box and its viewport have had their sizes by now.
        if (m_box->document()->isEmpty())
            m_box->setPlainText(m_text);
    }

private:
    const QString &m_text;
    QPlainTextEdit *m_box = nullptr;
};

int viewer(int argc, char **argv)
{
    QApplication app(argc, argv);
    // As the program is when the teacher clicks: its window painted, with a
    // line of text and the button.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Тест по Информатике"));
    window.setGeometry(253, 184, 690, 555); // 10350 x 8325 twips at (3795, 2760)
    auto *label = new QLabel(QStringLiteral("Предмет: Информатика"), &window);
    label->setFont(programFont(16, true));
    label->move(384, 64);
    auto *results = new QPushButton(QStringLiteral("Результаты"), &window);
    results->setGeometry(288, 472, 121, 25);
    results->setFont(programFont(13, false));
    qint64 shown = 0, closeStart = 0;
    bool read = true;
    QObject::connect(results, &QPushButton::clicked, &window, [&] {
        QFile file(QStringLiteral("res.dt"));
        if (!file.open(QIODevice::ReadOnly)) {
            read = false;
            return;
        }
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        FloorViewer dialog(text, &window);
        dialog.exec();
    });
    showAndWaitPainted(&window);

    FirstPaint watch(isViewerText, [&] {
        shown = closeStart = nowNs();
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    const qint64 start = nowNs();
    results->click(); // returns once the dialog is closed and destroyed
    const qint64 closed = nowNs();
    if (!read || !shown)
        return 1;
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
