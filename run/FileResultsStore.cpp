#include "FileResultsStore.h"

#include "ResultsRecord.h"

FileResultsStore::FileResultsStore(std::chrono::milliseconds lockWait)
    : m_log(lockWait)
{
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
    const ResultsLog::Outcome written = m_log.appendRecord(recordOf(test));
    done({written.ok, written.message, {}});
}

void FileResultsStore::read(Done done)
{
    Outcome outcome;
    const ResultsLog::Outcome read = m_log.readAll(&outcome.text);
    outcome.ok = read.ok;
    outcome.message = read.message;
    done(outcome);
}

void FileResultsStore::clear(Done done)
{
    const ResultsLog::Outcome cleared = m_log.clear();
    done({cleared.ok, cleared.message, {}});
}
