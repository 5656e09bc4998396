#include "DialogAnswer.h"
#include "FakeClock.h"
#include "FrmMain.h"
#include "Journal.h"
#include "NamedChild.h"
#include "PupilAtTheWindow.h"
#include "ResultsLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The main window's safeguards for the results: the finish leaves no button
// that one more key press would fire, and the teacher's double-click keeps
// the cleared records.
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
        QCOMPARE(m_window->run().state(), RunState::Finished);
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
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(fileBytes(ResultsLog::fileName()), QByteArray());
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
};

QTEST_MAIN(TestFrmMainSafety)
#include "tst_frmmain_safety.moc"
