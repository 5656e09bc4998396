#include "FakeWindow.h"
#include "FileResultsStore.h"
#include "LateStore.h"
#include "Journal.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"
#include "RunTexts.h"
#include "Scoring.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The test run's journal: what it holds while a test runs, what becomes of it
// at the finish and at the window's close, and what the next start does with
// each journal an earlier run left.
class TestTestRunJournal : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeWindow> m_window;
    FakeClock m_clock;
    FileResultsStore m_store;
    std::unique_ptr<TestRun> m_run;

    QString folder() const { return m_dir->filePath(QStringLiteral("state/infotest")); }
    // The journals in the folder, held by this run or not.
    QStringList journals() const
    {
        return QDir(folder()).entryList({QStringLiteral("*.journal")}, QDir::Files);
    }
    // The one journal in the folder, read as the next start reads it.
    JournalEntry theJournal() const
    {
        const QStringList found = journals();
        if (found.size() != 1)
            qFatal("%d journals", int(found.size()));
        QFile file(folder() + u'/' + found.front());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("journal not readable");
        const std::optional<JournalEntry> entry = JournalFormat::parse(file.readAll());
        if (!entry)
            qFatal("journal not valid");
        return *entry;
    }
    QStringList setAside() const
    {
        return QDir(folder()).entryList({QStringLiteral("*.discarded*")}, QDir::Files);
    }
    static QByteArray results()
    {
        QFile f(ResultsLog::fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A new start of the program: a new window and run on the same folders.
    void restart()
    {
        m_run.reset();
        m_window = std::make_unique<FakeWindow>();
        m_run = std::make_unique<TestRun>(*m_window, m_clock, m_store, folder());
    }
    void begin()
    {
        m_window->textReply = QStringLiteral("Иванов Сергей, 7б");
        m_window->selections[0] = 0; // question 1's preset choice
        m_run->begin();
        QCOMPARE(m_run->state(), RunState::Running);
    }
    void choose(int page, int option)
    {
        m_window->selections[size_t(page)] = option;
        m_run->selectionChanged(page, option);
    }
    // A journal as an earlier run left it, and not held by anyone.
    void leave(const JournalEntry &entry)
    {
        auto journal = Journal::claim(folder(), entry.attempt);
        QVERIFY(journal);
        QCOMPARE(journal->write(entry), 0);
    }
    JournalEntry running(qint64 elapsedMs, qint64 downMs, int minutes = 10) const
    {
        JournalEntry e;
        e.attempt = QUuid::createUuid();
        e.nameTyped = QStringLiteral("Орлова Анна,\t8б");
        e.nameRecorded = QStringLiteral("Орлова Анна, 8б");
        e.writtenUtcMs = m_clock.wall.toMSecsSinceEpoch() - downMs;
        e.beginUtcMs = e.writtenUtcMs - elapsedMs;
        e.elapsedMs = elapsedMs;
        e.minutes = minutes;
        e.page = 3;
        e.selections = {2, 1, -1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
        return e;
    }
    // The journal of a test whose record was about to be appended to res.dt.
    JournalEntry finished(const QByteArray &record) const
    {
        JournalEntry e = running(300'000, 1000);
        e.state = JournalEntry::State::Finished;
        e.page = 15;
        e.record = record;
        ResultsFileMark::of(ResultsLog::pathOf(ResultsLog::fileName()), &e.resultsFile);
        return e;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_clock = FakeClock();
        restart();
    }
    void cleanup()
    {
        m_run.reset();
        m_window.reset();
    }

    // Begin, each choice and each page change replace the journal with the
    // test as it is; the finish leaves none, and the one record.
    void followsTheTest()
    {
        QVERIFY(journals().isEmpty());
        begin();
        JournalEntry e = theJournal();
        QCOMPARE(e.state, JournalEntry::State::Running);
        QCOMPARE(e.nameTyped, QStringLiteral("Иванов Сергей, 7б"));
        QCOMPARE(e.beginUtcMs, m_clock.wall.toMSecsSinceEpoch());
        QCOMPARE(e.minutes, 10);
        QCOMPARE(e.page, 0);
        QCOMPARE(e.selections[0], 0);
        QCOMPARE(e.elapsedMs, 0);

        m_clock.advance(30);
        choose(0, 2);
        e = theJournal();
        QCOMPARE(e.selections[0], 2);
        QCOMPARE(e.elapsedMs, 30'000);
        QCOMPARE(e.writtenUtcMs, m_clock.wall.toMSecsSinceEpoch());
        m_run->next();
        QCOMPARE(theJournal().page, 1);
        choose(1, 3);
        m_run->next();
        m_run->back();
        e = theJournal();
        QCOMPARE(e.page, 1);
        QCOMPARE(e.selections[1], 3);

        for (int page = 1; page < 15; ++page)
            m_run->next();
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QVERIFY(journals().isEmpty());
        QVERIFY(!QFileInfo::exists(folder() + u'/' + e.attempt.toString(QUuid::WithoutBraces) + QStringLiteral(".lock")));
        QCOMPARE(results().count('\n'), 1);
        QVERIFY(m_window->warnings.isEmpty());
    }

    // The pupil's own close box ends the test and drops its journal; a
    // logout that the session manager announces keeps it, as a crash does.
    void closeDropsItLogoutKeepsIt()
    {
        begin();
        m_run->windowClosing();
        QVERIFY(journals().isEmpty());

        restart();
        begin();
        choose(0, 3);
        m_run->sessionEnding();
        m_run->windowClosing();
        m_run.reset();
        QCOMPARE(theJournal().selections[0], 3);
        QCOMPARE(results(), QByteArray());
    }

    // A record the results file refused stays in the journal; the next
    // start appends it, once.
    void refusedRecordAppendedAtNextStart()
    {
        QVERIFY(QDir().mkdir(ResultsLog::fileName())); // a folder where the file should be
        begin();
        m_run->endTest();
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_window->warnings.size(), 1);
        const JournalEntry e = theJournal();
        QCOMPARE(e.state, JournalEntry::State::Finished);

        QVERIFY(QDir().rmdir(ResultsLog::fileName()));
        restart();
        m_run->resumeInterrupted();
        QCOMPARE(results(), e.record);
        QVERIFY(journals().isEmpty());
        QCOMPARE(m_run->state(), RunState::Title);
        QVERIFY(m_window->warnings.isEmpty());
        QVERIFY(m_window->calls.isEmpty()); // nothing asked, nothing shown

        restart();
        m_run->resumeInterrupted();
        QCOMPARE(results(), e.record);
    }

    // A finished test's journal: its record is looked for after the size the
    // file had, and in the backup a clear moves records to; appended only
    // where it is not.
    void finishedJournal_data()
    {
        QTest::addColumn<QByteArray>("before");      // res.dt before the append
        QTest::addColumn<QByteArray>("after");       // res.dt when the program died
        QTest::addColumn<QByteArray>("backup");      // res.dt.bak then
        QTest::addColumn<QByteArray>("expected");    // res.dt after the next start

        const QByteArray other = "01.02.2026\t10:00:00\tПетров\tоценки: 5, 5\r\n";
        const QByteArray mine = "31.12.2026\t10:05:00\tОрлова Анна, 8б\tоценки: 4, 3\r\n";
        QTest::newRow("appended, then killed") << other << other + mine << QByteArray() << other + mine;
        QTest::newRow("killed before the append") << other << other << QByteArray() << other + mine;
        QTest::newRow("no file yet, killed before") << QByteArray() << QByteArray() << QByteArray() << mine;
        QTest::newRow("another pupil's record after mine")
                << other << other + mine + other << QByteArray() << other + mine + other;
        // The same line before the mark is an earlier test, not this one.
        QTest::newRow("the same line earlier in the file") << mine << mine << QByteArray() << mine + mine;
        QTest::newRow("cleared after the append") << other << QByteArray() << other + mine << QByteArray();
        QTest::newRow("cleared, more records since")
                << other << other << other + mine << other;
    }
    void finishedJournal()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, backup);
        QFETCH(QByteArray, expected);
        const auto write = [](const QString &name, const QByteArray &bytes) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        if (!before.isEmpty())
            write(ResultsLog::fileName(), before);
        const JournalEntry e = finished("31.12.2026\t10:05:00\tОрлова Анна, 8б\tоценки: 4, 3\r\n");
        leave(e);
        if (!before.isEmpty() || !after.isEmpty()) {
            // In place, as an append or a clear changes it: the same file.
            QFile f(ResultsLog::fileName());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(0));
            f.write(after);
        }
        if (!backup.isEmpty())
            write(ResultsLog::backupName(), backup);

        m_run->resumeInterrupted();
        QCOMPARE(results(), expected);
        QVERIFY(journals().isEmpty());
        QVERIFY(m_window->calls.isEmpty());
    }

    // Journals done with go; those that cannot be read are set aside, never
    // overwritten, with a warning that names both files.
    void recordedAndUnreadable()
    {
        JournalEntry recorded = finished("31.12.2026\t10:05:00\tПетров\tоценки: 2, 2\r\n");
        recorded.state = JournalEntry::State::Recorded;
        leave(recorded);
        QVERIFY(QDir().mkpath(folder()));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString garbled = folder() + u'/' + id + QStringLiteral(".journal");
        for (const QString &path : {garbled + QStringLiteral(".discarded"), garbled}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("infotest-journal 1 sha256=00\n{}");
        }

        m_run->resumeInterrupted();
        QVERIFY(journals().isEmpty());
        QCOMPARE(results(), QByteArray());
        QCOMPARE(setAside(), QStringList({id + QStringLiteral(".journal.discarded"),
                                          id + QStringLiteral(".journal.discarded.1")}));
        QCOMPARE(m_window->warnings,
                 QStringList{RunTexts::JournalUnreadable.arg(garbled, garbled + QStringLiteral(".discarded.1"))});
        QCOMPARE(m_run->state(), RunState::Title);
    }

    // An unfinished test is offered with the pupil's name and the minutes
    // left: the time kept running while the program was down.
    void offered_data()
    {
        QTest::addColumn<qint64>("elapsedMs"); // journaled
        QTest::addColumn<qint64>("downMs");    // on the wall clock since
        QTest::addColumn<int>("minutes");      // allowed
        QTest::addColumn<QString>("left");     // in the question; empty: the time is over
        QTest::addColumn<int>("secondsLeft");  // until the test ends, when it goes on

        QTest::newRow("two minutes in, one down") << qint64(120'000) << qint64(60'000) << 10
                                                  << QStringLiteral("7 минут") << 420;
        QTest::newRow("just begun, at once") << qint64(2000) << qint64(1000) << 10
                                             << QStringLiteral("10 минут") << 597;
        QTest::newRow("the last minute") << qint64(500'000) << qint64(45'000) << 10
                                         << QStringLiteral("1 минута") << 55;
        QTest::newRow("21 of 90 left") << qint64(4'120'000) << qint64(20'000) << 90
                                       << QStringLiteral("21 минута") << 1260;
        QTest::newRow("24 of 90 left") << qint64(3'960'000) << qint64(0) << 90
                                       << QStringLiteral("24 минуты") << 1440;
        QTest::newRow("the clock was put back") << qint64(120'000) << qint64(-3'600'000) << 10
                                                << QStringLiteral("8 минут") << 480;
        QTest::newRow("over while down") << qint64(300'000) << qint64(300'000) << 10 << QString() << 0;
        QTest::newRow("the day before") << qint64(200'000) << qint64(86'400'000) << 10 << QString() << 0;
    }
    void offered()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, downMs);
        QFETCH(int, minutes);
        QFETCH(QString, left);
        QFETCH(int, secondsLeft);
        const JournalEntry e = running(elapsedMs, downMs, minutes);
        leave(e);

        m_window->yesReply = true;
        m_run->resumeInterrupted();
        const QString question = left.isEmpty()
                ? RunTexts::ResumeTimeOver.arg(e.nameTyped)
                : RunTexts::ResumeQuestion.arg(e.nameTyped, left);
        QCOMPARE(m_window->calls.first(), QStringLiteral("askYesNo Тест|") + question);

        if (left.isEmpty()) {
            // Finished at once with the saved answers, as a time-up; the
            // record carries the moment the time was over.
            m_store.waitForAnswers();
            QCOMPARE(m_run->state(), RunState::Finished);
            QCOMPARE(m_run->currentQuestion(), 15);
            const QDateTime over = QDateTime::fromMSecsSinceEpoch(e.writtenUtcMs + e.lengthMs() - e.elapsedMs);
            const TestResult result = Scoring::score(e.selections);
            QCOMPARE(results(), ResultsRecord::format(over, e.nameRecorded,
                                                      ResultsRecord::gradesText(result.grade1, result.grade2)));
            QVERIFY(m_window->results.name.startsWith(e.nameRecorded));
            QVERIFY(journals().isEmpty());
            return;
        }
        // On its page, with its answers, the label at what is left.
        QCOMPARE(m_run->state(), RunState::Running);
        QCOMPARE(m_run->studentName(), e.nameTyped);
        QCOMPARE(m_run->currentQuestion(), 3);
        QCOMPARE(m_window->selections, e.selections);
        for (const char *call : {"title 0", "page 3 1", "nav 1", "back 1", "time 1", "timer 1000"})
            QVERIFY2(m_window->calls.contains(QLatin1String(call)), call);
        QCOMPARE(m_window->timeCaption, QStringLiteral("Осталось: %1 мин").arg(left.section(u' ', 0, 0)));
        QCOMPARE(theJournal().attempt, e.attempt); // the same attempt goes on

        // The countdown runs on from there, to the second.
        m_clock.advance(secondsLeft - 1);
        m_run->tick();
        QCOMPARE(m_run->state(), RunState::Running);
        m_clock.advance(1);
        m_run->tick();
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(results().count('\n'), 1);
        QVERIFY(journals().isEmpty());
    }

    // «Нет»: the journal is kept aside and the title page stays; a new test
    // can begin. The next start asks about nothing.
    void declined()
    {
        const JournalEntry older = running(100'000, 50'000);
        leave(older);
        m_clock.advance(1); // the newer one is offered second
        const JournalEntry newer = running(60'000, 10'000);
        leave(newer);
        QFile olderFile(folder() + u'/' + older.attempt.toString(QUuid::WithoutBraces) + QStringLiteral(".journal"));
        QVERIFY(olderFile.open(QIODevice::ReadWrite));
        QVERIFY(olderFile.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        olderFile.close();

        m_window->yesReply = false;
        m_run->resumeInterrupted();
        QCOMPARE(m_window->calls.size(), 2); // both asked, oldest first
        QVERIFY(m_window->calls[0].contains(QStringLiteral("8 минут")));
        QVERIFY(m_window->calls[1].contains(QStringLiteral("9 минут")));
        QCOMPARE(m_run->state(), RunState::Title);
        QVERIFY(journals().isEmpty());
        QCOMPARE(setAside().size(), 2);

        restart();
        m_run->resumeInterrupted();
        QVERIFY(m_window->calls.isEmpty());
        begin();
        QCOMPARE(theJournal().page, 0);
    }

    // Where results go learns the attempt and the minutes it was allowed. A
    // store that keeps no file of its own gets no journal of the finish.
    void finishedTestCarriesTheAttempt()
    {
        LateStore store;
        m_run = std::make_unique<TestRun>(*m_window, m_clock, store, folder());
        m_run->setMinutes(21);
        begin();
        const QUuid attempt = theJournal().attempt;
        QCOMPARE(theJournal().minutes, 21);
        m_run->endTest();
        QCOMPARE(store.stored.size(), 1);
        QCOMPARE(store.stored[0].attempt, attempt);
        QCOMPARE(store.stored[0].minutesAllowed, 21);
        QVERIFY(journals().isEmpty());
        store.answer({});
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        m_run.reset();
    }

    // Begin or the results pressed before the start looked for journals
    // (their dialogs open): the journals wait for the next start, and no
    // question opens over those dialogs.
    void pressedFirst_data()
    {
        QTest::addColumn<bool>("begin");
        QTest::newRow("Начать тест, cancelled") << true;
        QTest::newRow("Результаты") << false;
    }
    void pressedFirst()
    {
        QFETCH(bool, begin);
        leave(running(60'000, 1000));
        if (begin)
            m_run->begin(); // the registration cancelled
        else
            m_run->showResults();
        m_window->calls.clear();
        m_run->resumeInterrupted();
        QVERIFY(m_window->calls.isEmpty());
        QCOMPARE(journals().size(), 1);
        restart();
        m_window->yesReply = false;
        m_run->resumeInterrupted();
        QCOMPARE(m_window->calls.size(), 1);
        QVERIFY(m_window->calls[0].startsWith(QStringLiteral("askYesNo")));
    }

    // A journal that cannot be written does not stop the test: one warning,
    // naming the file, and the test goes on to its record.
    void journalThatCannotBeWritten()
    {
        QFile blocker(m_dir->filePath(QStringLiteral("state")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        begin();
        QCOMPARE(m_window->warnings.size(), 1);
        QVERIFY2(m_window->warnings[0].contains(folder()), qPrintable(m_window->warnings[0]));
        choose(0, 1);
        m_run->next();
        QCOMPARE(m_window->warnings.size(), 1);
        m_run->endTest();
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(results().count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestTestRunJournal)
#include "tst_testrun_journal.moc"
