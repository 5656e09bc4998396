/*
 * Plays a pupil at the main window with clicks and keys, and checks what the window shows and what
 * reaches the results file; other tests look at its layout, texts, drawing and accessibility.
 * Every test row gets a new window on a hand-set clock, after the earlier results have been
 * removed. A run of the test starts in beginAs(), walks the pages with CmdNext, and ends on the
 * last page, through CmdEndTest or when the time is up. A handler for a dialog must be armed
 * before the click that opens it, since the click does not return until the dialog is closed.
 * Recording may finish later than the click, so the tests wait for the Finished state before they
 * read the file.
 */
#include "DialogAnswer.h"
#include "FakeClock.h"
#include "FittedLabel.h"
#include "FrmMain.h"
#include "LateStore.h"
#include "NamedChild.h"
#include "PupilAtTheWindow.h"
#include "QuestionBank.h"
#include "ReadyDrawn.h"
#include "ResultsLog.h"
#include "ResultsText.h"
#include "ScreenPlacement.h"
#include "TestScreens.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

// The questions take pages 0 to Count - 1, so the first index after them is the result page. A
// loop that includes ResultPage covers the question pages and the result page together.
constexpr int ResultPage = QuestionBank::Count; // FraVopros(15)

// Captions of the visible buttons with the mnemonic ampersands removed. They are sorted because
// the order of dialog buttons differs between platforms, so expected lists have to be written in
// sorted order too.
QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        if (b->isVisible())
            texts << b->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts;
}

// Answers the registration dialog with `name`, or cancels it when `name` is null.
void answerRegistration(const QString &name, QString *prompt = nullptr, QStringList *buttons = nullptr)
{
    // Captured by value: this function returns before the dialog opens, so references to its
    // parameters would dangle. What `prompt` and `buttons` point to must live until the dialog has
    // been answered.
    answerNextDialog([=](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Регистрация"));
        QVERIFY(dialog->textValue().isEmpty());
        if (prompt)
            *prompt = dialog->labelText();
        if (buttons)
            *buttons = buttonTexts(dialog);
        // Tests for null and not for empty: a name that is empty but not null takes the other
        // branch, types nothing and presses OK. registrationCancelled() uses both cases.
        if (name.isNull()) {
            dialog->reject();
        } else {
            // Typed key by key; QTest::keyClicks knows only Latin-1 keys.
            auto *edit = dialog->findChild<QLineEdit *>();
            for (QChar c : name) {
                QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            // Makes sure that the field took every key before the dialog is accepted. A name
            // beyond the field's limit would fail here, so the limit has its own test with its own
            // handler.
            QCOMPARE(edit->text(), name);
            dialog->accept();
        }
    });
}

} // namespace

// The folder and the clock last for the whole run, whereas m_window is replaced for every row. The
// helpers above the slots work on m_window; a test that makes a window of its own has to address
// it directly.
class TestFrmMain : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Stands still until a test advances it, so ten minutes can pass without waiting. It is handed
    // to the windows by address and has to outlive them.
    FakeClock m_clock;
    // Owned by the fixture: made in init() and deleted in cleanup(). keptOnScreen() swaps it for
    // another one, which cleanup() then deletes.
    FrmMain *m_window = nullptr;

    // Looks in m_window alone. The type can be left out when a test needs no more than what
    // QWidget offers, such as visibility, geometry or focus.
    template <typename T = QWidget>
    T *child(const char *name) const { return namedChild<T>(m_window, name); }
    void click(const char *button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // Registers and starts the test. The state can be checked right after the click because the
    // registration dialog is over by the time the click returns.
    void beginAs(const QString &name)
    {
        answerRegistration(name);
        click("CmdBegin");
        QCOMPARE(m_window->run().state(), RunState::Running);
    }
    // Gives the raw bytes, so the tests can count CR LF pairs as records. A missing file and an
    // empty one both come back empty; where the difference matters, QFile::exists is asked
    // instead.
    QByteArray fileBytes() const
    {
        QFile f(ResultsLog::fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The page number is the index in the object name, starting at 0. The temporary byte array
    // lives until the end of the full expression, so the pointer into it stays valid for the
    // lookup.
    bool pageVisible(int page) const
    {
        return child(QStringLiteral("FraVopros_%1").arg(page).toLatin1().constData())->isVisible();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Loaded before the first window is made, because the tests compare the standard dialog
        // buttons with their Russian captions.
        installRussianTranslations(*qApp);
        PupilAtTheWindow::useFolder(m_dir);
    }
    void init()
    {
        // Results of the previous row are removed before the window exists, so counts of records
        // start from nothing. The clock is back at 10:00:00 for the same reason.
        PupilAtTheWindow::removeResults();
        m_clock.set(10, 0, 0);
        m_window = new FrmMain(&m_clock);
        m_window->ensurePagesBuilt(); // every page as designed, painted or not
        PupilAtTheWindow::show(*m_window);
    }
    void cleanup()
    {
        // Runs after failed tests as well, so a window left in the middle of a test does not live
        // on into the next row.
        delete m_window;
        m_window = nullptr;
    }

    void window()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Тест по Информатике"));
        QCOMPARE(m_window->size(), QSize(690, 555));
        // Comparing the two limits with each other shows that the size is fixed.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QCOMPARE(m_window->geometry().topLeft(), QPoint(253, 184));
        const Qt::WindowFlags f = m_window->windowFlags();
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QVERIFY(!m_window->windowIcon().isNull());
        // An icon can be non-null and still have nothing to draw, for instance when its file
        // cannot be loaded, so a pixmap is asked for as well.
        QVERIFY(!m_window->windowIcon().pixmap(32, 32).isNull());
    }

    // The window opens at its designed place where it fits in the screen's
    // free area, moved just enough where it does not, centred where it cannot.
    void keptOnScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::newRow("main") << TestScreens::Main;
        QTest::newRow("classroom, 44 px panel") << TestScreens::Classroom;
        QTest::newRow("too small") << TestScreens::Tiny;
    }
    void keptOnScreen()
    {
        QFETCH(QRect, screen);
        // The window from init() has already been shown and placed. Placement on a chosen screen
        // needs one that has not been shown yet.
        delete m_window;
        m_window = new FrmMain(&m_clock);
        for (QScreen *s : QGuiApplication::screens()) {
            if (s->geometry() == screen) {
                m_window->setScreen(s);
                m_window->move(screen.topLeft()); // anywhere on it: the window finds its place
            }
        }
        // Confirms that the window is on the wanted screen and that the free area is the whole
        // rectangle of the row, as the expectations below are worked out from `screen`.
        QCOMPARE(m_window->screen()->availableGeometry(), screen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The frame includes the title bar and borders. It is the frame that has to fit the
        // screen, while the designed place refers to the contents inside it.
        const QRect frame = m_window->frameGeometry();
        const QPoint designed = screen.topLeft() + QPoint(253, 184);
        if (screen == TestScreens::Main) {
            QCOMPARE(m_window->geometry().topLeft(), designed);
        } else if (screen == TestScreens::Classroom) {
            // The designed column is kept, and the window rises just until the lower edge of its
            // frame meets the lower edge of the screen.
            QCOMPARE(m_window->geometry().x(), designed.x()); // only as far as needed
            QCOMPARE(frame.bottom(), screen.bottom());
        } else {
            // Centred; the platform may nudge a frame that starts above the
            // screen by its border's width.
            QVERIFY2((frame.center() - screen.center()).manhattanLength() <= 4,
                     qPrintable(QStringLiteral("%1, %2").arg(frame.center().x()).arg(frame.center().y())));
        }
        // Asked only when the frame is no larger than the screen in both directions; otherwise it
        // could not be contained wherever it was put.
        if (frame.width() <= screen.width() && frame.height() <= screen.height())
            QVERIFY(screen.contains(frame));
        QCOMPARE(m_window->size(), QSize(690, 555)); // placed, never resized
    }

    void fitOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("placed");
        // Free area beside a panel 60 pixels wide: it starts at x = 60 and ends at 60 + 1306 =
        // 1366. A frame at x = 20 is pushed right to 60, and its y of 160 stays, as 160 + 580 =
        // 740 is within 768.
        const QRect panelLeft(60, 0, 1306, 768);
        QTest::newRow("fits") << QRect(253, 160, 692, 580) << QRect(0, 0, 1366, 768) << QPoint(253, 160);
        QTest::newRow("panel on the left") << QRect(20, 160, 692, 580) << panelLeft << QPoint(60, 160);
        // The right edge would be at 900 + 692 = 1592, so x becomes 1366 - 692 = 674; the bottom
        // would be at 400 + 580 = 980, so y becomes 768 - 580 = 188.
        QTest::newRow("off the right and bottom") << QRect(900, 400, 692, 580) << QRect(0, 0, 1366, 768)
                                                  << QPoint(674, 188);
        // Larger than the area both ways, so it is centred and sticks out evenly: (640 - 692) / 2
        // = -26 and (480 - 580) / 2 = -50.
        QTest::newRow("too wide and too high") << QRect(253, 160, 692, 580) << QRect(0, 0, 640, 480)
                                               << QPoint(-26, -50);
    }
    void fitOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, placed);
        // Checks the arithmetic alone, with no window involved. The expected rectangle reuses the
        // frame's size, so a change of size fails as well.
        QCOMPARE(ScreenPlacement::fit(frame, available), QRect(placed, frame.size()));
    }

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        // The name serves twice, as the label of the row and as the object name that geometry()
        // looks up.
        auto row = [](const char *name, int x, int y, int w, int h) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h);
        };
        // Twips / 15, as designed.
        row("FraTitul", 8, 8, 673, 529);
        row("Image1", 40, 32, 320, 305);
        row("Label1", 384, 64, 225, 25);
        row("Label2", 384, 144, 249, 105);
        row("Label3", 96, 360, 513, 57);
        row("CmdBegin", 112, 464, 121, 25);
        row("CmdResult", 280, 464, 121, 25);
        row("CmdClose", 448, 464, 121, 25);
        row("CmdBack", 120, 504, 121, 25);
        row("CmdNext", 288, 504, 121, 25);
        row("CmdEndTest", 456, 504, 121, 25);
        row("LblTime", 584, 536, 105, 17);
        // The first question page and the result page share one rectangle, so pages lie on top of
        // each other and the right one is seen only if the others are hidden.
        row("FraVopros_0", 8, 8, 673, 473);
        row("FraVopros_15", 8, 8, 673, 473);
        row("LblName", 40, 24, 577, 33);
        // The cells of the result table overlap by one pixel, so that neighbouring borders fall
        // together: the first column ends at 32 + 289 = 321 and the second starts at 320, and the
        // first row ends at 72 + 33 = 105 while the next starts at 104.
        row("Label16_0", 32, 72, 289, 33);
        row("Label16_1", 320, 72, 153, 33);
        row("Label16_2", 472, 72, 153, 33);
        row("Label16_3", 32, 104, 289, 33);
        row("LblBall1", 320, 104, 153, 33);
        row("LblOcenka1", 472, 104, 153, 33);
        row("Label16_4", 32, 136, 289, 33);
        row("LblBall2", 320, 136, 153, 33);
        row("LblOcenka2", 472, 136, 153, 33);
        row("LblComment", 32, 208, 593, 65);
        row("Label15", 192, 328, 297, 25);
        row("CmdClose1", 280, 416, 121, 25);
    }
    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        // geometry() is relative to the parent widget, so a widget that sits on a frame is
        // measured from the corner of that frame and not from the window.
        QCOMPARE(child(name.toLatin1().constData())->geometry(), rect);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label1") << "Label1" << QStringLiteral("Предмет: Информатика");
        // The run of blanks belongs to the text and is compared as it stands. How the label breaks
        // this text into lines is the subject of titleLines().
        QTest::newRow("Label2") << "Label2"
                                << QStringLiteral("Тест по темам:         \"Алгоритм и его свойства\", "
                                                  "\"Блок-схемы алгоритмов\"");
        QTest::newRow("Label3") << "Label3"
                                << QStringLiteral("Вы должны ответить на 15 вопросов за 10 минут. Вам дается "
                                                  "только одна попытка. Результаты фиксируются в памяти "
                                                  "компьютера. Будьте внимательны!");
        QTest::newRow("Label16_0") << "Label16_0" << QStringLiteral("Тема");
        QTest::newRow("Label16_1") << "Label16_1" << QStringLiteral("Баллы");
        QTest::newRow("Label16_2") << "Label16_2" << QStringLiteral("Оценка");
        QTest::newRow("Label16_3") << "Label16_3" << QStringLiteral("1. Алгоритм его свойства");
        QTest::newRow("Label16_4") << "Label16_4" << QStringLiteral("2. Блок-схемы алгоритмов");
        QTest::newRow("Label15") << "Label15" << QStringLiteral("Сообщите результат учителю!");
    }
    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(child<QLabel>(name.toLatin1().constData())->text(), text);
    }

    void looks()
    {
        auto color = [&](const char *name) { return child<QLabel>(name)->palette().color(QPalette::WindowText); };
        QCOMPARE(color("Label1"), QColor(0, 0, 192));
        QCOMPARE(color("Label2"), QColor(0, 128, 0));
        QCOMPARE(color("LblName"), QColor(0, 0, 128));
        QCOMPARE(color("LblComment"), QColor(0, 128, 0));
        QCOMPARE(color("Label15"), QColor(255, 0, 0));
        // Points become pixels at 96 dots per inch: 12 * 96 / 72 = 16, and 9.75 * 96 / 72 = 13 for
        // the smaller labels.
        QCOMPARE(child<QLabel>("Label1")->font().pixelSize(), 16); // 12 pt
        QVERIFY(child<QLabel>("Label1")->font().bold());
        QCOMPARE(child<QLabel>("Label3")->font().pixelSize(), 13); // 9.75 pt
        QVERIFY(!child<QLabel>("Label16_3")->font().bold());
        QCOMPARE(child<QLabel>("Label16_3")->frameShape(), QFrame::Box);
        QCOMPARE(child<QGroupBox>("FraVopros_15")->title(), QStringLiteral("Результат"));
        QVERIFY(child<QGroupBox>("FraVopros_15")->font().bold());
        // With a default button around, Enter could press something that does not have the focus.
        // enterPressesTheFocusedButton() tests the behaviour that follows from this.
        for (auto *b : m_window->findChildren<QPushButton *>()) {
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
            QCOMPARE(b->font().pixelSize(), 13);
        }
        QVERIFY(child<QLabel>("LblTime")->autoFillBackground());
        // Frames draw their inside plain, as the opaque labels on them do.
        for (const char *frame : {"FraTitul", "FraVopros_0", "FraVopros_14", "FraVopros_15"})
            QCOMPARE(child(frame)->style()->name(), QStringLiteral("windows"));
    }

    // Every fixed text of the window fits its box in the font actually used.
    void noTextIsClipped()
    {
        // QFontInfo tells which face is really used, where the font itself would just repeat what
        // was asked for. The widths measured below mean little with another face.
        QVERIFY2(QFontInfo(child<QLabel>("Label1")->font()).family() == QLatin1String("Liberation Sans"),
                 "the substitute font is not installed");
        // Fill the written labels with the longest texts they ever get.
        child<QLabel>("LblName")->setText(QStringLiteral("Константинопольский Вячеслав, 11б, Ваш результат:"));
        child<QLabel>("LblComment")->setText(
                QStringLiteral("Слабовато! Вам надо чаще заглядывать в тетрадь по информатике!"));
        child<QLabel>("LblTime")->setText(QStringLiteral("Осталось: 10 мин"));
        child<QLabel>("LblBall2")->setText(QStringLiteral("8 из 8"));
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            // A fitted label breaks its text into lines by itself and shortens what does not fit,
            // so the question for it is whether it had to shorten anything.
            if (auto *fitted = qobject_cast<FittedLabel *>(label)) {
                QVERIFY2(!fitted->isElided(), qPrintable(label->objectName()));
                continue;
            }
            // The question pages' texts are checked with the pages.
            const QString page = label->parentWidget()->objectName();
            // The result page has the same name prefix as the question pages but is checked here
            // along with the title page.
            const bool questionPage = page.startsWith(QLatin1String("FraVopros_"))
                                      && page != QLatin1String("FraVopros_15");
            if (label->text().isEmpty() || questionPage)
                continue;
            // Measures the text with the label's own alignment and wrapping inside its contents
            // rectangle. The needed rectangle lies partly outside as soon as a line is too wide or
            // there is one line too many.
            const QRect area = label->contentsRect();
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect needed = label->fontMetrics().boundingRect(area, flags, label->text());
            QVERIFY2(area.contains(needed), qPrintable(QStringLiteral("%1: needs %2x%3 in %4x%5")
                                                      .arg(label->objectName()).arg(needed.width())
                                                      .arg(needed.height()).arg(area.width()).arg(area.height())));
        }
        for (QPushButton *b : m_window->findChildren<QPushButton *>()) {
            // Leaves 8 pixels of the width and 4 of the height for the edges of the button around
            // its caption.
            const int needed = b->fontMetrics().horizontalAdvance(b->text()) + 8;
            QVERIFY2(needed <= b->width(), qPrintable(b->objectName()));
            QVERIFY2(b->fontMetrics().height() + 4 <= b->height(), qPrintable(b->objectName()));
        }
    }

    // The title's topic line reads as the design's face breaks it, in the same
    // text, box and size.
    void titleLines()
    {
        auto *label = child<FittedLabel>("Label2");
        // The blanks at the places where the text is broken do not appear in the lines.
        QCOMPARE(label->lines(), (QStringList{QStringLiteral("Тест по темам:"),
                                              QStringLiteral("\"Алгоритм и его свойства\","),
                                              QStringLiteral("\"Блок-схемы алгоритмов\"")}));
        QCOMPARE(label->font().pixelSize(), 16);
        QVERIFY(!label->isElided());
        // And that is what is painted: three rows of green text.
        const QImage image = label->grab().toImage();
        // Counts bands of pixel rows that contain ink. A pixel is ink when its green exceeds twice
        // its red plus 40: pure green text of 128 passes, as 128 > 40, while no shade of grey can,
        // because its red equals its green.
        int rows = 0;
        bool inRow = false;
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qGreen(image.pixel(x, y)) > 2 * qRed(image.pixel(x, y)) + 40;
            // Adds one where a band begins, that is, at a row with ink after a row without. Text
            // lines are told apart by the empty rows between them.
            rows += ink && !inRow;
            inRow = ink;
        }
        QCOMPARE(rows, 3);
    }

    // A long name on the result page wraps within LblName's box; only one
    // that two lines cannot hold is elided, and its tool tip is the whole name.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << QStringLiteral("Иванов Сергей, 7б, Ваш результат:") << 1 << false;
        // Repeated blanks have to be kept as the pupil typed them, which the comparison for a
        // single line checks.
        QTest::newRow("short, doubled blanks") << QStringLiteral("Иванов  Сергей,   7б, Ваш результат:") << 1 << false;
        QTest::newRow("two lines")
                << QStringLiteral("Кузнецова-Оболенская Александра Викторовна, 7б, школа № 1234, Ваш результат:")
                << 2 << false;
        QTest::newRow("beyond two lines")
                << QStringLiteral("Кузнецова-Оболенская Александра Викторовна ").repeated(3)
                           + QStringLiteral("7б, Ваш результат:")
                << 2 << true;
    }
    void longNames()
    {
        QFETCH(QString, name);
        QFETCH(int, lineCount);
        QFETCH(bool, elided);
        auto *label = child<FittedLabel>("LblName");
        label->setText(name);
        QCOMPARE(label->text(), name);
        QCOMPARE(label->isElided(), elided);
        const QStringList shown = label->lines();
        QCOMPARE(shown.size(), lineCount);
        // Three outcomes: one line is the name itself; two lines joined by a blank give the name
        // back, so nothing is lost at the break; a shortened name ends in an ellipsis, and its
        // first line is still the start of the name.
        if (lineCount == 1) {
            QCOMPARE(shown.first(), name);
        } else if (!elided) {
            QCOMPARE(shown.join(QLatin1Char(' ')), name);
        } else {
            QVERIFY(shown.last().endsWith(QChar(0x2026)));
            QVERIFY(name.startsWith(shown.first()));
        }
        for (const QString &line : shown)
            QVERIFY(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width());

        // A help event is sent by hand in place of hovering and waiting. When no tool tip shows,
        // the comparison uses an empty string, so it also catches a tip on a name that is shown in
        // full.
        QHelpEvent help(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
        QApplication::sendEvent(label, &help);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), elided ? name : QString());
        // Closed again so that the next row does not find this tip still visible.
        QToolTip::hideText();
    }

    // What a screen reader finds: the window as a window, the portrait by
    // name, each question page as a group announced with its question.
    void accessibleTree()
    {
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Тест по Информатике"));
        QAccessibleInterface *portrait = QAccessible::queryAccessibleInterface(child("Image1"));
        QCOMPARE(portrait->role(), QAccessible::Graphic);
        QCOMPARE(portrait->text(QAccessible::Name), QStringLiteral("Портрет учёного"));
        QVERIFY(portrait->text(QAccessible::Description).contains(QStringLiteral("чалме")));

        // Pages count from 0 and the question numbers read out count from 1, so FraVopros_0 is
        // announced as question 1.
        for (int page = 0; page < QuestionBank::Count; ++page) {
            QWidget *frame = child(QStringLiteral("FraVopros_%1").arg(page).toLatin1().constData());
            QAccessibleInterface *group = QAccessible::queryAccessibleInterface(frame);
            QCOMPARE(group->role(), QAccessible::Grouping);
            QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Вопрос %1.").arg(page + 1));
            QCOMPARE(group->text(QAccessible::Description), QuestionBank::question(page).text);
            QStringList names;
            for (QRadioButton *option : frame->findChildren<QRadioButton *>()) {
                QAccessibleInterface *button = QAccessible::queryAccessibleInterface(option);
                QCOMPARE(button->role(), QAccessible::RadioButton);
                names << button->text(QAccessible::Name);
            }
            // A radio button without an accessible name would be read out as nothing but its role,
            // so one empty entry in the list fails the page.
            QVERIFY2(!names.contains(QString()), qPrintable(frame->objectName()));
        }
    }

    // Each flowchart picture is an image whose description says what it
    // draws, with every text drawn in it, and none of the page's options.
    void pictureDescriptions_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("drawn");
        QTest::newRow("Q12") << 11 << QStringLiteral("Image5")
                             << QStringList{QStringLiteral("«Условие»"), QStringLiteral("«Да»"), QStringLiteral("«Нет»"),
                                            QStringLiteral("«Действие_1»"), QStringLiteral("«Действие_2»"),
                                            QStringLiteral("ромб"), QStringLiteral("прямоугольник")};
        QTest::newRow("Q13") << 12 << QStringLiteral("Image3")
                             << QStringList{QStringLiteral("«Условие»"), QStringLiteral("«Да»"), QStringLiteral("«Нет»"),
                                            QStringLiteral("«Действие»"), QStringLiteral("над ромбом")};
        QTest::newRow("Q14") << 13 << QStringLiteral("Image2")
                             << QStringList{QStringLiteral("Шесть"), QStringLiteral("пятью стрелками"),
                                            QStringLiteral("овал, параллелограмм, прямоугольник, прямоугольник, "
                                                           "параллелограмм, овал")};
        QTest::newRow("Q15") << 14 << QStringLiteral("Image4")
                             << QStringList{QStringLiteral("«начало»"), QStringLiteral("«X»"), QStringLiteral("«X>0»"),
                                            QStringLiteral("«да»"), QStringLiteral("«нет»"),
                                            QStringLiteral("«Y := X + 8»"), QStringLiteral("«Y := X²»"),
                                            QStringLiteral("«Y»"), QStringLiteral("«конец»")};
    }
    void pictureDescriptions()
    {
        QFETCH(int, page);
        QFETCH(QString, picture);
        QFETCH(QStringList, drawn);
        QAccessibleInterface *image = QAccessible::queryAccessibleInterface(child(picture.toLatin1().constData()));
        QCOMPARE(image->role(), QAccessible::Graphic);
        QCOMPARE(image->text(QAccessible::Name), QStringLiteral("Рисунок"));
        const QString description = image->text(QAccessible::Description);
        for (const QString &text : drawn)
            QVERIFY2(description.contains(text), qPrintable(text));
        // Takes the first word of each option, without quotation marks, and requires that the
        // description does not contain it in any letter case. A caption starting with a blank
        // would give an empty word, which every text contains, so the check would fail.
        for (const AnswerOption &option : QuestionBank::question(page).options) {
            const QString first = option.caption.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('"'));
            QVERIFY2(!description.contains(first, Qt::CaseInsensitive), qPrintable(option.caption));
        }
    }

    // The title picture comes ready-drawn at its box's size, and looks the
    // same as the drawing itself.
    void titlePictureReadyDrawn()
    {
        QWidget *image1 = child("Image1");
        // Without this, the comparison below could succeed on a picture rendered on the spot, and
        // a missing ready-drawn image would go unnoticed.
        QVERIFY(!ReadyDrawn::image(QStringLiteral("image1"), image1->size()).isNull());
        const QImage shown = image1->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QImage drawn(image1->size(), QImage::Format_ARGB32_Premultiplied);
        // The grabbed widget includes its background. The drawing is laid on the same colour, so
        // that transparent parts of the picture do not count as differences.
        drawn.fill(image1->palette().color(QPalette::Window));
        QPainter painter(&drawn);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QSvgRenderer svg(QStringLiteral(":/assets/image1.svg"));
        // Stretches the drawing to fill the whole box, whatever its own proportions are.
        svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
        svg.render(&painter, QRectF(drawn.rect()));
        painter.end();
        // Both images are brought to the same format before their pixels are compared; the
        // premultiplied one was just for painting.
        drawn = drawn.convertToFormat(QImage::Format_ARGB32);
        // Small differences in smoothing are let through: a pixel counts when its three channels
        // together are off by more than 12, and fewer than one in a hundred may count. For the box
        // of 320 x 305, or 97,600 pixels, up to 975 may differ.
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor a = shown.pixelColor(x, y), b = drawn.pixelColor(x, y);
                if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 12)
                    ++differing;
            }
        QVERIFY2(differing < drawn.width() * drawn.height() / 100, qPrintable(QString::number(differing)));
    }

    void startState()
    {
        QVERIFY(child("FraTitul")->isVisible());
        // Includes the result page, so nothing but the title page can be showing.
        for (int page = 0; page <= ResultPage; ++page)
            QVERIFY(!pageVisible(page));
        for (const char *b : {"CmdBack", "CmdNext", "CmdEndTest"})
            QVERIFY(!child(b)->isVisible());
        QVERIFY(!child("CmdBack")->isEnabled());
        QVERIFY(!child("LblTime")->isVisible());
        QVERIFY(child<QLabel>("LblTime")->text().isEmpty());
        QVERIFY(!child<QTimer>("Timer1")->isActive());
        // The focus can be asked about only once the window is active. The focus chain after it is
        // read from the widgets and would not need that.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QCOMPARE(QApplication::focusWidget(), child("CmdBegin"));
        QCOMPARE(child("CmdBegin")->nextInFocusChain(), child("CmdResult"));
        QCOMPARE(child("CmdResult")->nextInFocusChain(), child("CmdClose"));
        // The chain runs from "next" to "end test" and then to "back", although "back" is the
        // leftmost of the three.
        QCOMPARE(child("CmdNext")->nextInFocusChain(), child("CmdEndTest"));
        QCOMPARE(child("CmdEndTest")->nextInFocusChain(), child("CmdBack"));
    }

    // Tab from the navigation bar enters each page at the first option of its
    // focus order.
    void tabEntersThePageInFocusOrder()
    {
        beginAs(QStringLiteral("Зайцев, 7а"));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        for (int page = 0; page < QuestionBank::Count; ++page) {
            auto *frame = child(QStringLiteral("FraVopros_%1").arg(page).toLatin1().constData());
            // findChildren() follows the object tree, which need not be the order on the page.
            // Sorted by height, position 0 is the topmost option, which is how focusOrder is read
            // here.
            QList<QRadioButton *> options = frame->findChildren<QRadioButton *>();
            std::sort(options.begin(), options.end(),
                      [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
            child("CmdEndTest")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // On the first page CmdBack is disabled and Tab passes over it; on later pages it
            // takes the focus, and a second Tab is needed to get into the page.
            if (QApplication::focusWidget() == child("CmdBack"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), options[QuestionBank::question(page).focusOrder[0]]);
            // Moves to the next page for the next round. In the last round this ends the test,
            // when all the pages have been checked already.
            click("CmdNext");
        }
    }

    // Enter and Return press the focused button, as Space does; on an option
    // they press nothing.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
        // A real keypad Enter arrives with the keypad modifier set, so the row sends it that way.
        QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // Gives the button the focus first, so the key is tested on the focused button and not on
        // one that happens to be the default.
        const auto press = [&](const char *name) {
            child(name)->setFocus();
            QTest::keyClick(child(name), key, modifiers);
        };

        // Armed before the key press, because Enter on CmdBegin opens the registration dialog just
        // as a click does.
        answerRegistration(QStringLiteral("Соколов, 7б"));
        press("CmdBegin");
        QCOMPARE(m_window->run().state(), RunState::Running);
        press("CmdNext");
        QVERIFY(pageVisible(1));
        child("Opt1_3")->setFocus(); // an option of question 2
        QTest::keyClick(child("Opt1_3"), key, modifiers);
        // Still on question 2 with no dialog open: the key neither moved to the next page nor set
        // off the end of the test.
        QVERIFY(pageVisible(1));
        QVERIFY(!QApplication::activeModalWidget());
        press("CmdBack");
        QVERIFY(pageVisible(0));
    }

    // The focus ring of "Начать тест" shows from the start, before any Tab.
    void focusRingShowsFromTheStart()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QWidget *begin = child("CmdBegin");
        QTRY_COMPARE(QApplication::focusWidget(), begin);
        // The same button is grabbed with and without the focus, and the two images have to
        // differ. No Tab has been sent, and the focus is moved on with a mouse reason, so nothing
        // here switches on focus marks meant for keyboard use.
        const QImage focused = begin->grab().toImage();
        child("CmdResult")->setFocus(Qt::MouseFocusReason);
        const QImage unfocused = begin->grab().toImage();
        QVERIFY(focused != unfocused);
    }

    void registrationCancelled_data()
    {
        QTest::addColumn<QString>("answer");
        // The null answer makes answerRegistration() reject the dialog; the empty one in the next
        // row makes it accept with an empty field. Both must leave the title page as it was.
        QTest::newRow("Cancel") << QString();
        QTest::newRow("OK with nothing typed") << QStringLiteral("");
    }
    void registrationCancelled()
    {
        QFETCH(QString, answer);
        QString prompt;
        QStringList buttons;
        answerRegistration(answer, &prompt, &buttons);
        click("CmdBegin");
        QCOMPARE(prompt, QStringLiteral("Введите свою фамилию и класс,\nнапример: Иванов Сергей, 7б"));
        // In the sorted order of buttonTexts(), which need not be the order on the screen.
        QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Отмена")}));
        QCOMPARE(m_window->run().state(), RunState::Title);
        QVERIFY(child("FraTitul")->isVisible());
        QVERIFY(!pageVisible(0));
        // No countdown may start for a pupil who has not registered.
        QVERIFY(!child<QTimer>("Timer1")->isActive());
    }

    // The registration field stops at 200 characters as the pupil sees them:
    // typing beyond adds nothing, in the middle too; a paste adds what fits;
    // a letter with its accent counts once. The result page shows the name.
    void registrationStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted"); // at the cursor, once typing is done
        QTest::addColumn<QString>("kept");
        // A letter followed by a combining accent: two UTF-16 units but one character to the eye.
        // Two hundred of them are 400 units, so a limit counted in units would stop at half the
        // name.
        const QString accented = QStringLiteral("е\u0301");
        QTest::newRow("typed beyond") << QString(250, u'я') << QString() << QString(200, u'я');
        QTest::newRow("accents counted as seen")
                << accented.repeated(200) << QString() << accented.repeated(200);
        QTest::newRow("accents, typed beyond")
                << accented.repeated(200) + QStringLiteral("жжж") << QString() << accented.repeated(200);
        // After 150 typed letters there is room for 50 more, so half of the 100 pasted ones are
        // kept and the rest dropped.
        QTest::newRow("pasted beyond") << QString(150, u'я') << QString(100, u'ю')
                                       << QString(150, u'я') + QString(50, u'ю');
        QTest::newRow("pasted at the limit") << QString(200, u'я') << QStringLiteral("ещё") << QString(200, u'я');
    }
    void registrationStopsAtTheLimit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QString inMiddle;
        // Does not use answerRegistration(), which insists that the field ends up with exactly
        // what was typed; here the field is expected to hold less. Capturing by reference works
        // because the click below returns after the dialog is done.
        answerNextDialog([&](QWidget *w) {
            auto *edit = w->findChild<QLineEdit *>();
            QVERIFY(edit);
            for (QChar c : typed) {
                QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            if (!pasted.isEmpty()) {
                QApplication::clipboard()->setText(pasted);
                edit->paste();
            }
            QCOMPARE(edit->text(), kept);
            // At the limit, a key in the middle adds nothing and drops nothing.
            if (ResultsText::seenLength(kept) == ResultsText::NameLimit) {
                // Positions count UTF-16 units: 4 lies after four plain letters or after two
                // accented ones, so neither case splits a letter from its accent.
                edit->setCursorPosition(4); // between characters, where a cursor stands
                QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QStringLiteral("ж"), Qt::NoModifier);
                // Kept for checking after the dialog has closed. It must equal the full name,
                // which rules out both an inserted letter and one pushed off the end.
                inMiddle = edit->text();
            }
            qobject_cast<QDialog *>(w)->accept();
        });
        click("CmdBegin");
        QCOMPARE(m_window->run().state(), RunState::Running);
        QCOMPARE(m_window->run().studentName(), kept);
        if (ResultsText::seenLength(kept) == ResultsText::NameLimit)
            QCOMPARE(inMiddle, kept);
        PupilAtTheWindow::endTest(*m_window);
        QTRY_COMPARE(m_window->run().state(), RunState::Finished);
        // The whole name reaches the label however long it is; shortening affects what is painted,
        // not the text the label holds.
        QCOMPARE(child<FittedLabel>("LblName")->text(), kept + QStringLiteral(", Ваш результат:"));
    }

    void roadOfOneTest()
    {
        beginAs(QStringLiteral("Иванов Сергей, 7б"));
        QVERIFY(!child("FraTitul")->isVisible());
        QVERIFY(pageVisible(0));
        QCOMPARE(child<QGroupBox>("FraVopros_0")->title(), QStringLiteral("Вопрос 1."));
        for (const char *b : {"CmdBack", "CmdNext", "CmdEndTest"})
            QVERIFY(child(b)->isVisible());
        QVERIFY(!child("CmdBack")->isEnabled());
        QVERIFY(child("LblTime")->isVisible());
        // The time label is visible but blank, as its text first appears when the timer ticks;
        // countdownInTheWindow() takes over from there.
        QVERIFY(child<QLabel>("LblTime")->text().isEmpty());
        QCOMPARE(child<QTimer>("Timer1")->interval(), 1000);
        QVERIFY(child<QTimer>("Timer1")->isActive());

        click("CmdNext");
        QVERIFY(child("CmdBack")->isEnabled());
        QVERIFY(!pageVisible(0));
        QVERIFY(pageVisible(1));
        click("CmdBack");
        QVERIFY(pageVisible(0));
        // "Back" follows the page: disabled on the first one, enabled from the second on, and
        // disabled again on return.
        QVERIFY(!child("CmdBack")->isEnabled());

        // Starts at 1 because the test is back on question 1. Fourteen clicks lead to question 15,
        // and the one after the loop finishes the test.
        for (int i = 1; i < QuestionBank::Count; ++i) {
            click("CmdNext");
            QVERIFY(pageVisible(i));
            QCOMPARE(child<QGroupBox>(QStringLiteral("FraVopros_%1").arg(i).toLatin1().constData())->title(),
                     QStringLiteral("Вопрос %1.").arg(i + 1));
        }
        click("CmdNext"); // from question 15: finishes without asking
        QTRY_COMPARE(m_window->run().state(), RunState::Finished);
        // The result page has to be the one page left visible, since the pages share the same
        // place.
        QVERIFY(pageVisible(ResultPage));
        for (int page = 0; page < QuestionBank::Count; ++page)
            QVERIFY(!pageVisible(page));
        for (const char *b : {"CmdBack", "CmdNext", "CmdEndTest"})
            QVERIFY(!child(b)->isVisible());
        QVERIFY(!child("LblTime")->isVisible());
        QVERIFY(!child<QTimer>("Timer1")->isActive());
        QCOMPARE(child<QLabel>("LblName")->text(), QStringLiteral("Иванов Сергей, 7б, Ваш результат:"));
        QCOMPARE(child<QLabel>("LblBall1")->text(), QStringLiteral("0 из 7")); // question 1's preset is wrong
        QCOMPARE(child<QLabel>("LblOcenka1")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLabel>("LblComment")->text(), QStringLiteral("Очень плохо! Двоечник!"));
        // A record ends in CR LF, so one pair means that the finished test was written once. The
        // line holds the name and both grades, separated by a tab.
        QCOMPARE(fileBytes().count("\r\n"), 1);
        QVERIFY(fileBytes().contains("Иванов Сергей, 7б\tоценки: 2, 2\r\n"));

        click("CmdClose1");
        QVERIFY(!m_window->isVisible());
    }

    void answersAreScored()
    {
        beginAs(QStringLiteral("Смирнова, 7а"));
        // Pick the correct option (Opt(i)) on every page of topic 1, none of topic 2.
        for (int page = 0; page < 7; ++page) {
            // The first seven pages are topic 1 and the other eight topic 2, which is why the
            // scores read out of 7 and out of 8. Opt_0 to Opt_6 are the correct options of topic
            // 1.
            auto *opt = child<QRadioButton>(QStringLiteral("Opt_%1").arg(page).toLatin1().constData());
            QTest::mouseClick(opt, Qt::LeftButton, {}, opt->rect().center());
            QVERIFY(opt->isChecked());
            click("CmdNext");
        }
        // Seven clicks on CmdNext have led to page 7, so going back shows page 6, the last one
        // answered.
        click("CmdBack"); // the selection survives moving away and back
        QVERIFY(child<QRadioButton>("Opt_6")->isChecked());
        PupilAtTheWindow::endTest(*m_window);
        QTRY_COMPARE(m_window->run().state(), RunState::Finished);
        QCOMPARE(child<QLabel>("LblBall1")->text(), QStringLiteral("7 из 7"));
        // The pages of topic 2 were left as they were, and nothing preset on them earns a point.
        QCOMPARE(child<QLabel>("LblBall2")->text(), QStringLiteral("0 из 8"));
        QCOMPARE(child<QLabel>("LblOcenka1")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLabel>("LblOcenka2")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLabel>("LblComment")->text(),
                 QStringLiteral("Слабовато! Вам надо чаще заглядывать в тетрадь по информатике!"));
        QVERIFY(fileBytes().endsWith("Смирнова, 7а\tоценки: 5, 2\r\n"));
    }

    void endTestQuestion()
    {
        beginAs(QStringLiteral("Петров"));
        click("CmdNext");
        // Filled in by the handler while the box is open and compared after the click, when the
        // box is gone.
        QMessageBox::Icon icon{};
        QString title, text;
        QStringList buttons;
        bool yesIsDefault = false;
        answerNextDialog([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            buttons = buttonTexts(box);
            yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
            // Answers No, after which the pupil must be on the same page with the test still
            // running and nothing written.
            box->button(QMessageBox::No)->click();
        });
        click("CmdEndTest");
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(title, QStringLiteral("Тест"));
        QCOMPARE(text, QStringLiteral("Вы уверены, что хотите завершить тест?"));
        QCOMPARE(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
        QVERIFY(yesIsDefault);
        QCOMPARE(m_window->run().state(), RunState::Running);
        QVERIFY(pageVisible(1));
        QVERIFY(fileBytes().isEmpty());

        answerNextDialog([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }); // Yes is the default
        click("CmdEndTest");
        QTRY_COMPARE(m_window->run().state(), RunState::Finished);
        QVERIFY(pageVisible(ResultPage));
        QVERIFY(!pageVisible(1));
    }

    void countdownInTheWindow()
    {
        beginAs(QStringLiteral("Кузнецов, 6б"));
        auto *timer = child<QTimer>("Timer1");
        m_clock.advance(1);
        // The tick is called directly in place of waiting for the timer. After 1 second 599 are
        // left, or 9.98 minutes, and the label says 10: minutes are rounded up.
        m_window->Timer1_Timer();
        QCOMPARE(child<QLabel>("LblTime")->text(), QStringLiteral("Осталось: 10 мин"));
        m_clock.advance(330);
        // 331 seconds have passed and 269 are left, which is 4.48 minutes and shows as 5.
        m_window->Timer1_Timer();
        QCOMPARE(child<QLabel>("LblTime")->text(), QStringLiteral("Осталось: 5 мин"));
        // 1 + 330 + 269 = 600 seconds, exactly the ten minutes allowed, so reaching the limit is
        // enough to end the test without any question.
        m_clock.advance(269);
        m_window->Timer1_Timer();
        QTRY_COMPARE(m_window->run().state(), RunState::Finished);
        QVERIFY(pageVisible(ResultPage));
        QVERIFY(!child("LblTime")->isVisible());
        QVERIFY(!timer->isActive());
        QCOMPARE(fileBytes().count("\r\n"), 1);
    }

    // The time runs out while the End test question is open: the box closes
    // by itself and exactly one record is written.
    void timeRunsOutDuringTheQuestion()
    {
        beginAs(QStringLiteral("Новиков, 7в"));
        bool closedByItself = false;
        // Runs inside the box's own event loop, with the question still unanswered. The flag is
        // set after the box has disappeared; if it stayed open, QTRY_VERIFY would leave the lambda
        // before that line.
        answerNextDialog([&](QWidget *box) {
            m_clock.advance(600);
            m_window->Timer1_Timer();
            QTRY_VERIFY(!box->isVisible());
            closedByItself = true;
        });
        click("CmdEndTest");
        QVERIFY(closedByItself);
        QTRY_COMPARE(m_window->run().state(), RunState::Finished);
        // The time running out and the closing of the question both lead towards the end of the
        // test, but just one of them may write the record.
        QCOMPARE(fileBytes().count("\r\n"), 1);
    }

    void closeBoxDuringTheTestRecordsNothing()
    {
        beginAs(QStringLiteral("Волков"));
        click("CmdNext");
        // Closing is accepted at once and asks nothing, unlike CmdEndTest.
        QVERIFY(m_window->close());
        QVERIFY(!m_window->isVisible());
        // Not even an empty file may appear. This is meaningful because init() removed the results
        // beforehand.
        QVERIFY(!QFile::exists(ResultsLog::fileName()));
    }

    void leaveFromTheTitlePage()
    {
        click("CmdClose");
        QVERIFY(!m_window->isVisible());
    }

    void doubleClickOnTheTitlePictureClears()
    {
        // Puts a record in place, so that there is something to clear. The file is closed before
        // the double click so that its contents are on disk by then.
        QFile f(ResultsLog::fileName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("01.02.2026\t10:00:00\tИванов\tоценки: 5, 5\r\n");
        f.close();
        QTest::mouseDClick(child("Image1"), Qt::LeftButton);
        // A new QFileInfo is made on every try, so no remembered size is compared. A missing file
        // also has size 0, hence the next check: the file must be emptied, not deleted.
        QTRY_COMPARE(QFileInfo(ResultsLog::fileName()).size(), 0);
        QVERIFY(QFile::exists(ResultsLog::fileName()));
        QVERIFY(!QApplication::activeModalWidget()); // asks nothing, shows nothing
    }

    // A result that cannot be written is reported in Russian; the page stays.
    void recordThatCannotBeWritten()
    {
        // A folder in the place of the results file makes writing fail. It is made before the test
        // starts, so the failure shows up first when the result is recorded.
        QVERIFY(QDir().mkdir(ResultsLog::fileName()));
        beginAs(QStringLiteral("Орлов"));
        QString warning;
        QStringList buttons;
        // Armed after beginAs(), because it answers the next dialog to open and the registration
        // dialog would otherwise have used it up.
        answerNextDialog([&](QWidget *w) {
            warning = qobject_cast<QMessageBox *>(w)->text();
            buttons = buttonTexts(w);
            qobject_cast<QMessageBox *>(w)->accept();
        });
        // Fourteen clicks reach question 15 and the fifteenth finishes the test, which sets off
        // the write that fails.
        for (int i = 0; i < QuestionBank::Count; ++i)
            click("CmdNext");
        QTRY_VERIFY(!warning.isEmpty());
        // Removed as soon as the warning has come, so the folder does not stand in the way of the
        // results file in later tests.
        QDir().rmdir(ResultsLog::fileName());
        QVERIFY(warning.contains(QStringLiteral("res.dt")));
        QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
        // The failure costs the record, not the pupil's view of the result: the page with the name
        // is still there after the warning.
        QVERIFY(pageVisible(ResultPage));
        QCOMPARE(child<QLabel>("LblName")->text(), QStringLiteral("Орлов, Ваш результат:"));
    }
    // A store that answers late (a classroom's server): the result page is
    // filled and painted at once, and "Выйти" waits for the answer.
    void lateStoreKeepsTheWindowPainting()
    {
        // Gives no answer until told to, which holds the window in the state between finishing and
        // having recorded. Declared before the window so that it is destroyed after it.
        LateStore store;
        FrmMain window(&m_clock, nullptr, &store);
        // A second window with the store passed in; m_window stays idle. That is why the lookups
        // here name the window and do not use child().
        PupilAtTheWindow::show(window);
        PupilAtTheWindow::begin(window, QStringLiteral("Зайцев, 9б"));
        PupilAtTheWindow::endTest(window);

        // Compared at once and without waiting, since the state cannot move on until the store
        // answers.
        QCOMPARE(window.run().state(), RunState::Recording);
        auto *leave = namedChild<QPushButton>(&window, "CmdClose1");
        QVERIFY(leave->isVisible());
        // Leaving is held back while the record is on its way, though the result is already there
        // to read.
        QVERIFY(!leave->isEnabled());
        QCOMPARE(namedChild<QLabel>(&window, "LblName")->text(), QStringLiteral("Зайцев, 9б, Ваш результат:"));
        const QImage painted = window.grab().toImage(); // the event loop runs on
        QVERIFY(!painted.isNull());
        QTest::qWait(20);

        // The answer takes effect within this call, so the state and the button are checked right
        // after it. No message box may open, so the answer counts as a success.
        store.answer({});
        QCOMPARE(window.run().state(), RunState::Finished);
        QVERIFY(leave->isEnabled());
        QVERIFY(!QApplication::activeModalWidget());
        QTest::mouseClick(leave, Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it.
TEST_SCREENS_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
