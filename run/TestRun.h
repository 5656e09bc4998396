#pragma once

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
class TestRun {
public:
    static constexpr int ResultPage = QuestionBank::Count; // after the question pages

    TestRun(TestWindow &window, const Clock &clock, ResultsStore &store);

    // The main window's events.
    void begin();   // CmdBegin_Click
    void next();    // CmdNext_Click
    void back();    // CmdBack_Click
    void endTest(); // CmdEndTest_Click
    void tick();    // Timer1_Timer
    void leave();   // CmdClose_Click, CmdClose1_Click
    // The title page's two file actions, on the title page only; each warns
    // when it cannot be done.
    void showResults();  // CmdResult_Click: the results so far, in the viewer
    void clearResults(); // Image1_DblClick, the teacher's gesture: no question asked
    void tellTimeLeft(); // the time key (F2): the time left, spoken

    RunState state() const { return m_state; }
    const QString &studentName() const { return m_studentName; }
    int currentQuestion() const { return m_currentQuestion; }

private:
    void startCountdown();
    void stopCountdown();
    quint8 minutesLeftNow() const;
    void timeIsUp();
    void showResultPage();
    void finishTest();
    void recorded(const ResultsStore::Outcome &outcome);
    // A file action of the title page, unless one is still waiting for the store.
    void fileAction(void (ResultsStore::*operation)(ResultsStore::Done),
                    std::function<void(const ResultsStore::Outcome &)> then);
    // `then`, called only while this run exists: a store may answer late.
    ResultsStore::Done whileAlive(std::function<void(const ResultsStore::Outcome &)> then);

    TestWindow &m_window;
    const Clock &m_clock;
    ResultsStore &m_store;
    const std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    RunState m_state = RunState::Title;
    QString m_studentName;
    int m_currentQuestion = 0;
    qint64 m_countdownStart = 0;    // Clock::elapsedMs() at Begin
    QDateTime m_started;            // Clock::now() at Begin
    QUuid m_attempt;                // made at Begin
    bool m_timeRanOut = false;      // the countdown finished the test
    QString m_timeCaption;          // last caption written to LblTime
    bool m_askingToEnd = false;     // the End test question is open
    bool m_fileActionWaiting = false; // a title-page action waits for the store
};
