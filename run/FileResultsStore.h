#pragma once

#include "ResultsLog.h"
#include "ResultsStore.h"

// Results in the file "res.dt" of the current directory (ResultsLog); every
// operation answers at once.
class FileResultsStore final : public ResultsStore {
public:
    explicit FileResultsStore(std::chrono::milliseconds lockWait = ResultsLog::DefaultLockWait);

    std::optional<PendingRecord> pending(const FinishedTest &test) const override;
    void store(const FinishedTest &test, Done done) override;
    void read(Done done) override;
    void clear(Done done) override;

private:
    static QByteArray recordOf(const FinishedTest &test);

    ResultsLog m_log;
};
