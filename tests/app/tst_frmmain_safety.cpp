#include "DialogAnswer.h"
#include "FakeClock.h"
#include "FileResultsStore.h"
#include "FrmMain.h"
#include "Journal.h"
#include "NamedChild.h"
#include "PupilAtTheWindow.h"
#include "ResultsLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Another program's lock on the results file, as long as it lives. An
// open-file-description lock conflicts with the program's own locks, also
// within one process.
class HeldLock {
public:
    HeldLock()
    {
        m_fd = ::open(QFile::encodeName(ResultsLog::fileName()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        m_held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldLock() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Counts the ticks of a timer of the window's event loop.
struct Heartbeat {
    QTimer timer;
    int beats = 0;
    Heartbeat()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++beats; });
        timer.start(10);
    }
};

} // namespace

// The main window's safeguards for the results: the finish leaves no button
// that one more key press would fire, the teacher's double-click keeps the
// cleared records, and a results file that another program holds neither
// freezes the window nor loses the record when the window is closed.
class TestFrmMainSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeClock m_clock;
    FrmMain *m_window = nullptr;

    template <typename T = QWidget>
    T *child(const char *name) const { return namedChild<T>(m_window, name); }
    static QByteArray fileBytes(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void begin()
    {
        PupilAtTheWindow::begin(*m_window, QStringLiteral("Петров, 7б"));
        QCOMPARE(m_window->run().state(), RunState::Running);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    // Where a key press goes: the focused widget, else the active window.
    QWidget *keyTarget() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : m_window;
    }

private Q_SLOTS:
    void initTestCase() { PupilAtTheWindow::useFolder(m_dir); }
    void init()
    {
        PupilAtTheWindow::removeResults();
        // A record that could not be written waits in its journal for the
        // next start: not this test's.
        QDir(Journal::defaultFolder()).removeRecursively();
        m_window = new FrmMain(&m_clock);
        PupilAtTheWindow::show(*m_window, true);
    }
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        PupilAtTheWindow::removeResults();
    }

    void finishLeavesNoButtonFocused_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Space on Next from question 15") << QStringLiteral("next");
        QTest::newRow("End test, Yes by Enter") << QStringLiteral("end");
        QTest::newRow("time is up") << QStringLiteral("time");
        QTest::newRow("record cannot be written") << QStringLiteral("warning");
    }
    // The pupil taps Space once more after the finish: the result page stays
    // for the teacher. "Выйти" is still reached with Tab.
    void finishLeavesNoButtonFocused()
    {
        QFETCH(QString, way);
        if (way == u"warning")
            QVERIFY(QDir().mkdir(ResultsLog::fileName()));
        begin();
        auto *next = child<QPushButton>("CmdNext");
        for (int page = 0; page < 14; ++page)
            QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), next);

        if (way == u"end") {
            answerNextDialog([](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); });
            QTest::mouseClick(child<QPushButton>("CmdEndTest"), Qt::LeftButton);
        } else if (way == u"time") {
            m_clock.advance(600);
            m_window->Timer1_Timer();
        } else {
            if (way == u"warning")
                answerNextDialog([](QWidget *box) { QTest::keyClick(box, Qt::Key_Space); });
            QTest::keyClick(next, Qt::Key_Space);
        }
        QTRY_COMPARE(m_window->run().state(), RunState::Finished);
        QVERIFY(!QApplication::activeModalWidget());
        // Back from a box, the window is active again (the window manager's
        // doing on a desktop): no button gets the focus then either.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QVERIFY2(!qobject_cast<QPushButton *>(keyTarget()), qPrintable(keyTarget()->objectName()));

        QTest::keyClick(keyTarget(), Qt::Key_Space);
        QTest::keyClick(keyTarget(), Qt::Key_Return);
        QVERIFY(m_window->isVisible());
        QVERIFY(child("FraVopros_15")->isVisible());

        QTest::keyClick(keyTarget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child("CmdClose1"));
        QTest::keyClick(keyTarget(), Qt::Key_Space);
        QVERIFY(!m_window->isVisible());
    }

    // An accidental double-click on the title picture: the records are kept
    // in "res.dt.bak" beside the file, and nothing is asked or shown.
    void doubleClickKeepsTheRecords()
    {
        const QByteArray records = "01.02.2026\t10:00:00\tИванов\tоценки: 5, 5\r\n"
                                   "01.02.2026\t10:12:00\tПетрова\tоценки: 4, 3\r\n";
        writeFile(ResultsLog::fileName(), records);
        QTest::mouseDClick(child("Image1"), Qt::LeftButton);
        QTRY_COMPARE(fileBytes(ResultsLog::fileName()), QByteArray());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(fileBytes(ResultsLog::backupName()), records);
    }

    // When the records cannot be kept, the file is not cut and the teacher
    // is told why, with both full paths.
    void doubleClickWithoutBackupCutsNothing()
    {
        const QByteArray records = "01.02.2026\t10:00:00\tИванов\tоценки: 5, 5\r\n";
        writeFile(ResultsLog::fileName(), records);
        QVERIFY(QDir().mkdir(ResultsLog::backupName()));
        QString warning;
        answerNextDialog([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            warning = box->text();
            box->accept();
        });
        QTest::mouseDClick(child("Image1"), Qt::LeftButton);
        QTRY_VERIFY(!warning.isEmpty());
        QCOMPARE(warning, QStringLiteral("Файл результатов \"%1\" не очищен: не удалось сохранить его записи в файл "
                                         "\"%2\": там не обычный файл, а каталог.")
                                  .arg(QFileInfo(ResultsLog::fileName()).absoluteFilePath(),
                                       QFileInfo(ResultsLog::backupName()).absoluteFilePath()));
        QCOMPARE(fileBytes(ResultsLog::fileName()), records);
        QVERIFY(child("FraTitul")->isVisible());
    }

    // Another program holds the file at the finish. The window goes on
    // painting and says that it waits; "Выйти" and the close box wait for the
    // record, and the window closes by itself once it is written. A lock held
    // past the wait ends in the warning, and the window stays with the result.
    void finishWhileTheFileIsHeld_data()
    {
        QTest::addColumn<bool>("released"); // the other program lets go in time
        QTest::newRow("released during the wait") << true;
        QTest::newRow("held past the wait") << false;
    }
    void finishWhileTheFileIsHeld()
    {
        QFETCH(bool, released);
        HeldLock lock;
        QVERIFY(lock.held());
        FileResultsStore store(std::chrono::milliseconds(released ? 10000 : 600), std::chrono::milliseconds(50));
        FrmMain window(&m_clock, nullptr, &store);
        PupilAtTheWindow::show(window);
        PupilAtTheWindow::begin(window, QStringLiteral("Зайцев, 9б"));
        QElapsedTimer took;
        took.start();
        PupilAtTheWindow::endTest(window);

        Heartbeat heartbeat;
        auto *note = namedChild<QLabel>(&window, "LblNote");
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Файл результатов занят другой программой, ждём…"));
        // Its own place, between the request to tell the teacher and "Выйти".
        QVERIFY(note->geometry().top() > namedChild(&window, "Label15")->geometry().bottom());
        QVERIFY(note->geometry().bottom() < namedChild(&window, "CmdClose1")->geometry().top());
        QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->contentsRect().width());
        QTRY_VERIFY(heartbeat.beats >= 5); // the event loop runs on
        QVERIFY(!window.grab().isNull());
        QCOMPARE(window.run().state(), RunState::Recording);
        QVERIFY(!namedChild<QPushButton>(&window, "CmdClose1")->isEnabled());

        QString warning;
        if (!released)
            answerNextDialog([&](QWidget *w) {
                warning = qobject_cast<QMessageBox *>(w)->text();
                qobject_cast<QMessageBox *>(w)->accept();
            });
        QVERIFY(!window.close()); // the close box
        QVERIFY(window.isVisible());
        if (released) {
            lock.release();
            QTRY_VERIFY(!window.isVisible()); // closed by itself
            QVERIFY(took.elapsed() < 5000);
            QVERIFY(fileBytes(ResultsLog::fileName()).endsWith("Зайцев, 9б\tоценки: 2, 2\r\n"));
        } else {
            QTRY_VERIFY(!warning.isEmpty());
            QVERIFY2(warning.endsWith(QStringLiteral("файл занят другой программой.")), qPrintable(warning));
            QTRY_COMPARE(window.run().state(), RunState::Finished);
            QVERIFY(window.isVisible()); // the result is still on the page
            QVERIFY(namedChild(&window, "FraVopros_15")->isVisible());
            QVERIFY(fileBytes(ResultsLog::fileName()).isEmpty());
        }
        QVERIFY(!note->isVisible());
        QVERIFY(!window.isVisible() || window.close());
    }

    // The teacher's double-click while another program holds the file: the
    // title page says that it waits, a second double-click, "Результаты",
    // "Начать тест" and the close box start nothing meanwhile, and the window
    // closes only once the records are kept.
    void titleActionWhileTheFileIsHeld()
    {
        const QByteArray records = "01.02.2026\t10:00:00\tИванов\tоценки: 5, 5\r\n";
        writeFile(ResultsLog::fileName(), records);
        HeldLock lock;
        QVERIFY(lock.held());
        FileResultsStore store(std::chrono::milliseconds(10000), std::chrono::milliseconds(50));
        FrmMain window(&m_clock, nullptr, &store);
        PupilAtTheWindow::show(window);

        QTest::mouseDClick(namedChild(&window, "Image1"), Qt::LeftButton);
        auto *note = namedChild<QLabel>(&window, "LblTitleNote");
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Файл результатов занят другой программой, ждём…"));
        QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->contentsRect().width());
        QVERIFY(note->geometry().top() > namedChild(&window, "CmdBegin")->geometry().bottom());
        QVERIFY(note->geometry().bottom() < namedChild(&window, "FraTitul")->height());

        QTest::mouseDClick(namedChild(&window, "Image1"), Qt::LeftButton);
        QTest::mouseClick(namedChild<QPushButton>(&window, "CmdResult"), Qt::LeftButton);
        QTest::mouseClick(namedChild<QPushButton>(&window, "CmdBegin"), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget()); // neither the registration nor the viewer
        QVERIFY(!window.close());
        QCOMPARE(fileBytes(ResultsLog::fileName()), records);

        lock.release();
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(fileBytes(ResultsLog::fileName()), QByteArray());
        QCOMPARE(fileBytes(ResultsLog::backupName()), records); // cleared once, kept once
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestFrmMainSafety)
#include "tst_frmmain_safety.moc"
