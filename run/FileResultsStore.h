#pragma once

#include "ResultsLog.h"
#include "ResultsStore.h"

#include <QObject>
#include <QThreadPool>

// Results in the file "res.dt" of the current directory (ResultsLog). Each
// operation runs on a worker thread, one after another, and answers later
// from the event loop: while another program holds the file's lock (up to
// `lockWait`) the window goes on painting. An operation that has not
// answered after `noteAfter` says so through the waiting note. (The file's
// locks belong to the process: nothing else in it may open "res.dt" while an
// operation runs, or closing that would release the lock.)
class FileResultsStore final : public ResultsStore {
public:
    static constexpr std::chrono::milliseconds DefaultNoteAfter{300};

    explicit FileResultsStore(std::chrono::milliseconds lockWait = ResultsLog::DefaultLockWait,
                              std::chrono::milliseconds noteAfter = DefaultNoteAfter);
    // Waits for an operation under way, so that a record is never dropped;
    // an answer that has not been given by then goes nowhere.
    ~FileResultsStore() override;

    std::optional<PendingRecord> pending(const FinishedTest &test) const override;
    void store(const FinishedTest &test, Done done) override;
    void read(Done done) override;
    void clear(Done done) override;

    // Waits for the operations under way and gives their answers now.
    void waitForAnswers();

private:
    static QByteArray recordOf(const FinishedTest &test);
    // Runs `work` on the worker; its outcome reaches `done` on this thread.
    void later(std::function<Outcome()> work, Done done);
    void answer(const Outcome &outcome, const Done &done);

    ResultsLog m_log;
    std::chrono::milliseconds m_noteAfter;
    quint64 m_begun = 0;    // operations handed to the worker
    quint64 m_answered = 0; // of them, answered (they answer in order)
    bool m_noted = false;   // the waiting note is showing
    QObject m_answers;      // the answers' receiver: pending ones go with it
    QThreadPool m_worker;   // destroyed first, once its work is done
};
