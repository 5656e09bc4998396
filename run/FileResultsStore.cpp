/*
 * Queues storing, reading and clearing on a single worker thread and hands the outcomes back
 * through the event loop. The worker does the file work; the counters and the waiting note are
 * touched outside it, in later(), its timer and answer(), so they need no lock as long as callers
 * stay on the store's own thread.
 */
#include "FileResultsStore.h"

#include "ResultsRecord.h"
#include "RunTexts.h"

#include <QCoreApplication>
#include <QTimer>

FileResultsStore::FileResultsStore(std::chrono::milliseconds lockWait, std::chrono::milliseconds noteAfter)
    : m_log(lockWait), m_noteAfter(noteAfter)
{
    // One at a time, in the order asked: a record, then a clear, never both at once.
    m_worker.setMaxThreadCount(1);
}

FileResultsStore::~FileResultsStore()
{
    // The worker's tasks use m_log and m_answers, so they must end before the members go.
    m_worker.waitForDone();
}

void FileResultsStore::later(std::function<Outcome()> work, Done done)
{
    const quint64 operation = ++m_begun;
    QTimer::singleShot(m_noteAfter, &m_answers, [this, operation] {
        // Answers come in order, so a count below this operation's number means it is still out:
        // number 3 is waiting while 2 are answered.
        if (m_answered < operation && !m_noted) {
            m_noted = true;
            tellWaiting(RunTexts::FileBusyNote);
        }
    });
    m_worker.start([this, work = std::move(work), done = std::move(done)] {
        const Outcome outcome = work();
        QMetaObject::invokeMethod(&m_answers, [this, outcome, done] { answer(outcome, done); },
                                  Qt::QueuedConnection);
    });
}

void FileResultsStore::answer(const Outcome &outcome, const Done &done)
{
    ++m_answered;
    // The note goes when nothing is outstanding, not at the first answer, and before done(), which
    // may begin another operation.
    if (m_noted && m_answered == m_begun) {
        m_noted = false;
        tellWaiting({});
    }
    done(outcome);
}

void FileResultsStore::waitForAnswers()
{
    m_worker.waitForDone();
    // A task posts its answer before it ends, so after the wait the answers are queued and can be
    // delivered here.
    QCoreApplication::sendPostedEvents(&m_answers, QEvent::MetaCall);
}

QByteArray FileResultsStore::recordOf(const FinishedTest &test)
{
    return ResultsRecord::format(test.finished, test.name,
                                 ResultsRecord::gradesText(test.result.grade1, test.result.grade2));
}

std::optional<ResultsStore::PendingRecord> FileResultsStore::pending(const FinishedTest &test) const
{
    PendingRecord pending{recordOf(test), {}};
    // A file that cannot be looked at is looked for anew from its start.
    ResultsFileMark::of(ResultsLog::pathOf(ResultsLog::fileName()), &pending.file);
    return pending;
}

void FileResultsStore::store(const FinishedTest &test, Done done)
{
    // The same bytes as pending() gave: the journal looks for exactly these.
    later([this, bytes = recordOf(test)] {
        const ResultsLog::Outcome written = m_log.appendRecord(bytes);
        return Outcome{written.ok, written.message, {}};
    }, std::move(done));
}

void FileResultsStore::read(Done done)
{
    later([this] {
        Outcome outcome;
        const ResultsLog::Outcome read = m_log.readAll(&outcome.text);
        outcome.ok = read.ok;
        outcome.message = read.message;
        return outcome;
    }, std::move(done));
}

void FileResultsStore::clear(Done done)
{
    later([this] {
        const ResultsLog::Outcome cleared = m_log.clear();
        return Outcome{cleared.ok, cleared.message, {}};
    }, std::move(done));
}
