/*
 * Exercises the results viewer along two paths. Some tests build an FrmItogi straight from a
 * string and inspect its geometry, flags, text and layout. Others go through open(), which clicks
 * CmdResult on the main window, so that the results file is read and either the viewer or a
 * warning appears. One main window serves the whole run, while the current directory is switched
 * to a new temporary folder before every test row, which is where a relative results file name
 * resolves. The dialog handler has to be armed before the click, and what a test wants to know
 * about the viewer has to be copied out while it is still shown.
 */
#include "DialogAnswer.h"
#include "FrmItogi.h"
#include "FrmMain.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"
#include "TestScreens.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <memory>

// QTest runs the private slots in the order they are declared, and a slot ending in _data supplies
// the rows for the slot it is named after. init() and cleanup() wrap every row, not just every
// function, so two rows of one test do not share a folder.
class TestFrmItogi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void looks();
    void keptOnScreen_data();
    void keptOnScreen();
    void textBoxSettings();
    void focusAndKeys();
    void readOnlyButSelectable();
    void lines_data();
    void lines();
    void longLinesWrapAndScroll();
    void columnsLineUp_data();
    void columnsLineUp();

    void openShowsTheFile_data();
    void openShowsTheFile();
    void closing_data();
    void closing();
    void eachOpenReadsAnew();
    void readFailureWarnsAndOpensNothing();
    void largeFileOpens();

private:
    // Opens the viewer with the title page's "Результаты". `inside` runs
    // while it is shown; the viewer is closed afterwards unless `inside`
    // closed it. A warning the window shows instead is kept in m_warnings.
    // Returns the viewer that opened (null once it is destroyed).
    QPointer<FrmItogi> open(const std::function<void(FrmItogi *)> &inside);
    static void writeFile(const QByteArray &bytes);

    // Shared by all the tests and parent of the viewers they make. A viewer left alive by one test
    // would turn up in the findChildren checks of a later one.
    std::unique_ptr<FrmMain> m_main;
    // Held by pointer so that init() can put a new folder in place; resetting it deletes the
    // folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The directory the process was in before init() switched away, put back by cleanup().
    QString m_previousDir;
    // Texts of the message boxes met by open() since init(), in the order they appeared. Tests
    // that expect a viewer check that this is empty.
    QStringList m_warnings;
};

namespace {

// Found by object name and type; the result is null when no child matches both, which is what
// looks() checks for.
QPlainTextEdit *txtBox(QWidget *viewer)
{
    return viewer->findChild<QPlainTextEdit *>(QStringLiteral("TxtBox"));
}

QPushButton *cmdExit(QWidget *viewer)
{
    return viewer->findChild<QPushButton *>(QStringLiteral("CmdExit"));
}

} // namespace

void TestFrmItogi::initTestCase()
{
    // Built once, not per test. It has to be exposed before the tests send mouse clicks to its
    // button.
    m_main = std::make_unique<FrmMain>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

// The current directory is noted before the switch, and the warnings of the previous row are
// dropped, so a test sees just what it caused itself.
void TestFrmItogi::init()
{
    m_previousDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_warnings.clear();
}

void TestFrmItogi::cleanup()
{
    // Step out of the folder before deleting it, since some platforms refuse to remove a directory
    // that is a process's current one.
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

// Replaces the results file with exactly these bytes. The file is opened without text mode, so CR
// LF and single-byte Cyrillic reach the disk untouched.
void TestFrmItogi::writeFile(const QByteArray &bytes)
{
    QFile file(ResultsLog::fileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QPointer<FrmItogi> TestFrmItogi::open(const std::function<void(FrmItogi *)> &inside)
{
    // The handler below captures these locals by reference, so this function must not return
    // before the handler has run; that is what the wait on `answered` ensures in the normal
    // course.
    QPointer<FrmItogi> opened;
    bool answered = false;
    answerNextDialog([&](QWidget *dialog) {
        // Set before anything else in the handler, so that the wait below also ends when a warning
        // came or a check in here failed.
        answered = true;
        // A message box means that no viewer is coming: `inside` is not called and `opened` stays
        // null. A null return can therefore mean a warning or a viewer already destroyed, and
        // callers tell the two apart by m_warnings or by a flag set in `inside`.
        if (auto *warning = qobject_cast<QMessageBox *>(dialog)) {
            m_warnings << warning->text();
            warning->accept();
            return;
        }
        opened = qobject_cast<FrmItogi *>(dialog);
        QVERIFY(opened);
        inside(opened);
    });
    // The click may return before any dialog exists, hence the wait that follows. A timeout is
    // reported through qFail because QVERIFY expands to a plain return, which does not compile in
    // a function that returns a value.
    QTest::mouseClick(m_main->findChild<QPushButton *>(QStringLiteral("CmdResult")), Qt::LeftButton);
    // The file is read on a worker; the viewer or the warning opens once it has answered.
    if (!QTest::qWaitFor([&] { return answered; }))
        QTest::qFail("neither the viewer nor a warning opened", __FILE__, __LINE__);
    return opened;
}

void TestFrmItogi::looks()
{
    // Not shown here: size, flags and fonts are expected to be settled by the constructor. The
    // viewer is on the stack although it has a parent; being destroyed first, it takes itself off
    // the parent's list of children.
    FrmItogi viewer(QStringLiteral("07.03.2024\t10:01:02\tИванов Сергей, 7б\tоценки: 5, 4\r\n"),
                    m_main.get());
    QCOMPARE(viewer.objectName(), QStringLiteral("FrmItogi"));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Результаты"));
    QVERIFY(!viewer.windowIcon().isNull());

    // A dialog of the main window: no taskbar entry, title and close box only.
    QVERIFY(viewer.isWindow());
    QCOMPARE(viewer.parentWidget(), m_main.get());
    const Qt::WindowFlags flags = viewer.windowFlags();
    // Qt::Dialog includes the Qt::Window bit, so the type part is masked out and compared as a
    // whole instead of being tested as a single flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    // 8085 x 5700 twips at (5310, 5085), not resizable.
    QCOMPARE(viewer.geometry(), QRect(354, 339, 539, 380));
    // Equal minimum and maximum sizes are what stop the window from being resized. At 15 twips a
    // pixel, 8085 / 15 = 539 and 5700 / 15 = 380, and the position is 5310 / 15 = 354 and 5085 /
    // 15 = 339.
    QCOMPARE(viewer.minimumSize(), QSize(539, 380));
    QCOMPARE(viewer.maximumSize(), QSize(539, 380));

    QPlainTextEdit *text = txtBox(&viewer);
    QVERIFY(text);
    QCOMPARE(text->geometry(), QRect(8, 8, 521, 305));
    // A screen reader names the text box and announces the viewer as a dialog.
    QCOMPARE(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name),
             QStringLiteral("Результаты тестов"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&viewer)->role(), QAccessible::Dialog);
    QPushButton *ok = cmdExit(&viewer);
    QVERIFY(ok);
    QCOMPARE(ok->geometry(), QRect(208, 344, 121, 25));
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter in the text
    // box would then press it. focusAndKeys() depends on both properties being off.
    QVERIFY(!ok->isDefault());
    QVERIFY(!ok->autoDefault());

    // The casts give the braced list one element type, as the two pointers differ in theirs.
    for (QWidget *w : {static_cast<QWidget *>(text), static_cast<QWidget *>(ok)}) {
        QCOMPARE(w->font().family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(w->font().pixelSize(), 13);
        QVERIFY(!w->font().bold());
    }
}

void TestFrmItogi::keptOnScreen_data()
{
    // A row carries the rectangle of a screen and not the QScreen itself; the test looks up the
    // screen whose geometry matches.
    QTest::addColumn<QRect>("screen");
    QTest::newRow("main") << TestScreens::Main;
    QTest::newRow("too small") << TestScreens::Tiny;
}

// At its designed place where it fits; else moved onto the screen, and
// centred along the side that cannot hold it.
void TestFrmItogi::keptOnScreen()
{
    QFETCH(QRect, screen);
    FrmItogi viewer(QString(), m_main.get());
    // Puts the viewer in the corner of the wanted screen before it is shown. That corner is not
    // where it should end up: the checks after show() expect the dialog to have placed itself.
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->geometry() == screen) {
            viewer.setScreen(s);
            viewer.move(screen.topLeft());
        }
    }
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const QRect frame = viewer.frameGeometry();
    if (screen == TestScreens::Main) {
        QCOMPARE(viewer.geometry(), QRect(354, 339, 539, 380));
    } else {
        // The frame, title bar included, has to touch the right edge. On the other axis the screen
        // cannot hold it, so the centres are compared, with 2 pixels of slack for integer
        // rounding.
        QCOMPARE(frame.right(), screen.right()); // moved left just enough
        QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 2);
    }
    // Holds on both screens: the viewer is moved, not shrunk, even where it does not fit.
    QCOMPARE(viewer.size(), QSize(539, 380));
}

void TestFrmItogi::textBoxSettings()
{
    FrmItogi viewer(QStringLiteral("a\r\n"), m_main.get());
    QPlainTextEdit *text = txtBox(&viewer);
    // Read-only alone does not settle how the text can be selected. The keyboard flag is checked
    // as well because the cursor keys used in readOnlyButSelectable() need it.
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->textInteractionFlags(),
             Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

void TestFrmItogi::focusAndKeys()
{
    // Lives on the heap because WA_DeleteOnClose makes the dialog delete itself; the QPointer
    // turns null when that happens.
    QPointer<FrmItogi> viewer = new FrmItogi(QStringLiteral("a\r\nb\r\n"), m_main.get());
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    // QApplication::focusWidget() is null while no window of the program is active, so activation
    // is awaited before any focus is compared.
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QPlainTextEdit *text = txtBox(viewer);
    QTRY_COMPARE(QApplication::focusWidget(), text);

    // Enter in the text closes nothing: no button is the default.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(viewer->isVisible());
    QCOMPARE(text->toPlainText(), QStringLiteral("a\nb\n"));

    // Focus order: the text, then "Ok", which Enter presses.
    QTest::keyClick(text, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), cmdExit(viewer));
    QTest::keyClick(cmdExit(viewer), Qt::Key_Return);
    // The viewer is hidden but still exists at this point, as its deletion waits for the event
    // loop. QTRY_VERIFY then runs that loop until the pointer is null.
    QVERIFY(!viewer->isVisible());
    QTRY_VERIFY(viewer.isNull());
}

void TestFrmItogi::readOnlyButSelectable()
{
    const QString record = QStringLiteral("07.03.2024\t10:01:02\tИванов Сергей, 7б\tоценки: 5, 4");
    FrmItogi viewer(record + QStringLiteral("\r\n"), m_main.get());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    QPlainTextEdit *text = txtBox(&viewer);
    QTRY_COMPARE(QApplication::focusWidget(), text);

    // Typing, both deleting keys and pasting are tried in turn, and the comparison after them
    // shows that none changed the text. The CR LF of the input reads back as a single line feed.
    QTest::keyClicks(text, QStringLiteral("xyz"));
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text->toPlainText(), record + u'\n');

    // Select the first line with the keyboard and copy it.
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_End, Qt::ShiftModifier);
    // Shift+End stops before the line end, so the selection is the bare record. Ctrl+A also takes
    // in the line end, which selectedText() gives as a paragraph separator while the clipboard
    // text has a line feed.
    QCOMPARE(text->textCursor().selectedText(), record);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(text->textCursor().selectedText(), record + QChar(QChar::ParagraphSeparator));
    // Emptied first, so that text left over from earlier cannot pass for the copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), record + u'\n');

    // And with the mouse.
    text->moveCursor(QTextCursor::Start);
    // cursorRect() is in viewport coordinates, so the mouse events go to the viewport and not to
    // the text box. The drag starts at the first character and runs 60 pixels along the same line.
    const QRect first = text->cursorRect();
    QTest::mousePress(text->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseMove(text->viewport(), QPoint(first.center().x() + 60, first.center().y()));
    QTest::mouseRelease(text->viewport(), Qt::LeftButton, {},
                        QPoint(first.center().x() + 60, first.center().y()));
    QVERIFY(!text->textCursor().selectedText().isEmpty());
}

void TestFrmItogi::lines_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QStringList>("blocks");

    // A text document has at least one block, so an empty file gives one empty line. For the same
    // reason a line end after the last record adds an empty block: three records give four blocks.
    QTest::newRow("empty file") << QString() << QStringList{QString()};
    QTest::newRow("CR LF records")
            << QStringLiteral("r1\tоценки: 5, 4\r\nr2\tоценки: 3, 3\r\nr3\tоценки: 2, 2\r\n")
            << QStringList{QStringLiteral("r1\tоценки: 5, 4"), QStringLiteral("r2\tоценки: 3, 3"),
                           QStringLiteral("r3\tоценки: 2, 2"), QString()};
    QTest::newRow("LF records") << QStringLiteral("r1\nr2\n")
                                << QStringList{QStringLiteral("r1"), QStringLiteral("r2"), QString()};
    QTest::newRow("no line end after the last")
            << QStringLiteral("r1\r\nr2") << QStringList{QStringLiteral("r1"), QStringLiteral("r2")};
}

// One line of the box per line of the file: CR LF is one line end.
void TestFrmItogi::lines()
{
    QFETCH(QString, fileText);
    QFETCH(QStringList, blocks);
    FrmItogi viewer(fileText, m_main.get());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // The blocks are walked one by one because toPlainText() would not show where one ends as
    // plainly; a carriage return left in a line or counted as a second line end makes the lists
    // differ.
    const QTextDocument *document = txtBox(&viewer)->document();
    QStringList shown;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        shown << block.text();
    QCOMPARE(shown, blocks);
}

void TestFrmItogi::longLinesWrapAndScroll()
{
    // Forty short records become blocks 0 to 39. The number is padded to two digits and fills both
    // places marked %1, so the eighth record reads 10:07:00 and pupil 07.
    QString fileText;
    for (int i = 0; i < 40; ++i)
        fileText += QStringLiteral("07.03.2024\t10:%1:00\tУченик %1, 7б\tоценки: 5, 4\r\n").arg(i, 2, 10, QChar(u'0'));
    // The two long lines test different kinds of wrapping: this one has blanks to break at, while
    // the next is a single run of 300 letters that has to be broken inside the word.
    const QString longName = QStringLiteral("Константинопольский ").repeated(20);
    const QString unbroken = QStringLiteral("ж").repeated(300);
    fileText += QStringLiteral("07.03.2024\t11:00:00\t") + longName + QStringLiteral("\tоценки: 4, 4\r\n");
    fileText += unbroken + QStringLiteral("\r\n");

    FrmItogi viewer(fileText, m_main.get());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QPlainTextEdit *text = txtBox(&viewer);
    QVERIFY(text->verticalScrollBar()->isVisible());
    QVERIFY(!text->horizontalScrollBar()->isVisible());

    // Scroll to the end, so the long lines are laid out.
    text->moveCursor(QTextCursor::End);
    text->ensureCursorVisible();
    QVERIFY(text->verticalScrollBar()->maximum() > 0);
    const int width = text->viewport()->width();
    // Block numbers start at 0, so after the forty short records 40 is the long name and 41 the
    // unbroken run.
    for (const int number : {40, 41}) {
        const QTextBlock block = text->document()->findBlockByNumber(number);
        QVERIFY(block.layout());
        QVERIFY2(block.layout()->lineCount() > 1, qPrintable(QString::number(number)));
        // Having several lines is not enough; every one of them must also fit the width of the
        // viewport.
        for (int l = 0; l < block.layout()->lineCount(); ++l)
            QVERIFY(block.layout()->lineAt(l).naturalTextWidth() <= width);
    }
    // A hidden scroll bar could still have a range, so the range itself is checked: 0 means there
    // is nothing to scroll to sideways.
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
}

void TestFrmItogi::columnsLineUp_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<int>("aligned"); // lines whose four fields must line up

    // Times of seven and eight characters and names of different lengths, so that the later fields
    // would start at different places without suitable tab stops.
    const QString records = QStringLiteral("07.03.2024\t9:01:02\tЛи, 6а\tоценки: 5, 4\r\n"
                                           "17.12.2024\t10:15:30\tПетрова Анна Сергеевна, 7б\tоценки: 3, 2\r\n"
                                           "01.09.2025\t11:05:00\tИванов, 11в\tоценки: 4, 4\r\n");
    // The second number is how many lines from the top are compared. The next row has four lines
    // but still says 3: its last name is too wide to line up and must not spoil the columns of the
    // others.
    QTest::newRow("names of different lengths") << records << 3;
    QTest::newRow("one name wider than the box")
            << records + QStringLiteral("01.09.2025\t11:06:00\t") + QStringLiteral("Оболенская ").repeated(8)
                       + QStringLiteral("\tоценки: 2, 2\r\n")
            << 3;
}

// Tab stops from the widest date, time and name line the fields up as
// columns, within the box; the text itself is unchanged.
void TestFrmItogi::columnsLineUp()
{
    QFETCH(QString, fileText);
    QFETCH(int, aligned);

    FrmItogi viewer(fileText, m_main.get());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QPlainTextEdit *text = txtBox(&viewer);
    // Shows that the alignment comes from the layout alone: no blanks were added and no tabs
    // replaced.
    QCOMPARE(text->toPlainText(), QString(fileText).remove(u'\r'));

    QList<int> starts[4]; // x of each field, line by line
    // Finds the text position of each field from the tabs. In the first record the date is 10
    // characters long, so its tab is at 10 and the time starts at 11; the time takes 7, so the
    // name starts at 19. A line that wrapped would have no single x per field, hence the check for
    // one line.
    for (int number = 0; number < aligned; ++number) {
        const QTextBlock block = text->document()->findBlockByNumber(number);
        QVERIFY(block.layout() && block.layout()->lineCount() == 1);
        int position = 0;
        for (int field = 0; field < 4; ++field) {
            starts[field] << qRound(block.layout()->lineAt(0).cursorToX(position));
            position = int(block.text().indexOf(u'\t', position)) + 1;
        }
    }
    for (int field = 1; field < 4; ++field) {
        // All the lines must give the same x as the first one, and the next check requires the
        // columns to run from left to right.
        QCOMPARE(starts[field], QList<int>(aligned, starts[field].first()));
        QVERIFY(starts[field].first() > starts[field - 1].first());
    }
    // The grades column starts inside the box, with room for the grades.
    QVERIFY(starts[3].first() + text->fontMetrics().horizontalAdvance(QStringLiteral("оценки: 5, 4"))
            <= text->viewport()->width());
}

void TestFrmItogi::openShowsTheFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no file yet") << false << QByteArray() << QString();
    // The viewer must be empty for a file that exists but holds nothing, just as for one that does
    // not exist.
    QTest::newRow("cleared file") << true << QByteArray() << QString(); // no design-time text either
    QTest::newRow("two records")
            << true
            << QStringLiteral("07.03.2024\t10:01:02\tИванов Сергей, 7б\tоценки: 5, 4\r\n"
                              "07.03.2024\t10:15:30\tПетрова Анна, 7б\tоценки: 3, 2\r\n").toUtf8()
            << QStringLiteral("07.03.2024\t10:01:02\tИванов Сергей, 7б\tоценки: 5, 4\n"
                              "07.03.2024\t10:15:30\tПетрова Анна, 7б\tоценки: 3, 2\n");
    QTest::newRow("older Windows-1251 record")
            << true << QByteArray("\xC8\xE2\xE0\xED\xEE\xE2\t\xEE\xF6\xE5\xED\xEA\xE8: 5, 4\r\n")
            << QStringLiteral("Иванов\tоценки: 5, 4\n");
}

// Open reads the file and shows it modally over the main window, with the
// focus in the text; "Ok" closes and destroys the viewer.
void TestFrmItogi::openShowsTheFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    if (exists)
        writeFile(bytes);

    // Collected while the viewer is open and compared after open() has returned: the viewer is
    // gone by then, and a check that failed in the lambda would leave just the lambda, not the
    // test.
    QString text;
    bool focused = false;
    bool modal = false;
    const QPointer<FrmItogi> viewer = open([&](FrmItogi *v) {
        modal = v->isModal() && v->parentWidget() == m_main.get();
        text = txtBox(v)->toPlainText();
        // Focus can arrive a little after the dialog opens, so it is awaited here, inside the
        // dialog's own event loop.
        focused = QTest::qWaitFor([&] { return QApplication::focusWidget() == txtBox(v); });
        QTest::mouseClick(cmdExit(v), Qt::LeftButton);
    });
    QVERIFY(viewer.isNull()); // it opened, and is gone
    QVERIFY(m_warnings.isEmpty());
    QVERIFY(modal);
    QVERIFY(focused);
    QCOMPARE(text, shown);
    // Reading changes nothing on disk.
    QCOMPARE(QFile::exists(ResultsLog::fileName()), exists);
}

void TestFrmItogi::closing_data()
{
    QTest::addColumn<QString>("how");
    // The row's text decides the branch taken in closing(). The title bar belongs to the window
    // system, so the close box is stood in for by calling close().
    QTest::newRow("Ok") << QStringLiteral("Ok");
    QTest::newRow("Esc") << QStringLiteral("Esc");
    QTest::newRow("close box") << QStringLiteral("close box");
}

void TestFrmItogi::closing()
{
    QFETCH(QString, how);
    bool opened = false;
    bool closed = false;
    open([&](FrmItogi *v) {
        opened = true;
        if (how == u"Ok")
            cmdExit(v)->click();
        else if (how == u"Esc")
            QTest::keyClick(txtBox(v), Qt::Key_Escape);
        else
            v->close();
        // Read while the viewer still exists; afterwards its absence among the main window's
        // children shows that it was destroyed and not merely hidden.
        closed = !v->isVisible();
    });
    QVERIFY(opened);
    QVERIFY(closed);
    QVERIFY(m_main->findChildren<FrmItogi *>().isEmpty());
}

// The next Open builds a new window from the file as it is then.
void TestFrmItogi::eachOpenReadsAnew()
{
    const ResultsLog log;
    // Goes through the real log, so the file has the form the program itself writes.
    QVERIFY(log.append(QStringLiteral("Иванов"), QStringLiteral("оценки: 5, 4"), QDateTime::currentDateTime()).ok);
    QString first;
    QPointer<FrmItogi> firstViewer;
    open([&](FrmItogi *v) {
        firstViewer = v;
        first = txtBox(v)->toPlainText();
    });
    QVERIFY(firstViewer.isNull());

    QVERIFY(log.append(QStringLiteral("Петров"), QStringLiteral("оценки: 3, 4"), QDateTime::currentDateTime()).ok);
    QString second;
    open([&](FrmItogi *v) { second = txtBox(v)->toPlainText(); });
    QCOMPARE(first.count(u'\n'), 1);
    QCOMPARE(second.count(u'\n'), 2);
    QVERIFY(second.startsWith(first));
    QVERIFY(second.contains(QStringLiteral("Петров\tоценки: 3, 4")));

    QVERIFY(log.clear().ok);
    // Starts with a value that is not empty, so that the final comparison also proves that the
    // viewer opened and the lambda ran.
    QString third = QStringLiteral("stale");
    open([&](FrmItogi *v) { third = txtBox(v)->toPlainText(); });
    QCOMPARE(third, QString());
}

void TestFrmItogi::readFailureWarnsAndOpensNothing()
{
    // A folder under the file's name makes opening it as a file fail, with no need to change
    // permissions.
    QVERIFY(QDir().mkdir(ResultsLog::fileName()));
    bool opened = false;
    open([&](FrmItogi *) { opened = true; });
    QVERIFY(!opened);
    // Exactly one warning, and it must name the full path so that the user can find the file.
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(m_warnings.first().contains(ResultsLog::pathOf(ResultsLog::fileName())), qPrintable(m_warnings.first()));
    QVERIFY(m_main->findChildren<FrmItogi *>().isEmpty());
}

// Years of results: 100,000 records open, one line each.
void TestFrmItogi::largeFileOpens()
{
    constexpr int Records = 100000;
    QByteArray bytes;
    const QDateTime finished(QDate(2024, 3, 7), QTime(10, 1, 2));
    // Pupils are numbered from 0, like the text blocks, so the last record is number 99999 in both
    // counts.
    for (int i = 0; i < Records; ++i)
        bytes += ResultsRecord::format(finished, QStringLiteral("Ученик номер %1, 7б").arg(i),
                                    QStringLiteral("оценки: 5, 4"));
    writeFile(bytes);

    int blocks = 0;
    QString last;
    open([&](FrmItogi *v) {
        const QTextDocument *document = txtBox(v)->document();
        blocks = document->blockCount();
        last = document->findBlockByNumber(Records - 1).text();
    });
    // The line end of the last record opens one more, empty block: 100,000 records give 100,001
    // blocks.
    QCOMPARE(blocks, Records + 1);
    QVERIFY(last.contains(QStringLiteral("Ученик номер %1, 7б").arg(Records - 1)));
}

// The generated .moc has to be included at the end because the class with Q_OBJECT is defined in
// this source file and not in a header.
TEST_SCREENS_MAIN(TestFrmItogi)
#include "tst_frmitogi.moc"
