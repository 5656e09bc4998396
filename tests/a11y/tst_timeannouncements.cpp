#include "DialogAnswer.h"
#include "FakeClock.h"
#include "FakeWindow.h"
#include "FileResultsStore.h"
#include "FrmMain.h"
#include "NamedChild.h"
#include "OptionButton.h"
#include "ResultsLog.h"
#include "TestRun.h"
#include "TimeAnnouncements.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The test run with a fake window and clock, no screen.
struct LogicAlone {
    FakeWindow window;
    FakeClock clock;
    FileResultsStore store;
    TestRun run;
    LogicAlone() : run(window, clock, store) { window.textReply = QStringLiteral("Петров, 8а"); }
};

// What a screen reader is given to say of the countdown: the points at which
// the time is told unasked, the time key, and how the main window delivers
// it: on the focused widget, without a dialog and without moving the focus.
class TestTimeAnnouncements : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeClock m_clock;
    FrmMain *m_window = nullptr;

    template <typename T = QWidget>
    T *child(const char *name) const { return namedChild<T>(m_window, name); }
    void begin()
    {
        answerNextDialog([](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            dialog->setTextValue(QStringLiteral("Петров, 7б"));
            dialog->accept();
        });
        QTest::mouseClick(child<QPushButton>("CmdBegin"), Qt::LeftButton);
        QCOMPARE(m_window->run().state(), RunState::Running);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    // The first option of question 1, focused as a pupil's Tab puts it.
    QWidget *focusFirstOption()
    {
        QWidget *option = child("FraVopros_0")->findChildren<OptionButton *>().value(0);
        if (!option)
            qFatal("no option on question 1");
        option->setFocus(Qt::TabFocusReason);
        return option;
    }
    // Seconds pass and the window's timer ticks.
    void tickAfter(int seconds)
    {
        m_clock.advance(seconds);
        m_window->Timer1_Timer();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        QFile::remove(ResultsLog::fileName());
        m_window = new FrmMain(&m_clock);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void text_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << QStringLiteral("Осталась 1 минута");
        QTest::newRow("2") << 2 << QStringLiteral("Осталось 2 минуты");
        QTest::newRow("4") << 4 << QStringLiteral("Осталось 4 минуты");
        QTest::newRow("5") << 5 << QStringLiteral("Осталось 5 минут");
        QTest::newRow("10") << 10 << QStringLiteral("Осталось 10 минут");
        QTest::newRow("11") << 11 << QStringLiteral("Осталось 11 минут");
        QTest::newRow("12") << 12 << QStringLiteral("Осталось 12 минут");
        QTest::newRow("14") << 14 << QStringLiteral("Осталось 14 минут");
        QTest::newRow("21") << 21 << QStringLiteral("Осталась 21 минута");
        QTest::newRow("22") << 22 << QStringLiteral("Осталось 22 минуты");
        QTest::newRow("25") << 25 << QStringLiteral("Осталось 25 минут");
        QTest::newRow("90") << 90 << QStringLiteral("Осталось 90 минут");
        QTest::newRow("111") << 111 << QStringLiteral("Осталось 111 минут");
    }
    void text()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(TimeAnnouncements::text(minutes), text);
    }

    // A whole test, a tick a second: the time is told unasked exactly when
    // the label turns to 5, 2 and 1 minutes, and never otherwise.
    void pointsOfAWholeTest()
    {
        LogicAlone logic;
        auto &[window, clock, store, run] = logic;
        Q_UNUSED(store);
        run.begin();
        QStringList told;
        for (int second = 1; run.state() == RunState::Running && second <= 700; ++second) {
            clock.advance(1);
            run.tick();
            for (const QString &text : std::as_const(window.announcements))
                told << QStringLiteral("%1 s, %2: %3").arg(second).arg(window.timeCaption, text);
            window.announcements.clear();
        }
        QTRY_COMPARE(run.state(), RunState::Finished);
        QCOMPARE(told, QStringList({
                QStringLiteral("300 s, Осталось: 5 мин: Осталось 5 минут"),
                QStringLiteral("480 s, Осталось: 2 мин: Осталось 2 минуты"),
                QStringLiteral("540 s, Осталось: 1 мин: Осталась 1 минута"),
        }));
    }

    // The time key tells the minutes the label shows, at any moment of the
    // test, and changes nothing else; before and after the test it is silent.
    void timeKeyInTheRun()
    {
        LogicAlone logic;
        auto &[window, clock, store, run] = logic;
        Q_UNUSED(store);
        run.tellTimeLeft();
        QVERIFY(window.announcements.isEmpty());

        run.begin();
        run.tellTimeLeft(); // before the first tick, the label still empty
        clock.advance(250);
        run.tick();
        const QStringList calls = window.calls;
        const int captionWrites = window.timeCaptionWrites;
        clock.advance(30); // between two ticks: the time of the clock, as the next tick shows it
        run.tellTimeLeft();
        QCOMPARE(window.announcements,
                 QStringList({QStringLiteral("Осталось 10 минут"), QStringLiteral("Осталось 6 минут")}));
        QCOMPARE(window.calls, calls);
        QCOMPARE(window.timeCaptionWrites, captionWrites);

        window.announcements.clear();
        run.endTest(); // Yes
        QTRY_COMPARE(run.state(), RunState::Finished);
        run.tellTimeLeft();
        QVERIFY(window.announcements.isEmpty());
    }

    // The window: at 5 minutes the focused option carries the time as its
    // description; the focus stays, no window opens, and the label shows
    // only its caption, which names the time key. (That each time told is
    // one change heard by a screen reader is the AT-SPI test's to show: this
    // platform has no accessibility bridge.)
    void toldOnTheFocusedWidget()
    {
        begin();
        QWidget *option = focusFirstOption();
        auto *lblTime = child<QLabel>("LblTime");
        QVERIFY(lblTime->accessibleDescription().contains(QLatin1String("F2")));
        tickAfter(299);
        QCOMPARE(lblTime->text(), QStringLiteral("Осталось: 6 мин"));
        QVERIFY(option->accessibleDescription().isEmpty());

        tickAfter(1);
        QCOMPARE(lblTime->text(), QStringLiteral("Осталось: 5 мин"));
        QCOMPARE(option->accessibleDescription(), QStringLiteral("Осталось 5 минут"));
        QCOMPARE(QApplication::focusWidget(), option);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QApplication::activeWindow(), m_window);
        QVERIFY(lblTime->accessibleDescription().contains(QLatin1String("F2")));

        // F2 later in the minute, and in the next one.
        tickAfter(30);
        QTest::keyClick(option, Qt::Key_F2);
        QCOMPARE(option->accessibleDescription(), QStringLiteral("Осталось 5 минут"));
        tickAfter(30);
        QTest::keyClick(option, Qt::Key_F2);
        QCOMPARE(option->accessibleDescription(), QStringLiteral("Осталось 4 минуты"));
        QCOMPARE(QApplication::focusWidget(), option);
        QCOMPARE(lblTime->text(), QStringLiteral("Осталось: 4 мин"));
        QCOMPARE(m_window->run().state(), RunState::Running);
    }

    // Once the focus has left it, the widget gets its own description back,
    // not at once but after the focus change has been told, so that the
    // change back is not spoken as the focused widget's.
    void ownDescriptionGivenBack()
    {
        begin();
        QWidget *option = focusFirstOption();
        option->setAccessibleDescription(QStringLiteral("своё описание"));
        tickAfter(300);
        QCOMPARE(option->accessibleDescription(), QStringLiteral("Осталось 5 минут"));

        QWidget *next = child("CmdNext");
        next->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(option->accessibleDescription(), QStringLiteral("Осталось 5 минут")); // not yet
        QTRY_COMPARE(option->accessibleDescription(), QStringLiteral("своё описание"));
        QVERIFY(next->accessibleDescription().isEmpty());

        // The next time told goes to the widget that has the focus now.
        tickAfter(180);
        QCOMPARE(next->accessibleDescription(), QStringLiteral("Осталось 2 минуты"));
        QCOMPARE(option->accessibleDescription(), QStringLiteral("своё описание"));
    }

    // F2 is heard in the End test question too, on its focused button, and
    // the question stays open for the pupil's answer.
    void timeKeyInTheQuestion()
    {
        begin();
        focusFirstOption();
        tickAfter(100);
        QString told;
        bool stillOpen = false;
        answerNextDialog([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTRY_VERIFY(QApplication::focusWidget() && box->isAncestorOf(QApplication::focusWidget()));
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus, Qt::Key_F2);
            told = focus->accessibleDescription();
            stillOpen = box->isVisible() && QApplication::focusWidget() == focus;
            box->button(QMessageBox::No)->click();
        });
        QTest::mouseClick(child<QPushButton>("CmdEndTest"), Qt::LeftButton);
        QCOMPARE(told, QStringLiteral("Осталось 9 минут"));
        QVERIFY(stillOpen);
        QCOMPARE(m_window->run().state(), RunState::Running);
    }

    // Before and after the test, F2 tells nothing.
    void timeKeySilentOutsideTheTest()
    {
        QWidget *begin = child("CmdBegin");
        QCOMPARE(QApplication::focusWidget(), begin);
        QTest::keyClick(begin, Qt::Key_F2);
        QVERIFY(begin->accessibleDescription().isEmpty());

        this->begin();
        tickAfter(600);
        QTRY_COMPARE(m_window->run().state(), RunState::Finished);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_F2);
        QVERIFY(focus->accessibleDescription().isEmpty());
    }
};

QTEST_MAIN(TestTimeAnnouncements)
#include "tst_timeannouncements.moc"
