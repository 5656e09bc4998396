#pragma once

#include "QuestionBank.h"

#include <QString>
#include <QtGlobal>

class Clock;
class ResultsLog;
class TestWindow;

enum class RunState { Title, Running, Finished };

// The one test a run of the program allows: registration, navigation, the
// countdown and the finish sequence. Plain logic; it talks to the main window
// only through TestWindow.
class TestRun {
public:
    static constexpr int ResultPage = QuestionBank::Count; // after the question pages

    TestRun(TestWindow &window, const Clock &clock, const ResultsLog &log);

    // The main window's events.
    void begin();   // CmdBegin_Click
    void next();    // CmdNext_Click
    void back();    // CmdBack_Click
    void endTest(); // CmdEndTest_Click
    void tick();    // Timer1_Timer
    void leave();   // CmdClose_Click, CmdClose1_Click
    void tellTimeLeft(); // the time key (F2): the time left, spoken
    // Image1_DblClick, the teacher's gesture: clears the results file, on the
    // title page only, and warns when it cannot.
    void clearResults();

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

    TestWindow &m_window;
    const Clock &m_clock;
    const ResultsLog &m_log;

    RunState m_state = RunState::Title;
    QString m_studentName;
    int m_currentQuestion = 0;
    qint64 m_countdownStart = 0;    // Clock::elapsedMs() at Begin
    QString m_timeCaption;          // last caption written to LblTime
    bool m_askingToEnd = false;     // the End test question is open
};
