#pragma once

#include "Countdown.h"
#include "Journal.h"
#include "QuestionBank.h"
#include "ResultsStore.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>

class Clock;
class TestWindow;

// Recording: the result page is shown and the store has not answered yet.
enum class RunState { Title, Running, Recording, Finished };

// The one test a run of the program allows: registration, navigation, the
// countdown and the finish sequence. Plain logic; it talks to the main window
// only through TestWindow.
//
// While a test runs it keeps a journal of it (Journal) in `journalFolder`, so
// that a crash or a power cut does not lose it: the next start offers to
// continue it (resumeInterrupted). A pupil who closes the window ends the test
// without a record, as always, and its journal goes with it.
class TestRun {
public:
    static constexpr int ResultPage = QuestionBank::Count; // after the question pages

    TestRun(TestWindow &window, const Clock &clock, ResultsStore &store,
            QString journalFolder = Journal::defaultFolder());
    // A test still running when the run ends (the window closed) is dropped
    // with its journal, unless the session is ending (sessionEnding()).
    ~TestRun();
    TestRun(const TestRun &) = delete;
    TestRun &operator=(const TestRun &) = delete;

    // The minutes a test is allowed (Countdown::MinMinutes..MaxMinutes),
    // set before the window shows.
    void setMinutes(int minutes);
    int minutes() const { return m_minutes; }

    // The main window's events.
    void begin();   // CmdBegin_Click
    void next();    // CmdNext_Click
    void back();    // CmdBack_Click
    void endTest(); // CmdEndTest_Click
    void tick();    // Timer1_Timer
    void leave();   // CmdClose_Click, CmdClose1_Click
    // The pupil chose `option` (on-screen index, -1 none) on question page `page`.
    void selectionChanged(int page, int option);
    // The window is being closed: a running test ends without a record, and
    // its journal is dropped.
    void windowClosing();
    // The session manager ends the session (a logout, a shutdown): the
    // journal of a running test stays, as after a crash, whatever follows.
    void sessionEnding();
    // At start, once the title page is on the screen: the journals that
    // earlier runs left. Records that did not reach the results file are
    // appended, journals done with removed, unreadable ones set aside with a
    // warning; an unfinished test is offered to be continued.
    void resumeInterrupted();
    // The title page's two file actions, on the title page only; each warns
    // when it cannot be done.
    void showResults();  // CmdResult_Click: the results so far, in the viewer
    void clearResults(); // Image1_DblClick, the teacher's gesture: no question asked
    void tellTimeLeft(); // the time key (F2): the time left, spoken
    // The window's close box: false while the record or a file action is on
    // its way; the window is then closed once it has arrived (unless the
    // record could not be kept: then the result page stays with the warning).
    bool mayClose();

    RunState state() const { return m_state; }
    const QString &studentName() const { return m_studentName; }
    int currentQuestion() const { return m_currentQuestion; }

private:
    void startCountdown();
    void stopCountdown();
    int minutesLeftNow() const;
    void timeIsUp();
    void showResultPage();
    void finishTest(const QDateTime &finished);
    // Continues a test an earlier run left, on its page with its answers.
    void resume(const JournalEntry &entry, std::unique_ptr<Journal> journal);
    // A finished test's journal from an earlier run: its record appended
    // unless it is in the results file already.
    void deliverFinished(const FoundJournal &found);
    // The journal brought up to date with the window and written.
    void writeJournal();
    void dropJournal();
    void journalProblem(const QString &text);
    void recorded(const ResultsStore::Outcome &outcome);
    void waitingNote(const QString &text);
    // A file action of the title page, unless one is still waiting for the store.
    void fileAction(void (ResultsStore::*operation)(ResultsStore::Done),
                    std::function<void(const ResultsStore::Outcome &)> then);
    // `then`, called only while this run exists: a store may answer late.
    ResultsStore::Done whileAlive(std::function<void(const ResultsStore::Outcome &)> then);

    TestWindow &m_window;
    const Clock &m_clock;
    ResultsStore &m_store;
    const QString m_journalFolder;
    const std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    RunState m_state = RunState::Title;
    QString m_studentName;
    int m_currentQuestion = 0;
    qint64 m_countdownStart = 0;    // Clock::elapsedMs() at Begin
    QDateTime m_started;            // Clock::now() at Begin
    bool m_timeRanOut = false;      // the countdown finished the test
    QString m_timeCaption;          // last caption written to LblTime
    bool m_askingToEnd = false;     // the End test question is open
    bool m_fileActionWaiting = false; // a title-page action waits for the store
    int m_minutes = Countdown::Minutes;

    std::unique_ptr<Journal> m_journal; // while the test has one
    JournalEntry m_entry;               // what it holds
    bool m_journalWarned = false;       // a failed write is told once
    bool m_sessionEnding = false;
    bool m_startDone = false; // earlier runs' journals seen to, or Begin pressed first
    bool m_closeWhenAnswered = false; // the close box was pressed meanwhile
};
