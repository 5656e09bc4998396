#include "FileResultsStore.h"

#include "ResultsRecord.h"

FileResultsStore::FileResultsStore(std::chrono::milliseconds lockWait)
    : m_log(lockWait)
{
}

void FileResultsStore::store(const FinishedTest &test, Done done)
{
    const ResultsLog::Outcome written = m_log.append(
            test.name, ResultsRecord::gradesText(test.result.grade1, test.result.grade2), test.finished);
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
