#include "TestRun.h"

#include "Clock.h"
#include "Countdown.h"
#include "FileProblem.h"
#include "ResultsText.h"
#include "RunTexts.h"
#include "Scoring.h"
#include "TestWindow.h"
#include "TimeAnnouncements.h"

#include <algorithm>
#include <cerrno>

TestRun::TestRun(TestWindow &window, const Clock &clock, ResultsStore &store, QString journalFolder)
    : m_window(window), m_clock(clock), m_store(store), m_journalFolder(std::move(journalFolder))
{
    m_store.setWaitingNote([alive = std::weak_ptr<bool>(m_alive), this](const QString &text) {
        if (alive.lock())
            waitingNote(text);
    });
}

TestRun::~TestRun()
{
    windowClosing();
}

void TestRun::setMinutes(int minutes)
{
    if (m_state == RunState::Title)
        m_minutes = std::clamp(minutes, Countdown::MinMinutes, Countdown::MaxMinutes);
}

void TestRun::begin()
{
    if (m_state != RunState::Title || m_fileActionWaiting)
        return;
    // A pupil who begins before the start has looked for earlier runs'
    // journals leaves them to the next start: no question over the
    // registration dialog.
    m_startDone = true;
    // The dialog stops at the limit; a longer answer is cut all the same.
    m_studentName = ResultsText::cutName(m_window.askText(RunTexts::RegistrationPrompt, RunTexts::RegistrationTitle));
    if (m_studentName.isEmpty())
        return;
    m_window.setTitleVisible(false);
    m_currentQuestion = 0;
    m_window.setPageVisible(0, true);
    m_window.setNavigationVisible(true);
    m_window.setTimeVisible(true);
    startCountdown();
    m_state = RunState::Running;

    m_entry = JournalEntry();
    m_entry.attempt = QUuid::createUuid();
    m_entry.nameTyped = m_studentName;
    m_entry.nameRecorded = ResultsText::fieldText(m_studentName);
    m_entry.beginUtcMs = m_started.toMSecsSinceEpoch();
    m_entry.minutes = m_minutes;
    m_journal = Journal::claim(m_journalFolder, m_entry.attempt);
    if (!m_journal)
        journalProblem(FileProblem::system(errno).reason());
    writeJournal();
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
        finishTest(m_clock.now());
    else
        writeJournal();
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
    writeJournal();
}

void TestRun::selectionChanged(int page, int option)
{
    if (m_state != RunState::Running || page < 0 || page >= QuestionBank::Count)
        return;
    m_entry.selections[size_t(page)] = option;
    writeJournal();
}

void TestRun::endTest()
{
    if (m_state != RunState::Running || m_askingToEnd)
        return;
    m_askingToEnd = true;
    const bool yes = m_window.askYesNo(RunTexts::EndTestQuestion, RunTexts::EndTestTitle);
    m_askingToEnd = false;
    // The countdown keeps ticking while the question is open and may have
    // finished the test meanwhile; then the answer changes nothing.
    if (!yes || m_state != RunState::Running)
        return;
    showResultPage();
    finishTest(m_clock.now());
}

void TestRun::leave()
{
    // Not while the record is on its way: it would be lost.
    if (m_state == RunState::Running || m_state == RunState::Recording)
        return;
    m_window.closeWindow();
}

ResultsStore::Done TestRun::whileAlive(std::function<void(const ResultsStore::Outcome &)> then)
{
    return [alive = std::weak_ptr<bool>(m_alive), then = std::move(then)](const ResultsStore::Outcome &outcome) {
        if (alive.lock())
            then(outcome);
    };
}

void TestRun::fileAction(void (ResultsStore::*operation)(ResultsStore::Done),
                         std::function<void(const ResultsStore::Outcome &)> then)
{
    if (m_state != RunState::Title || m_fileActionWaiting)
        return;
    m_startDone = true; // as for Begin: no question over the viewer
    m_fileActionWaiting = true;
    (m_store.*operation)(whileAlive([this, then = std::move(then)](const ResultsStore::Outcome &outcome) {
        m_fileActionWaiting = false;
        if (!outcome.ok)
            m_window.showWarning(outcome.message);
        else if (then && !m_closeWhenAnswered)
            then(outcome);
        if (m_closeWhenAnswered)
            m_window.closeWindow();
    }));
}

bool TestRun::mayClose()
{
    if (m_state != RunState::Recording && !m_fileActionWaiting)
        return true;
    m_closeWhenAnswered = true;
    return false;
}

void TestRun::waitingNote(const QString &text)
{
    if (m_state == RunState::Recording)
        m_window.setResultNote(text);
    else if (m_fileActionWaiting)
        m_window.setTitleNote(text);
    else
        return;
    if (!text.isEmpty())
        m_window.announce(text);
}

void TestRun::showResults()
{
    fileAction(&ResultsStore::read, [this](const ResultsStore::Outcome &outcome) {
        m_window.showResultsText(outcome.text);
    });
}

void TestRun::clearResults()
{
    fileAction(&ResultsStore::clear, {});
}

void TestRun::startCountdown()
{
    m_countdownStart = m_clock.elapsedMs();
    m_started = m_clock.now();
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
    const int minutesLeft = minutesLeftNow();
    // Written only when it changes, once a minute. A screen reader does not
    // speak a label without the focus; the time is announced at a few points.
    const QString caption = Countdown::caption(minutesLeft);
    if (caption != m_timeCaption) {
        m_timeCaption = caption;
        m_window.setTimeCaption(caption);
        if (TimeAnnouncements::isAnnounced(minutesLeft))
            m_window.announce(TimeAnnouncements::text(minutesLeft));
    }
    if (minutesLeft == 0)
        timeIsUp(); // the finish stops the countdown
}

// The time key: the minutes left, spoken at any moment of the test.
void TestRun::tellTimeLeft()
{
    if (m_state != RunState::Running)
        return;
    if (const int minutesLeft = minutesLeftNow(); minutesLeft > 0)
        m_window.announce(TimeAnnouncements::text(minutesLeft));
}

int TestRun::minutesLeftNow() const
{
    return Countdown::minutesLeft(Countdown::remaining(m_clock.elapsedMs() - m_countdownStart, m_minutes),
                                  m_minutes);
}

void TestRun::timeIsUp()
{
    if (m_askingToEnd)
        m_window.dismissQuestion();
    m_timeRanOut = true;
    showResultPage();
    finishTest(m_clock.now());
}

void TestRun::showResultPage()
{
    m_window.setPageVisible(m_currentQuestion, false);
    m_currentQuestion = ResultPage;
    m_window.setPageVisible(ResultPage, true);
}

void TestRun::finishTest(const QDateTime &finished)
{
    if (m_state != RunState::Running)
        return;
    stopCountdown();

    FinishedTest test;
    test.attempt = m_entry.attempt;
    test.timeRanOut = m_timeRanOut;
    test.started = m_started;
    test.minutesAllowed = m_minutes;
    // The name as the record holds it, so the page shows what is stored.
    test.name = ResultsText::fieldText(m_studentName);
    for (int page = 0; page < QuestionBank::Count; ++page)
        test.selections[page] = m_window.selectedOption(page);
    test.result = Scoring::score(test.selections);

    m_window.setTimeVisible(false);
    m_window.setResultTexts(Scoring::resultTexts(test.name, test.result));
    m_window.setNavigationVisible(false);
    m_currentQuestion = ResultPage;
    m_state = RunState::Recording;
    m_window.setRecording(true);
    test.finished = finished;

    // The journal says what is about to be written where, so that a crash
    // from here on neither loses the record nor writes it twice.
    if (m_journal) {
        const std::optional<ResultsStore::PendingRecord> pending = m_store.pending(test);
        if (pending) {
            m_entry.state = JournalEntry::State::Finished;
            m_entry.selections = test.selections;
            m_entry.record = pending->record;
            m_entry.resultsFile = pending->file;
            writeJournal();
        } else {
            dropJournal(); // a store that keeps no file takes care of its own
        }
    }
    m_store.store(test, whileAlive([this](const ResultsStore::Outcome &outcome) { recorded(outcome); }));
}

void TestRun::recorded(const ResultsStore::Outcome &outcome)
{
    m_state = RunState::Finished;
    m_window.setRecording(false);
    if (outcome.ok && m_journal) {
        m_entry.state = JournalEntry::State::Recorded;
        writeJournal();
        dropJournal();
    }
    // Where the result went (a classroom server's answer), in the page's
    // note line, and spoken.
    if (!outcome.text.isEmpty()) {
        m_window.setResultNote(outcome.text);
        m_window.announce(outcome.text);
    }
    // A record that could not be written stays in the journal: the next
    // start appends it. The result page stays as it is, so the pupil can
    // still tell the teacher.
    if (!outcome.ok) {
        m_closeWhenAnswered = false;
        m_window.showWarning(outcome.message);
    } else if (m_closeWhenAnswered) {
        m_window.closeWindow();
    }
}
