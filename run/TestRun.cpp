#include "TestRun.h"

#include "Clock.h"
#include "Countdown.h"
#include "FileProblem.h"
#include "ResultsLog.h"
#include "ResultsText.h"
#include "RunTexts.h"
#include "Scoring.h"
#include "TestWindow.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

TestRun::TestRun(TestWindow &window, const Clock &clock, ResultsStore &store, QString journalFolder)
    : m_window(window), m_clock(clock), m_store(store), m_journalFolder(std::move(journalFolder))
{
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
    // journals leaves them to the next start.
    m_startDone = true;
    m_studentName = m_window.askText(RunTexts::RegistrationPrompt,
                                     RunTexts::RegistrationTitle);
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
    const bool yes = m_window.askYesNo(RunTexts::EndTestQuestion,
                                       RunTexts::EndTestTitle);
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
    m_fileActionWaiting = true;
    (m_store.*operation)(whileAlive([this, then = std::move(then)](const ResultsStore::Outcome &outcome) {
        m_fileActionWaiting = false;
        if (!outcome.ok)
            m_window.showWarning(outcome.message);
        else if (then)
            then(outcome);
    }));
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
    const int remaining = Countdown::remaining(m_clock.elapsedMs() - m_countdownStart, m_minutes);
    const int minutesLeft = Countdown::minutesLeft(remaining, m_minutes);
    // Written only when it changes: once a minute.
    const QString caption = Countdown::caption(minutesLeft);
    if (caption != m_timeCaption) {
        m_timeCaption = caption;
        m_window.setTimeCaption(caption);
    }
    if (minutesLeft == 0)
        timeIsUp(); // the finish stops the countdown
}

void TestRun::timeIsUp()
{
    if (m_askingToEnd)
        m_window.dismissQuestion();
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
    // A record that could not be written stays in the journal: the next
    // start appends it. The result page stays as it is, so the pupil can
    // still tell the teacher.
    if (!outcome.ok)
        m_window.showWarning(outcome.message);
}

// ---- the journal ----

void TestRun::writeJournal()
{
    if (!m_journal)
        return;
    if (m_state == RunState::Running) {
        m_entry.page = m_currentQuestion;
        for (int page = 0; page < QuestionBank::Count; ++page)
            m_entry.selections[size_t(page)] = m_window.selectedOption(page);
    } else {
        m_entry.page = ResultPage;
    }
    if (m_entry.state == JournalEntry::State::Running)
        m_entry.elapsedMs = std::clamp<qint64>(m_clock.elapsedMs() - m_countdownStart, 0, m_entry.lengthMs());
    m_entry.writtenUtcMs = m_clock.now().toMSecsSinceEpoch();
    if (const int error = m_journal->write(m_entry))
        journalProblem(FileProblem::system(error).reason());
}

void TestRun::journalProblem(const QString &reason)
{
    // Told once: the test goes on, each click would tell it again.
    if (m_journalWarned)
        return;
    m_journalWarned = true;
    const QString path = m_journal ? m_journal->path()
                                   : m_journalFolder + u'/' + m_entry.attempt.toString(QUuid::WithoutBraces)
                                             + QStringLiteral(".journal");
    m_window.showWarning(RunTexts::JournalNotWritten.arg(path, reason));
}

void TestRun::dropJournal()
{
    if (m_journal)
        m_journal->remove();
    m_journal.reset();
}

void TestRun::windowClosing()
{
    if (m_state == RunState::Running && !m_sessionEnding)
        dropJournal();
    // Otherwise (a record on its way, the session ending) it stays for the
    // next start.
    m_journal.reset();
}

void TestRun::sessionEnding()
{
    m_sessionEnding = true;
}

// ---- at start: what earlier runs left ----

void TestRun::resumeInterrupted()
{
    if (m_state != RunState::Title || m_startDone || m_fileActionWaiting)
        return;
    m_startDone = true;
    const std::vector<FoundJournal> found = Journals::find(m_journalFolder);
    for (const FoundJournal &journal : found) {
        switch (journal.kind) {
        case FoundJournal::Kind::Recorded:
            if (auto claimed = Journal::claim(m_journalFolder, journal.attempt))
                claimed->remove();
            break;
        case FoundJournal::Kind::Finished:
            deliverFinished(journal);
            break;
        case FoundJournal::Kind::Unreadable: {
            QString aside;
            auto claimed = Journal::claim(m_journalFolder, journal.attempt);
            const int error = claimed ? claimed->setAside(&aside) : Journal::setAside(journal.path, &aside);
            m_window.showWarning(error == 0 ? RunTexts::JournalUnreadable.arg(journal.path, aside)
                                            : RunTexts::JournalNotKeptAside.arg(
                                                      journal.path, FileProblem::system(error).reason()));
            break;
        }
        case FoundJournal::Kind::Running:
            break;
        }
    }
    // Unfinished tests, oldest first, until one is continued: a run of the
    // program holds one test, the others wait for the next start.
    for (const FoundJournal &journal : found) {
        if (journal.kind != FoundJournal::Kind::Running || m_state != RunState::Title)
            continue;
        std::unique_ptr<Journal> claimed = Journal::claim(m_journalFolder, journal.attempt);
        if (!claimed)
            continue; // another copy of the program took it meanwhile
        const JournalEntry &entry = journal.entry;
        const qint64 elapsed = Journals::elapsedMs(entry, m_clock.now().toMSecsSinceEpoch());
        const int minutesLeft = Countdown::minutesLeft(Countdown::remaining(elapsed, entry.minutes), entry.minutes);
        const QString question = minutesLeft > 0
                ? RunTexts::ResumeQuestion.arg(entry.nameTyped,
                                               Countdown::minutesText(minutesLeft, Countdown::Case::Nominative))
                : RunTexts::ResumeTimeOver.arg(entry.nameTyped);
        if (m_window.askYesNo(question, RunTexts::ResumeTitle)) {
            resume(entry, std::move(claimed));
        } else {
            QString aside;
            if (const int error = claimed->setAside(&aside))
                m_window.showWarning(RunTexts::JournalNotKeptAside.arg(journal.path,
                                                                       FileProblem::system(error).reason()));
        }
    }
}

void TestRun::resume(const JournalEntry &entry, std::unique_ptr<Journal> journal)
{
    m_journal = std::move(journal);
    m_entry = entry;
    m_studentName = entry.nameTyped;
    m_minutes = entry.minutes;
    m_started = QDateTime::fromMSecsSinceEpoch(entry.beginUtcMs);
    const qint64 nowUtcMs = m_clock.now().toMSecsSinceEpoch();
    const qint64 elapsed = Journals::elapsedMs(entry, nowUtcMs);
    m_countdownStart = m_clock.elapsedMs() - elapsed;

    m_window.setTitleVisible(false);
    for (int page = 0; page < QuestionBank::Count; ++page)
        m_window.setSelectedOption(page, entry.selections[size_t(page)]);
    m_currentQuestion = std::clamp(entry.page, 0, ResultPage - 1);
    m_window.setPageVisible(m_currentQuestion, true);
    m_window.setNavigationVisible(true);
    m_window.setBackEnabled(m_currentQuestion > 0);
    m_window.setTimeVisible(true);
    m_window.setTimerInterval(Countdown::TickMilliseconds);
    m_state = RunState::Running;

    if (Countdown::minutesLeft(Countdown::remaining(elapsed, m_minutes), m_minutes) > 0) {
        writeJournal();
        tick(); // the label at once, at what is left
        return;
    }
    // The time ran out while the program was down: the test ends with the
    // saved answers, and its record carries the moment the time was over,
    // not the moment the computer came back.
    const qint64 ranOut = std::clamp(entry.writtenUtcMs + entry.lengthMs() - entry.elapsedMs,
                                     entry.writtenUtcMs, std::max(entry.writtenUtcMs, nowUtcMs));
    showResultPage();
    finishTest(QDateTime::fromMSecsSinceEpoch(ranOut));
}

void TestRun::deliverFinished(const FoundJournal &found)
{
    std::unique_ptr<Journal> claimed = Journal::claim(m_journalFolder, found.attempt);
    if (!claimed)
        return;
    JournalEntry entry = found.entry;
    const QString backup = QFileInfo(entry.resultsFile.path).absolutePath() + u'/' + ResultsLog::backupName();
    // Not found, or not known (a file that may be written but not read):
    // appended, so that the record is there at least once.
    if (Journals::findRecord(entry, backup) != Journals::RecordSearch::Found) {
        const ResultsLog::Outcome written = ResultsLog().appendRecord(entry.record, entry.resultsFile.path);
        if (!written.ok) {
            m_window.showWarning(written.message); // kept for the next start
            return;
        }
        entry.state = JournalEntry::State::Recorded;
        entry.writtenUtcMs = m_clock.now().toMSecsSinceEpoch();
        claimed->write(entry);
    }
    claimed->remove();
}
