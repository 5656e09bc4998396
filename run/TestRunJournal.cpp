// The test run's journal: kept while a test runs, and read at the next start.
#include "TestRun.h"

#include "Clock.h"
#include "Countdown.h"
#include "FileProblem.h"
#include "ResultsLog.h"
#include "RunTexts.h"
#include "TestWindow.h"

#include <QFileInfo>

#include <algorithm>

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
