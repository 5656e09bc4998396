/*
 * Checks how long a test lasts and what the time label says, first on the arithmetic and wording
 * of Countdown alone, then on a whole TestRun. The run gets a fake window, a clock moved by hand
 * and a file store; a test moves the clock and calls tick() itself. When time is up the run hands
 * its record to the store and counts as Finished only after the answer, so waitForAnswers() comes
 * before the checks of state and file. The store and the folder are shared between tests, while
 * the run, window and clock are new for each.
 */
#include "Countdown.h"
#include "FakeWindow.h"
#include "FileResultsStore.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCountdown : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeWindow *m_window = nullptr;
    FakeClock *m_clock = nullptr;
    FileResultsStore m_store;
    TestRun *m_run = nullptr;

    // A failed QCOMPARE returns from this helper only; the calling test goes on, with the failure
    // recorded. The pupil's name comes from init().
    void startAt(int h, int m, int s)
    {
        m_clock->set(h, m, s);
        m_run->begin();
        QCOMPARE(m_run->state(), RunState::Running);
    }
    void tickAt(int h, int m, int s)
    {
        m_clock->set(h, m, s);
        m_run->tick();
    }
    // Counts line feeds, one to a record. A file that cannot be opened, such as one not yet made,
    // counts as none.
    int records() const
    {
        QFile f(ResultsLog::fileName());
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return int(f.readAll().count('\n'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // initTestCase() runs once, before the first init(), so the results file is made in the
        // temporary folder, which m_dir deletes at the end.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        // A file left over from the test before would spoil the count in records().
        QFile::remove(ResultsLog::fileName());
        m_window = new FakeWindow;
        m_window->textReply = QStringLiteral("Петров, 8а");
        m_clock = new FakeClock;
        m_run = new TestRun(*m_window, *m_clock, m_store);
    }
    void cleanup()
    {
        // The run was given the window and the clock by reference, so it goes before them.
        delete m_run;
        delete m_clock;
        delete m_window;
    }

    // Whole seconds left after a time on the forward-only clock, and the
    // minutes the label shows for them, for the ten minutes of every test and
    // for the longer times a teacher may give.
    void arithmetic_data()
    {
        QTest::addColumn<int>("allowed");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("minutes");
        // The count starts at N × 60 + 59 seconds and loses one for each whole second gone, so
        // that plain division by 60 gives the minutes: 659 / 60 is 10. After 59999 ms, 59 whole
        // seconds are gone and 600 still reads 10; at 60000 ms, 599 reads 9.
        QTest::newRow("at Begin") << 10 << qint64(0) << 659 << 10;
        QTest::newRow("first tick") << 10 << qint64(1000) << 658 << 10;
        QTest::newRow("59 s") << 10 << qint64(59000) << 600 << 10;
        QTest::newRow("just short of 60 s") << 10 << qint64(59999) << 600 << 10;
        QTest::newRow("60 s") << 10 << qint64(60000) << 599 << 9;
        QTest::newRow("599 s") << 10 << qint64(599000) << 60 << 1;
        QTest::newRow("just short of 600 s") << 10 << qint64(599999) << 60 << 1;
        // The label's 0 comes with 59 seconds still in the count; that is the end of the ten
        // minutes, as acrossMidnight() shows at 600 s.
        QTest::newRow("600 s") << 10 << qint64(600000) << 59 << 0;
        QTest::newRow("659 s") << 10 << qint64(659000) << 0 << 0;
        // The count is held at zero here and at the full 659 in the next row, however far the
        // reading lies outside the test.
        QTest::newRow("an hour later") << 10 << qint64(3600000) << 0 << 0;
        QTest::newRow("a clock read before Begin") << 10 << qint64(-5000) << 659 << 10;

        QTest::newRow("15: at Begin") << 15 << qint64(0) << 959 << 15;
        QTest::newRow("15: 59 s") << 15 << qint64(59000) << 900 << 15;
        QTest::newRow("15: 60 s") << 15 << qint64(60000) << 899 << 14;
        QTest::newRow("15: 599 s") << 15 << qint64(599000) << 360 << 6;
        QTest::newRow("15: 899 s") << 15 << qint64(899000) << 60 << 1;
        QTest::newRow("15: 900 s") << 15 << qint64(900000) << 59 << 0;

        // Beyond an hour left no hours are dropped: 61 and 60 minutes.
        QTest::newRow("90: at Begin") << 90 << qint64(0) << 5459 << 90;
        QTest::newRow("90: 60 s") << 90 << qint64(60000) << 5399 << 89;
        // 5459 - 1799 = 3660, which is 61 minutes; taking only the minutes part of hours and
        // minutes would give 1.
        QTest::newRow("90: 61 minutes left") << 90 << qint64(1799000) << 3660 << 61;
        QTest::newRow("90: 60 minutes left") << 90 << qint64(1800000) << 3659 << 60;
        QTest::newRow("90: 59 minutes left") << 90 << qint64(1860000) << 3599 << 59;
        QTest::newRow("90: 5399 s") << 90 << qint64(5399000) << 60 << 1;
        QTest::newRow("90: 5400 s") << 90 << qint64(5400000) << 59 << 0;
    }
    void arithmetic()
    {
        QFETCH(int, allowed);
        QFETCH(qint64, elapsedMs);
        QFETCH(int, remaining);
        QFETCH(int, minutes);
        QCOMPARE(Countdown::remaining(elapsedMs, allowed), remaining);
        // Given the row's own seconds, not the result above, so the two functions are checked
        // apart.
        QCOMPARE(Countdown::minutesLeft(remaining, allowed), minutes);
    }

    void caption()
    {
        QCOMPARE(Countdown::caption(10), QStringLiteral("Осталось: 10 мин"));
        QCOMPARE(Countdown::caption(1), QStringLiteral("Осталось: 1 мин"));
        QCOMPARE(Countdown::caption(61), QStringLiteral("Осталось: 61 мин"));
    }

    // "минута" with a number, as the subject ("осталось 21 минута") and as
    // the object ("за 21 минуту").
    void minutesText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("nominative");
        QTest::addColumn<QString>("accusative");
        const auto row = [](int n, const char *nominative, const char *accusative) {
            QTest::addRow("%d", n) << n << QString::fromUtf8(nominative) << QString::fromUtf8(accusative);
        };
        row(1, "1 минута", "1 минуту");
        row(2, "2 минуты", "2 минуты");
        row(4, "4 минуты", "4 минуты");
        row(5, "5 минут", "5 минут");
        row(10, "10 минут", "10 минут");
        // 11, 12 and 14 end in 1, 2 and 4 but take the form of 5; the rows from 21 on go by the
        // last digit again.
        row(11, "11 минут", "11 минут");
        row(12, "12 минут", "12 минут");
        row(14, "14 минут", "14 минут");
        row(15, "15 минут", "15 минут");
        // The two cases differ only in the rows for 1 and 21, минута against минуту.
        row(21, "21 минута", "21 минуту");
        row(22, "22 минуты", "22 минуты");
        row(25, "25 минут", "25 минут");
        row(90, "90 минут", "90 минут");
    }
    void minutesText()
    {
        QFETCH(int, minutes);
        QFETCH(QString, nominative);
        QFETCH(QString, accusative);
        QCOMPARE(Countdown::minutesText(minutes, Countdown::Case::Nominative), nominative);
        QCOMPARE(Countdown::minutesText(minutes, Countdown::Case::Accusative), accusative);
    }

    void idleUntilBegin()
    {
        QCOMPARE(m_window->timerInterval, 0);
        m_run->tick(); // a stray tick on the title page changes nothing
        QCOMPARE(m_window->timeCaptionWrites, 0);
        // An empty answer to the dialog starts nothing, so the timer stays off.
        m_window->textReply.clear();
        m_run->begin();
        QCOMPARE(m_window->timerInterval, 0);
    }

    void acrossMidnight()
    {
        startAt(23, 55, 0);
        QCOMPARE(m_window->timerInterval, 1000);
        QVERIFY(m_window->timeCaption.isEmpty()); // empty until the first tick
        // 180 s gone leave 659 - 180 = 479, which reads 7. At 00:01 it is 360 s and 299, which
        // reads 4: midnight makes no jump.
        tickAt(23, 58, 0);
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 7 мин"));
        tickAt(0, 1, 0);
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 4 мин"));
        // One second short, at 599 s, the test must still be running; the next tick, at 600 s,
        // ends it.
        tickAt(0, 4, 59);
        QCOMPARE(m_run->state(), RunState::Running);
        tickAt(0, 5, 0);
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_window->timerInterval, 0);
        QCOMPARE(records(), 1);
    }

    // Ticking from Begin: N from the first tick, N - 1 from the first tick
    // 60 s on, finished on the first tick N × 60 s on, the label written once
    // a minute. Timers fire a little early or late, and Begin falls anywhere
    // within a second.
    void tickByTick_data()
    {
        QTest::addColumn<int>("allowed");
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("phaseMs");
        QTest::newRow("every second") << 10 << 1000 << 0;
        QTest::newRow("every second, Begin mid-second") << 10 << 1000 << 537;
        QTest::newRow("a little early") << 10 << 995 << 250;
        QTest::newRow("a little late") << 10 << 1040 << 999;
        QTest::newRow("15 minutes") << 15 << 1000 << 537;
        QTest::newRow("90 minutes, a little late") << 90 << 1040 << 999;
    }
    void tickByTick()
    {
        QFETCH(int, allowed);
        QFETCH(int, periodMs);
        QFETCH(int, phaseMs);
        m_run->setMinutes(allowed);
        m_clock->advanceMs(phaseMs);
        startAt(9, 30, 0);
        const qint64 begun = m_clock->elapsed;
        const qint64 length = qint64(allowed) * 60000;
        qint64 shownLessAt = -1;
        QStringList captions;
        // The second condition ends the loop 100 s past the due time, so a run that never finishes
        // fails the checks below and does not hang.
        while (m_run->state() == RunState::Running && m_clock->elapsed - begun < length + 100000) {
            m_clock->advanceMs(periodMs);
            m_run->tick();
            const qint64 since = m_clock->elapsed - begun;
            // Keeps a caption only when it changes, which leaves the sequence as the pupil sees
            // it.
            if (captions.isEmpty() || captions.last() != m_window->timeCaption)
                captions << m_window->timeCaption;
            if (since < 60000)
                QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: %1 мин").arg(allowed));
            else if (shownLessAt < 0 && m_window->timeCaption == QStringLiteral("Осталось: %1 мин").arg(allowed - 1))
                shownLessAt = since;
        }
        m_store.waitForAnswers();
        const qint64 finishedAt = m_clock->elapsed - begun;
        // The finish falls on the first tick at or after the due time. With 995 ms ticks, number
        // 603 comes at 599985 ms, too early, and number 604 at 600980 ms, less than one period
        // late.
        QVERIFY2(finishedAt >= length && finishedAt < length + periodMs, qPrintable(QString::number(finishedAt)));
        QVERIFY(shownLessAt >= 60000 && shownLessAt < 60000 + periodMs);
        // Over ten minutes some 600 ticks make 11 writes, since an unchanged caption is not
        // written again.
        QCOMPARE(m_window->timeCaptionWrites, allowed + 1); // N .. 1, and 0 hidden in the same event
        QStringList expected;
        for (int minutes = allowed; minutes >= 0; --minutes)
            expected << QStringLiteral("Осталось: %1 мин").arg(minutes);
        QCOMPARE(captions, expected);
        QVERIFY(m_window->calls.endsWith(QStringLiteral("recording 0")));
        // Pages 0 to 14 are the questions and 15 is the result page.
        QVERIFY(m_window->calls.contains(QStringLiteral("page 15 1")));
        QCOMPARE(m_window->calls.count(QStringLiteral("timer 0")), 1); // stopped once, by the finish
        QCOMPARE(m_run->currentQuestion(), 15);
        QCOMPARE(records(), 1);
    }

    // The system clock is set during the test (a correction from the
    // network, a flat clock battery): the test still lasts its ten minutes,
    // and the record carries the clock's new date and time.
    void wallClockChanges_data()
    {
        QTest::addColumn<int>("shift");
        QTest::newRow("ahead two hours") << 2 * 3600;
        // The test starts at noon, so this lands on the next day.
        QTest::newRow("ahead past midnight") << 14 * 3600;
        QTest::newRow("back an hour") << -3600;
        QTest::newRow("a whole day back") << -86400;
        QTest::newRow("back a year") << -365 * 86400;
    }
    void wallClockChanges()
    {
        QFETCH(int, shift);
        startAt(12, 0, 0);
        m_clock->advance(120);
        m_run->tick();
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 8 мин"));
        // Moves the date and time only. The time gone since Begin is untouched, so one more second
        // still leaves 8 minutes (659 - 121 = 538).
        m_clock->shiftWall(shift);
        m_clock->advance(1);
        m_run->tick();
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 8 мин"));
        QCOMPARE(m_run->state(), RunState::Running);
        m_clock->advance(478); // 599 s after Begin
        m_run->tick();
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 1 мин"));
        m_clock->advance(1);
        m_run->tick();
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);

        QFile file(ResultsLog::fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The expected record is built from the shifted clock, which has not moved since the
        // finishing tick. No question was answered, which gives the grades 2 and 2.
        QCOMPARE(file.readAll(), ResultsRecord::format(m_clock->wall, QStringLiteral("Петров, 8а"),
                                                     QStringLiteral("оценки: 2, 2")));
    }

    // Sleeping the computer does not pause the test: the first tick after
    // waking finishes a test whose time ran out meanwhile.
    void suspendDoesNotPause()
    {
        startAt(11, 0, 0);
        m_clock->advance(1);
        m_run->tick();
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 10 мин"));
        // The hour passes without a tick, and the state stays Running until one comes: the run
        // notices the time in tick().
        m_clock->advance(3600);
        QCOMPARE(m_run->state(), RunState::Running);
        m_run->tick();
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(records(), 1);
    }

    void everyFinishStopsTheCountdown_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Next on question 15") << QStringLiteral("next");
        QTest::newRow("End test, Yes") << QStringLiteral("end");
        QTest::newRow("time is up") << QStringLiteral("time");
    }
    void everyFinishStopsTheCountdown()
    {
        QFETCH(QString, way);
        startAt(8, 0, 0);
        // Fourteen calls walk from question 1 to question 15, and the fifteenth finishes.
        if (way == QLatin1String("next"))
            for (int i = 0; i < 15; ++i)
                m_run->next();
        else if (way == QLatin1String("end"))
            m_run->endTest();
        else
            tickAt(8, 10, 0);
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_window->timerInterval, 0);
        // The order matters as well as the stop itself: the countdown ends before the results are
        // put up.
        QVERIFY(m_window->calls.indexOf(QStringLiteral("timer 0")) < m_window->calls.indexOf(QStringLiteral("results")));
        const int writes = m_window->timeCaptionWrites;
        tickAt(8, 20, 0); // a tick already queued changes nothing
        QCOMPARE(m_window->timeCaptionWrites, writes);
        QCOMPARE(records(), 1);
    }

    // The countdown runs out while the End test question is open: the test
    // finishes at once, the box is closed, and its answer changes nothing.
    void timeRunsOutWhileAsking()
    {
        startAt(14, 0, 0);
        // Runs inside askYesNo(), which endTest() has called, so this tick finishes the test while
        // endTest() is still waiting for its answer.
        m_window->whileAsking = [this] {
            m_clock->advance(600);
            m_run->tick();
        };
        // Has no effect once the box is dismissed, as the fake then answers No; the finish checked
        // below therefore comes from the tick alone.
        m_window->yesReply = true;
        m_run->endTest();
        QVERIFY(m_window->questionDismissed);
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_window->calls.count(QStringLiteral("results")), 1);
        QCOMPARE(m_window->calls.count(QStringLiteral("page 15 1")), 1);
        QCOMPARE(records(), 1);
    }

    void ticksGoOnWhileAsking()
    {
        startAt(14, 0, 0);
        m_window->whileAsking = [this] {
            // 61 s leave 598 in the count, which reads 9: the label moves under the open box, and
            // the No afterwards leaves the timer as it was.
            m_clock->advance(61);
            m_run->tick();
        };
        m_window->yesReply = false;
        m_run->endTest();
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 9 мин"));
        QCOMPARE(m_run->state(), RunState::Running);
        QCOMPARE(m_window->timerInterval, 1000);
    }
};

QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_countdown.moc"
