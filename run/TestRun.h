#pragma once

#include "RunTypes.h"
#include "Scoring.h"

#include <optional>

class Clock;
class ResultsLog;
class TestWindow;

// The one test a run of the program allows: registration, navigation, the
// countdown and the finish sequence. Plain logic; it talks to the main window
// only through TestWindow.
class TestRun {
public:
    static constexpr int ResultPage = 15;

    TestRun(TestWindow &window, const Clock &clock, const ResultsLog &log);

    // The main window's events.
    void begin();   // CmdBegin_Click
    void next();    // CmdNext_Click
    void back();    // CmdBack_Click
    void endTest(); // CmdEndTest_Click
    void tick();    // Timer1_Timer
    void leave();   // CmdClose_Click, CmdClose1_Click

    RunState state() const { return m_state; }
    const QString &studentName() const { return m_studentName; }
    int currentQuestion() const { return m_currentQuestion; }
    int deadline() const { return m_deadline; }
    quint8 minutesLeft() const { return m_minutesLeft; }
    const std::optional<TestResult> &result() const { return m_result; }

private:
    void startCountdown();
    void stopCountdown();
    void timeIsUp();
    void showResultPage();
    void finishTest();

    TestWindow &m_window;
    const Clock &m_clock;
    const ResultsLog &m_log;

    RunState m_state = RunState::Title;
    QString m_studentName;
    int m_currentQuestion = 0;
    int m_deadline = 0;
    quint8 m_minutesLeft = 0;
    QString m_timeCaption;          // last caption written to LblTime
    bool m_askingToEnd = false;     // the End test question is open
    std::optional<TestResult> m_result;
};
