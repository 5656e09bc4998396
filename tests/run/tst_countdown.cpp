#include "Countdown.h"
#include "FakeWindow.h"
#include "ResultsLog.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int hms(int h, int m, int s) { return h * 3600 + m * 60 + s; }
}

class TstCountdown : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeWindow *m_window = nullptr;
    FakeClock *m_clock = nullptr;
    ResultsLog m_log;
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
        m_run = new TestRun(*m_window, *m_clock, m_log);
    }
    void cleanup()
    {
        delete m_run;
        delete m_clock;
        delete m_window;
    }

    void arithmetic_data()
    {
        QTest::addColumn<int>("deadline");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("minutes");
        const int d = Countdown::deadline(hms(10, 0, 0));
        QTest::newRow("600 left") << d << d - 600 << 600 << 10;
        QTest::newRow("599 left") << d << d - 599 << 599 << 9;
        QTest::newRow("first tick") << d << hms(10, 0, 1) << 658 << 10;
        QTest::newRow("60 left") << d << d - 60 << 60 << 1;
        QTest::newRow("59 left") << d << d - 59 << 59 << 0;
        QTest::newRow("at the deadline") << d << d << 0 << 0;
        const int late = Countdown::deadline(hms(23, 55, 0));
        QTest::newRow("deadline past midnight") << late << hms(23, 55, 0) << 659 << 10;
        QTest::newRow("23:58") << late << hms(23, 58, 0) << 479 << 7;
        QTest::newRow("00:01") << late << hms(0, 1, 0) << 299 << 4;
        QTest::newRow("00:05") << late << hms(0, 5, 0) << 59 << 0;
        QTest::newRow("clock moved past the deadline") << d << d + 5 << -5 << 0;
        QTest::newRow("clock moved far ahead") << d << d + 11 * 3600 << -11 * 3600 << 0;
        QTest::newRow("clock moved back an hour") << d << d - 3600 << 3600 << 10;
        QTest::newRow("clock moved back 12 hours") << d << d - 12 * 3600 << 12 * 3600 << 10;
    }
    void arithmetic()
    {
        QFETCH(int, deadline);
        QFETCH(int, now);
        QFETCH(int, remaining);
        QFETCH(int, minutes);
        QCOMPARE(Countdown::remaining(deadline, now), remaining);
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
        QCOMPARE(m_run->deadline(), hms(24, 5, 59));
        QCOMPARE(m_window->timerInterval, 1000);
        QVERIFY(m_window->timeCaption.isEmpty()); // empty until the first tick
        tickAt(23, 58, 0);
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 7 мин"));
        tickAt(0, 1, 0);
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 4 мин"));
        tickAt(0, 4, 59);
        QCOMPARE(m_run->state(), RunState::Running);
        tickAt(0, 5, 0);
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_window->timerInterval, 0);
        QCOMPARE(records(), 1);
    }

    // Ticking every second from Begin: 10 from the first tick, finished after
    // exactly 600 seconds, the label written once a minute.
    void tenMinutesSecondBySecond()
    {
        startAt(9, 30, 0);
        int seconds = 0;
        while (m_run->state() == RunState::Running && seconds < 700) {
            m_clock->advance(1);
            ++seconds;
            m_run->tick();
            if (seconds == 1)
                QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 10 мин"));
            if (seconds == 60)
                QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 9 мин"));
        }
        QCOMPARE(seconds, 600);
        QCOMPARE(m_window->timeCaptionWrites, 11); // 10 .. 1, and 0 hidden in the same event
        QVERIFY(m_window->calls.endsWith(QStringLiteral("nav 0")));
        QVERIFY(m_window->calls.contains(QStringLiteral("page 15 1")));
        QCOMPARE(m_run->currentQuestion(), 15);
        QCOMPARE(records(), 1);
    }

    void clockChanges_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ahead past the deadline") << 2 * 3600 << true << QStringLiteral("Осталось: 0 мин");
        QTest::newRow("back an hour") << -3600 << false << QStringLiteral("Осталось: 10 мин");
        QTest::newRow("a whole day back") << -86400 << false << QStringLiteral("Осталось: 8 мин");
    }
    void clockChanges()
    {
        QFETCH(int, shift);
        QFETCH(bool, finished);
        QFETCH(QString, caption);
        startAt(12, 0, 0);
        m_clock->advance(120);
        m_run->tick();
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: 8 мин"));
        m_clock->advance(shift);
        m_run->tick();
        QCOMPARE(m_window->timeCaption, caption);
        QCOMPARE(m_run->state() == RunState::Finished, finished);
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

QTEST_GUILESS_MAIN(TstCountdown)
#include "tst_countdown.moc"
