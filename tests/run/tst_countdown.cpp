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
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        QFile::remove(ResultsLog::fileName());
        m_window = new FakeWindow;
        m_window->textReply = QStringLiteral("Петров, 8а");
        m_clock = new FakeClock;
        m_run = new TestRun(*m_window, *m_clock, m_store);
    }
    void cleanup()
    {
        delete m_run;
        delete m_clock;
        delete m_window;
    }

    // Whole seconds left after a time on the forward-only clock, and the
    // minutes the label shows for them.
    void arithmetic_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("minutes");
        QTest::newRow("at Begin") << qint64(0) << 659 << 10;
        QTest::newRow("first tick") << qint64(1000) << 658 << 10;
        QTest::newRow("59 s") << qint64(59000) << 600 << 10;
        QTest::newRow("just short of 60 s") << qint64(59999) << 600 << 10;
        QTest::newRow("60 s") << qint64(60000) << 599 << 9;
        QTest::newRow("599 s") << qint64(599000) << 60 << 1;
        QTest::newRow("just short of 600 s") << qint64(599999) << 60 << 1;
        QTest::newRow("600 s") << qint64(600000) << 59 << 0;
        QTest::newRow("659 s") << qint64(659000) << 0 << 0;
        QTest::newRow("an hour later") << qint64(3600000) << 0 << 0;
        QTest::newRow("a clock read before Begin") << qint64(-5000) << 659 << 10;
    }
    void arithmetic()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(int, remaining);
        QFETCH(int, minutes);
        QCOMPARE(Countdown::remaining(elapsedMs), remaining);
        QCOMPARE(int(Countdown::minutesLeft(remaining)), minutes);
    }

    void caption()
    {
        QCOMPARE(Countdown::caption(10), QStringLiteral("Осталось: 10 мин"));
        QCOMPARE(Countdown::caption(1), QStringLiteral("Осталось: 1 мин"));
    }

    void idleUntilBegin()
    {
        QCOMPARE(m_window->timerInterval, 0);
        m_run->tick(); // a stray tick on the title page changes nothing
        QCOMPARE(m_window->timeCaptionWrites, 0);
        m_window->textReply.clear();
        m_run->begin();
        QCOMPARE(m_window->timerInterval, 0);
    }

    void acrossMidnight()
    {
        startAt(23, 55, 0);
        QCOMPARE(m_window->timerInterval, 1000);
        QVERIFY(m_window->timeCaption.isEmpty()); // empty until the first tick
        tickAt(23, 58, 0);
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 7 мин"));
        tickAt(0, 1, 0);
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 4 мин"));
        tickAt(0, 4, 59);
        QCOMPARE(m_run->state(), RunState::Running);
        tickAt(0, 5, 0);
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_window->timerInterval, 0);
        QCOMPARE(records(), 1);
    }

    // Ticking from Begin: 10 from the first tick, 9 from the first tick
    // 60 s on, finished on the first tick 600 s on, the label written once a
    // minute. Timers fire a little early or late, and Begin falls anywhere
    // within a second.
    void tenMinutesTickByTick_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("phaseMs");
        QTest::newRow("every second") << 1000 << 0;
        QTest::newRow("every second, Begin mid-second") << 1000 << 537;
        QTest::newRow("a little early") << 995 << 250;
        QTest::newRow("a little late") << 1040 << 999;
    }
    void tenMinutesTickByTick()
    {
        QFETCH(int, periodMs);
        QFETCH(int, phaseMs);
        m_clock->advanceMs(phaseMs);
        startAt(9, 30, 0);
        const qint64 begun = m_clock->elapsed;
        qint64 shown9At = -1;
        while (m_run->state() == RunState::Running && m_clock->elapsed - begun < 700000) {
            m_clock->advanceMs(periodMs);
            m_run->tick();
            const qint64 since = m_clock->elapsed - begun;
            if (since < 60000)
                QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 10 мин"));
            else if (shown9At < 0 && m_window->timeCaption == QStringLiteral("Осталось: 9 мин"))
                shown9At = since;
        }
        m_store.waitForAnswers();
        const qint64 finishedAt = m_clock->elapsed - begun;
        QVERIFY2(finishedAt >= 600000 && finishedAt < 600000 + periodMs, qPrintable(QString::number(finishedAt)));
        QVERIFY(shown9At >= 60000 && shown9At < 60000 + periodMs);
        QCOMPARE(m_window->timeCaptionWrites, 11); // 10 .. 1, and 0 hidden in the same event
        QVERIFY(m_window->calls.endsWith(QStringLiteral("recording 0")));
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
        m_window->whileAsking = [this] {
            m_clock->advance(600);
            m_run->tick();
        };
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
