#pragma once

#include "Journal.h"
#include "Scoring.h"
#include "TestResult.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// A finished test, as it is handed to where results go. It may grow with
// what a store needs; a store takes what it keeps.
struct FinishedTest {
    QUuid attempt;         // the attempt's id, as its journal is named
    QDateTime started;     // wall clock at Begin
    QDateTime finished;    // wall clock at the finish: the record's date and time
    int minutesAllowed = 0;
    QString name;          // as the record holds it (ResultsText::fieldText)
    TestResult result;
    Scoring::Selections selections{}; // on-screen index per question page, -1 for none
    bool timeRanOut = false; // finished by the countdown
};

// Where the results of finished tests go: the results file, or later a
// classroom's server, whose answer can take seconds. Every operation reports
// its outcome once, through `done`, on the user-interface thread: at once
// (from inside the call) or later from the event loop.
class ResultsStore {
public:
    // What an operation came to: ok, or a Russian message for a warning
    // box. Reading gives the whole text to show; storing may give one line
    // for the result page (whether the result reached the teacher).
    struct Outcome {
        bool ok = true;
        QString message;
        QString text;
    };
    using Done = std::function<void(const Outcome &)>;

    // A record on its way to a file: its exact bytes, and the file as it was
    // just before they are appended. The test's journal keeps both, so that
    // after a crash the next start can look for those bytes and append them
    // only if they are not there.
    struct PendingRecord {
        QByteArray record;
        ResultsFileMark file;
    };

    virtual ~ResultsStore() = default;

    // What store() will write for `test`, taken just before it is called.
    // Nothing for a store that keeps no file of its own.
    virtual std::optional<PendingRecord> pending(const FinishedTest &test) const
    {
        Q_UNUSED(test);
        return std::nullopt;
    }

    // Keeps the record of a finished test.
    virtual void store(const FinishedTest &test, Done done) = 0;
    // The results so far as text for the viewer ("Результаты").
    virtual void read(Done done) = 0;
    // Empties the results (the teacher's double-click on the title picture).
    virtual void clear(Done done) = 0;

    // A store whose operation is slow to answer (another program holds the
    // results file) tells `note` a short line for the page that says what it
    // waits for, and empty text once it has answered. On the user-interface
    // thread, before the operation's `done`.
    using Note = std::function<void(const QString &text)>;
    void setWaitingNote(Note note) { m_waitingNote = std::move(note); }

protected:
    void tellWaiting(const QString &text) const
    {
        if (m_waitingNote)
            m_waitingNote(text);
    }

private:
    Note m_waitingNote;
};
