#include "TestRun.h"

#include "Clock.h"
#include "Countdown.h"
#include "ResultsLog.h"
#include "RunTexts.h"
#include "Scoring.h"
#include "TestWindow.h"
#include "TimeAnnouncements.h"

TestRun::TestRun(TestWindow &window, const Clock &clock, const ResultsLog &log)
    : m_window(window), m_clock(clock), m_log(log)
{
}

void TestRun::begin()
{
    if (m_state != RunState::Title)
        return;
    m_studentName = m_window.askText(RunTexts::RegistrationPrompt.toString(),
                                     RunTexts::RegistrationTitle.toString());
    if (m_studentName.isEmpty())
        return;
    m_window.setTitleVisible(false);
    m_currentQuestion = 0;
    m_window.setPageVisible(0, true);
    m_window.setNavigationVisible(true);
    m_window.setTimeVisible(true);
    startCountdown();
    m_state = RunState::Running;
}

void TestRun::next()
{
    if (m_state != RunState::Running)
        return;
    m_window.setBackEnabled(true);
    m_window.setPageVisible(m_currentQuestion, false);
    ++m_currentQuestion;
    m_window.setPageVisible(m_currentQuestion, true);
    if (m_currentQuestion == ResultPage)
        finishTest();
}

void TestRun::back()
{
    if (m_state != RunState::Running || m_currentQuestion == 0)
        return;
    m_window.setPageVisible(m_currentQuestion, false);
    --m_currentQuestion;
    m_window.setPageVisible(m_currentQuestion, true);
    if (m_currentQuestion == 0)
        m_window.setBackEnabled(false);
}

void TestRun::endTest()
{
    if (m_state != RunState::Running || m_askingToEnd)
        return;
    m_askingToEnd = true;
    const bool yes = m_window.askYesNo(RunTexts::EndTestQuestion.toString(),
                                       RunTexts::EndTestTitle.toString());
    m_askingToEnd = false;
    // The countdown keeps ticking while the question is open and may have
    // finished the test meanwhile; then the answer changes nothing.
    if (!yes || m_state != RunState::Running)
        return;
    showResultPage();
    finishTest();
}

void TestRun::leave()
{
    if (m_state == RunState::Running)
        return;
    m_window.closeWindow();
}

void TestRun::clearResults()
{
    if (m_state != RunState::Title)
        return;
    if (const ResultsLog::Outcome cleared = m_log.clear(); !cleared)
        m_window.showWarning(cleared.message);
}

void TestRun::startCountdown()
{
    m_countdownStart = m_clock.elapsedMs();
    m_window.setTimerInterval(Countdown::TickMilliseconds);
}

void TestRun::stopCountdown()
{
    m_window.setTimerInterval(0);
}

void TestRun::tick()
{
    if (m_state != RunState::Running)
        return;
    const quint8 minutesLeft = minutesLeftNow();
    // Written only when it changes, once a minute. A screen reader does not
    // speak a label without the focus; the time is announced at a few points.
    const QString caption = Countdown::caption(minutesLeft);
    if (caption != m_timeCaption) {
        m_timeCaption = caption;
        m_window.setTimeCaption(caption);
        if (TimeAnnouncements::isAnnounced(minutesLeft))
            m_window.announce(TimeAnnouncements::text(minutesLeft));
    }
    if (minutesLeft == 0) {
        stopCountdown();
        timeIsUp();
    }
}

// The time key: the minutes left, spoken at any moment of the test.
void TestRun::tellTimeLeft()
{
    if (m_state != RunState::Running)
        return;
    if (const quint8 minutesLeft = minutesLeftNow(); minutesLeft > 0)
        m_window.announce(TimeAnnouncements::text(minutesLeft));
}

quint8 TestRun::minutesLeftNow() const
{
    return Countdown::minutesLeft(Countdown::remaining(m_clock.elapsedMs() - m_countdownStart));
}

void TestRun::timeIsUp()
{
    if (m_askingToEnd)
        m_window.dismissQuestion();
    showResultPage();
    finishTest();
}

void TestRun::showResultPage()
{
    m_window.setPageVisible(m_currentQuestion, false);
    m_currentQuestion = ResultPage;
    m_window.setPageVisible(ResultPage, true);
}

void TestRun::finishTest()
{
    if (m_state != RunState::Running)
        return;
    stopCountdown();

    Scoring::Selections selections;
    for (int page = 0; page < QuestionBank::Count; ++page)
        selections[page] = m_window.selectedOption(page);
    const TestResult result = Scoring::score(selections);

    m_window.setTimeVisible(false);
    // The name as the record will hold it, so the page shows what is stored.
    m_window.setResultTexts(Scoring::resultTexts(ResultsLog::fieldText(m_studentName), result));
    m_window.setNavigationVisible(false);
    const ResultsLog::Outcome written =
            m_log.append(m_studentName, Scoring::gradesText(result), m_clock.now());
    m_currentQuestion = ResultPage;
    m_state = RunState::Finished;

    // The result page stays as it is, so the pupil can still tell the teacher.
    if (!written)
        m_window.showWarning(written.message);
}
