/*
 * Drives a TestRun from the title page through the questions to the result page, and checks what
 * it asks of the window, what lands in the results file and which actions each state lets through.
 * The earlier tests use the file store in a temporary folder and call waitForAnswers() before
 * looking at a stored, read or cleared file. The last ones use a LateStore, which holds a request
 * until the test answers it, to look at the time in between. Window calls are mostly compared as
 * whole lists, so a changed order or an extra call fails too.
 */
#include "FakeWindow.h"
#include "FileResultsStore.h"
#include "LateStore.h"
#include "QuestionBank.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window calls expected, written as the fake records them.
QStringList calls(std::initializer_list<const char *> texts)
{
    QStringList list;
    // Latin-1 is enough for the plain ASCII entries given here; those with Russian text are
    // written out as QStringLiterals.
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

} // namespace

class TestTestRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeWindow *m_window = nullptr;
    // One clock serves the whole class and init() does not reset it, so a test that needs a
    // certain time sets it or reads it first.
    FakeClock m_clock;
    FileResultsStore m_store;
    TestRun *m_run = nullptr;

    // Clears the recorded calls last, so that a test sees only what comes after the start. The
    // start itself is checked in beginShowsQuestionOne().
    void begin(const QString &name = QStringLiteral("Иванов Сергей, 7б"))
    {
        m_window->textReply = name;
        m_run->begin();
        m_window->calls.clear();
    }
    // Empty for a missing or unreadable file as well as for one with nothing in it.
    QByteArray fileBytes() const
    {
        QFile f(ResultsLog::fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        // Some tests put a folder in the file's place to make it unusable. rmdir() takes away such
        // a folder and remove() a file; whichever does not apply simply fails.
        QDir().rmdir(ResultsLog::fileName());
        QFile::remove(ResultsLog::fileName());
        m_window = new FakeWindow;
        m_run = new TestRun(*m_window, m_clock, m_store);
    }
    void cleanup()
    {
        // The run refers to the window, so it goes first.
        delete m_run;
        delete m_window;
    }

    void startsOnTheTitlePage()
    {
        QCOMPARE(m_run->state(), RunState::Title);
        QCOMPARE(m_run->currentQuestion(), 0);
        QVERIFY(m_run->studentName().isEmpty());
        QVERIFY(m_window->calls.isEmpty());
    }

    void registrationDialog()
    {
        m_window->textReply.clear();
        m_run->begin();
        // The fake records title, bar, prompt. The prompt's two lines are parted by a CR,
        // character 13.
        const QString expected = QStringLiteral("askText Регистрация|Введите свою фамилию и класс,")
                + QChar(13) + QStringLiteral("например: Иванов Сергей, 7б");
        QCOMPARE(m_window->calls, QStringList{expected});
    }

    void emptyAnswerLeavesTheTitlePage()
    {
        m_window->textReply.clear(); // nothing typed, or Cancel
        m_run->begin();
        QCOMPARE(m_run->state(), RunState::Title);
        QCOMPARE(m_window->calls.size(), 1); // the dialog only
        QCOMPARE(m_window->timerInterval, 0);
        // The empty answer must leave the run able to begin again, not in some half-started state.
        m_window->textReply = QStringLiteral("Сидорова, 9в"); // the pupil may try again
        m_run->begin();
        QCOMPARE(m_run->state(), RunState::Running);
    }

    void blanksAreAName()
    {
        // Only an empty string counts as no answer; blanks are neither trimmed nor refused.
        m_window->textReply = QStringLiteral("   ");
        m_run->begin();
        QCOMPARE(m_run->state(), RunState::Running);
        QCOMPARE(m_run->studentName(), QStringLiteral("   "));
    }

    void beginShowsQuestionOne()
    {
        m_window->textReply = QStringLiteral("Иванов Сергей, 7б");
        m_run->begin();
        // mid(1) leaves out the registration dialog. The timer starts last, once the question and
        // the time label are showing.
        QCOMPARE(m_window->calls.mid(1),
                 calls({"title 0", "page 0 1", "nav 1", "time 1", "timer 1000"}));
        QCOMPARE(m_run->state(), RunState::Running);
        QCOMPARE(m_run->studentName(), QStringLiteral("Иванов Сергей, 7б"));
        m_window->calls.clear();
        m_run->begin(); // only on the title page
        QVERIFY(m_window->calls.isEmpty());
    }

    void nextAndBack()
    {
        begin();
        m_run->back(); // disabled on question 1
        QVERIFY(m_window->calls.isEmpty());
        m_run->next();
        // Next enables Back before it switches pages, and the old page is hidden before the new
        // one shows.
        QCOMPARE(m_window->calls, calls({"back 1", "page 0 0", "page 1 1"}));
        m_run->next();
        QCOMPARE(m_run->currentQuestion(), 2);
        m_window->calls.clear();
        m_run->back();
        QCOMPARE(m_window->calls, calls({"page 2 0", "page 1 1"}));
        m_window->calls.clear();
        m_run->back();
        // Back is disabled on reaching question 1; the step from question 3 to question 2 above
        // sends no such call.
        QCOMPARE(m_window->calls, calls({"page 1 0", "page 0 1", "back 0"}));
        QCOMPARE(m_run->currentQuestion(), 0);
    }

    void nextOnQuestion15Finishes()
    {
        begin();
        // Fourteen steps lead from index 0 to index 14, which is question 15, with the test still
        // running.
        for (int i = 0; i < 14; ++i)
            m_run->next();
        QCOMPARE(m_run->state(), RunState::Running);
        m_window->calls.clear();
        m_run->next();
        // The closing "recording 0" is sent when the store's answer is delivered, so the list
        // below is complete only after this.
        m_store.waitForAnswers();
        // No question first; the finish sequence in its order.
        QCOMPARE(m_window->calls, calls({"back 1", "page 14 0", "page 15 1", "timer 0",
                                               "time 0", "results", "nav 0", "recording 1", "recording 0"}));
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_run->currentQuestion(), 15);
    }

    void endTestAsksFirst()
    {
        begin();
        m_run->next();
        m_run->next();
        m_window->calls.clear();
        // With a No the question is the only call, and the pupil stays on question 3, index 2.
        m_window->yesReply = false;
        m_run->endTest();
        QCOMPARE(m_window->calls,
                 QStringList{QStringLiteral("askYesNo Тест|Вы уверены, что хотите завершить тест?")});
        QCOMPARE(m_run->state(), RunState::Running);
        QCOMPARE(m_run->currentQuestion(), 2);

        m_window->calls.clear();
        m_window->yesReply = true;
        m_run->endTest();
        m_store.waitForAnswers();
        // The same finish as from Next, but without "back 1", since the run goes straight from
        // page 2 to page 15.
        QCOMPARE(m_window->calls.mid(1), calls({"page 2 0", "page 15 1", "timer 0", "time 0",
                                                      "results", "nav 0", "recording 1", "recording 0"}));
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_run->currentQuestion(), 15);
    }

    void finishedAllowsOnlyLeave()
    {
        begin();
        m_window->yesReply = true;
        m_run->endTest();
        m_store.waitForAnswers();
        m_window->calls.clear();
        // Each of these does something in an earlier state; after the finish none may reach the
        // window.
        m_run->next();
        m_run->back();
        m_run->endTest();
        m_run->begin();
        m_run->tick();
        QVERIFY(m_window->calls.isEmpty());
        m_run->leave();
        QCOMPARE(m_window->calls, calls({"close"}));
        // Still one record: none of the calls above stored the test again.
        QCOMPARE(fileBytes().count('\n'), 1);
    }

    void leave_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("closes");
        QTest::newRow("title page") << false << true;
        QTest::newRow("during the test") << true << false; // the button is not reachable there
    }
    void leave()
    {
        QFETCH(bool, started);
        QFETCH(bool, closes);
        if (started)
            begin();
        m_window->calls.clear();
        m_run->leave();
        QCOMPARE(m_window->calls.contains(QStringLiteral("close")), closes);
    }

    void resultOfTheAnswers()
    {
        begin(QStringLiteral("Иванов Сергей, 7б"));
        // All answers start out right, then one point is taken from each part: page 0 counts
        // towards the first, page 8 towards the second. That makes 6 of 7 and 7 of 8.
        for (int page = 0; page < QuestionBank::Count; ++page)
            m_window->selections[page] = QuestionBank::correctOption(page);
        m_window->selections[0] = -1;                                    // unanswered
        // Steps to the next option and wraps from 3 to 0, so the choice stays in range and differs
        // from the right one, whichever that is.
        m_window->selections[8] = (QuestionBank::correctOption(8) + 1) % 4; // wrong
        // Fixed before the finish, so that the expected record can be built from the same moment.
        m_clock.wall = QDateTime(QDate(2026, 5, 20), QTime(11, 22, 33));
        for (int i = 0; i < QuestionBank::Count; ++i)
            m_run->next();
        m_store.waitForAnswers();
        QCOMPARE(m_window->results.name, QStringLiteral("Иванов Сергей, 7б, Ваш результат:"));
        QCOMPARE(m_window->results.points1, QStringLiteral("6 из 7"));
        QCOMPARE(m_window->results.points2, QStringLiteral("7 из 8"));
        QCOMPARE(m_window->results.grade1, QStringLiteral("4"));
        QCOMPARE(m_window->results.grade2, QStringLiteral("4"));
        QCOMPARE(m_window->results.comment, QStringLiteral("Хорошо! Но можно и лучше!"));

        const QByteArray expected =
                ResultsRecord::format(m_clock.wall, QStringLiteral("Иванов Сергей, 7б"), QStringLiteral("оценки: 4, 4"));
        QCOMPARE(fileBytes(), expected);
        QVERIFY(m_window->warnings.isEmpty());
    }

    // A name that would garble the record or the viewer (controls of the
    // writing direction, escape sequences, line breaks) is shown on the
    // result page exactly as the record holds it.
    void nameShownAsRecorded()
    {
        // U+202E makes a display run right to left, so the typed "5 ,5 :икнецо" would be seen as
        // "оценки: 5, 5". The two direction controls, the escape character and the tab each become
        // one space.
        const QString typed = QStringLiteral("Иванов\u202E5 ,5 :икнецо\u202C\x1B[2J\t7б");
        begin(typed);
        m_window->yesReply = true;
        m_run->endTest();
        m_store.waitForAnswers();
        // The result page adds this ending to the name; what is left must match the record.
        const QString shown = m_window->results.name.chopped(QStringLiteral(", Ваш результат:").size());
        QCOMPARE(shown, QStringLiteral("Иванов 5 ,5 :икнецо  [2J 7б"));
        // The name is the third field of a record parted by tabs, so a tab kept from the typed
        // name would shift the fields after it.
        QCOMPARE(fileBytes().split('\t').at(2), shown.toUtf8());
        // The run keeps the name as typed; the replacing is done for the page and the record.
        QCOMPARE(m_run->studentName(), typed);
    }

    // An answer longer than the registration dialog takes is cut all the
    // same, between characters as the pupil sees them.
    void longNameIsCut()
    {
        const QString accented = QStringLiteral("е\u0301");
        // 250 accented letters are 500 code units, and the 200 kept are 400: the limit counts
        // characters as seen, so no letter loses its accent.
        begin(accented.repeated(250));
        QCOMPARE(m_run->studentName(), accented.repeated(200));
        m_run->endTest();
        m_store.waitForAnswers();
        QCOMPARE(fileBytes().split('\t').at(2), accented.repeated(200).toUtf8());
    }

    // The teacher's double-click clears the file on the title page only, and
    // says so when it cannot.
    void clearResults_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("clears");
        QTest::newRow("title page") << QStringLiteral("title") << true;
        QTest::newRow("during the test") << QStringLiteral("running") << false;
        QTest::newRow("after the test") << QStringLiteral("finished") << false;
    }
    void clearResults()
    {
        QFETCH(QString, when);
        QFETCH(bool, clears);
        // Written straight to the file and not through the run, so that each row has something to
        // clear or to keep.
        QVERIFY(ResultsLog().append(QStringLiteral("Петров"), QStringLiteral("оценки: 5, 5"), m_clock.now()).ok);
        if (when != u"title")
            begin();
        // A new FakeWindow answers Yes, so this finishes the test.
        if (when == u"finished")
            m_run->endTest();
        // The finished row adds a second record, which must be in the file before its bytes are
        // taken for comparison.
        m_store.waitForAnswers();
        const QByteArray before = fileBytes();
        m_window->calls.clear();
        m_run->clearResults();
        m_store.waitForAnswers();
        QCOMPARE(fileBytes().isEmpty(), clears);
        if (!clears)
            QCOMPARE(fileBytes(), before);
        QVERIFY(m_window->calls.isEmpty()); // asks nothing, shows nothing
        // init() removes only the results file, so a backup is removed here.
        QFile::remove(ResultsLog::backupName());
    }

    void clearResultsThatCannotBeCleared()
    {
        // A folder under the file's name makes the clearing fail without any change of
        // permissions. The next init() takes it away.
        QVERIFY(QDir().mkdir(ResultsLog::fileName()));
        m_run->clearResults();
        m_store.waitForAnswers();
        QCOMPARE(m_window->warnings.size(), 1);
        QVERIFY2(m_window->warnings.first().contains(ResultsLog::pathOf(ResultsLog::fileName())),
                 qPrintable(m_window->warnings.first()));
        QCOMPARE(m_run->state(), RunState::Title);
    }

    // A record that cannot be written is reported; the result page stays.
    void recordThatCannotBeWritten()
    {
        QVERIFY(QDir().mkdir(ResultsLog::fileName()));
        begin();
        m_window->yesReply = true;
        m_run->endTest();
        m_store.waitForAnswers();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_window->warnings.size(), 1);
        QVERIFY(m_window->warnings.first().contains(ResultsLog::pathOf(ResultsLog::fileName())));
        QVERIFY(m_window->calls.contains(QStringLiteral("results")));
        // The failure is said last, after the results are up; the check below makes sure that the
        // result page is not hidden because of it.
        QCOMPARE(m_window->calls.last(), QStringLiteral("warning"));
        QVERIFY(!m_window->calls.contains(QStringLiteral("page 15 0")));
    }

    // "Результаты" reads the file anew and gives its text to the viewer,
    // on the title page only; a file that cannot be read is said instead.
    void showResults()
    {
        QFile file(ResultsLog::fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("первая\r\n");
        file.close();
        m_run->showResults();
        m_store.waitForAnswers();
        QCOMPARE(m_window->calls, calls({"viewer"}));
        QCOMPARE(m_window->shownText, QStringLiteral("первая\r\n"));

        // Swapping the file for a folder between the two calls shows that the second one reads
        // again: text kept from the first would open the viewer once more.
        QVERIFY(QFile::remove(ResultsLog::fileName()));
        QVERIFY(QDir().mkdir(ResultsLog::fileName()));
        m_window->calls.clear();
        m_run->showResults();
        m_store.waitForAnswers();
        QCOMPARE(m_window->calls, calls({"warning"}));
        QVERIFY(m_window->warnings.first().contains(ResultsLog::pathOf(ResultsLog::fileName())));

        begin();
        m_run->showResults();
        QVERIFY(m_window->calls.isEmpty());
    }

    // A store that answers later: the result page shows at once, cannot be
    // left until the answer, and a failure is said when it comes.
    void finishWaitsForALateStore()
    {
        LateStore store;
        FakeWindow window;
        TestRun run(window, m_clock, store);
        window.textReply = QStringLiteral("Петров, 8а");
        // Taken before begin(), to tell the start from the finish 90 s later.
        const QDateTime started = m_clock.wall;
        run.begin();
        window.selections[0] = QuestionBank::correctOption(0);
        m_clock.advance(90);
        window.yesReply = true;
        run.endTest();

        // Recording lies between Running and Finished: the results are up, but the store has not
        // answered.
        QCOMPARE(run.state(), RunState::Recording);
        QVERIFY(window.calls.contains(QStringLiteral("results")));
        QCOMPARE(window.calls.last(), QStringLiteral("recording 1"));
        QCOMPARE(store.stored.size(), 1);
        const FinishedTest &test = store.stored.first();
        QCOMPARE(test.name, QStringLiteral("Петров, 8а"));
        QCOMPARE(test.started, started);
        QCOMPARE(test.finished, m_clock.wall);
        QCOMPARE(test.minutesAllowed, 10);
        // Selections are passed page by page, with -1 for unanswered. Question 1 alone is right,
        // which makes one point in the first part.
        QCOMPARE(test.selections[0], QuestionBank::correctOption(0));
        QCOMPARE(test.selections[1], -1);
        QCOMPARE(test.result.points1, 1);
        window.calls.clear();
        // Leaving is ignored for now. The same call after the answer, below, closes the window.
        run.leave();
        QVERIFY(window.calls.isEmpty());

        // The three values are success, the message for a failure, and a text such as the one read
        // for the viewer.
        store.answer({false, QStringLiteral("сервер не ответил"), {}});
        QCOMPARE(run.state(), RunState::Finished);
        // A failed record still ends the recording, so the pupil is able to leave.
        QCOMPARE(window.calls, calls({"recording 0", "warning"}));
        QCOMPARE(window.warnings, QStringList{QStringLiteral("сервер не ответил")});
        run.leave();
        QCOMPARE(window.calls.last(), QStringLiteral("close"));
    }

    // The close box while the store has not answered: the window closes once
    // it has, without opening the viewer; a record that could not be kept
    // leaves the result page and its warning instead. The store's waiting
    // note goes to the page it waits on, and is spoken.
    void closeWhileTheStoreWaits_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("after"); // the window's calls once the store has answered
        // The lists begin with an empty note, because the test takes the waiting note back before
        // it answers.
        QTest::newRow("record kept") << QStringLiteral("store") << true
                                     << calls({"result note ", "recording 0", "close"});
        QTest::newRow("record failed") << QStringLiteral("store") << false
                                       << calls({"result note ", "recording 0", "warning"});
        // There is no "viewer" here: the text that was read is dropped, since the window is about
        // to close.
        QTest::newRow("results read") << QStringLiteral("read") << true << calls({"title note ", "close"});
        // Unlike a failed record, a failed clear lets the window close after its warning.
        QTest::newRow("clear failed") << QStringLiteral("clear") << false
                                      << calls({"title note ", "warning", "close"});
    }
    void closeWhileTheStoreWaits()
    {
        QFETCH(QString, operation);
        QFETCH(bool, ok);
        QFETCH(QStringList, after);
        LateStore store;
        FakeWindow window;
        TestRun run(window, m_clock, store);
        if (operation == u"store") {
            window.textReply = QStringLiteral("Петров");
            run.begin();
            // Finishes the test and leaves the run waiting, as LateStore does not answer by
            // itself.
            run.endTest();
        } else if (operation == u"read") {
            run.showResults();
        } else {
            run.clearResults();
        }
        QCOMPARE(store.operations, QStringList{operation});
        store.note(QStringLiteral("ждём"));
        QCOMPARE(window.calls.last(),
                 operation == u"store" ? QStringLiteral("result note ждём") : QStringLiteral("title note ждём"));
        QCOMPARE(window.announcements, QStringList{QStringLiteral("ждём")});
        // mayClose() does more than refuse: the run remembers the wish. The "close" expected
        // afterwards comes from this call, for nothing else here asks to leave.
        QVERIFY(!run.mayClose());
        window.calls.clear();
        // An empty note clears the line, and the fake records it with nothing after the space.
        store.note({});
        store.answer({ok, ok ? QString() : QStringLiteral("не вышло"),
                      operation == u"read" ? QStringLiteral("текст") : QString()});
        QCOMPARE(window.calls, after);
        // With the answer in, nothing holds the window any longer, even where a failed record has
        // just kept it open.
        QVERIFY(run.mayClose());
    }

    // Each test is its own attempt, and the store learns how it ended; the
    // store's line for the result page reaches the page.
    void attemptAndResultNote()
    {
        // The store outlives the first run and collects both tests, so their attempts can be
        // compared.
        LateStore store;
        QUuid first;
        {
            FakeWindow window;
            TestRun run(window, m_clock, store);
            window.textReply = QStringLiteral("Петров, 8а");
            run.begin();
            // Ten minutes is the length when setMinutes() has not been called, so this tick
            // finishes the test by time.
            m_clock.advance(10 * 60);
            run.tick();
            QCOMPARE(store.stored.size(), 1);
            first = store.stored.first().attempt;
            QVERIFY(!first.isNull());
            QVERIFY(store.stored.first().timeRanOut);
            window.calls.clear();
            // For a stored record the third value is the line for the result page, which goes up
            // after the recording has ended.
            store.answer({true, {}, QStringLiteral("Результат передан учителю.")});
            QCOMPARE(window.calls, (QStringList{QStringLiteral("recording 0"),
                                                QStringLiteral("result note Результат передан учителю.")}));
            QCOMPARE(window.note, QStringLiteral("Результат передан учителю."));
        }
        FakeWindow window;
        TestRun run(window, m_clock, store);
        // The same name again: the attempt must differ from run to run, not from pupil to pupil.
        window.textReply = QStringLiteral("Петров, 8а");
        run.begin();
        // Ended by the pupil and not by the clock, so timeRanOut must be false.
        run.endTest();
        QCOMPARE(store.stored.size(), 2);
        QVERIFY(!store.stored.last().timeRanOut);
        QVERIFY(!store.stored.last().attempt.isNull());
        QVERIFY(store.stored.last().attempt != first);
    }

    // One title-page action at a time while the store has not answered, and
    // an answer that comes after the run has gone reaches nothing.
    void lateFileActions()
    {
        LateStore store;
        {
            FakeWindow window;
            TestRun run(window, m_clock, store);
            // The read stays open, so the two actions after it are turned away; begin() does not
            // even ask for a name.
            run.showResults();
            run.clearResults();
            window.textReply = QStringLiteral("Петров");
            run.begin();
            QCOMPARE(store.operations, QStringList{QStringLiteral("read")});
            QVERIFY(window.calls.isEmpty());
            store.answer({true, {}, QStringLiteral("текст")});
            QCOMPARE(window.calls, calls({"viewer"}));
            QCOMPARE(window.shownText, QStringLiteral("текст"));
            // With the read answered the next action is accepted. It is left unanswered as the run
            // goes out of scope.
            run.clearResults();
            QCOMPARE(store.operations.last(), QStringLiteral("clear"));
        }
        // The run and the window are gone, so there is nothing to compare: an answer passed on to
        // them would use destroyed objects.
        store.answer({false, QStringLiteral("поздно"), {}});
    }
};

QTEST_GUILESS_MAIN(TestTestRun)
#include "tst_testrun.moc"
