#pragma once

#include "Scoring.h"
#include "TestResult.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>

// A finished test, as it is handed to where results go. It may grow with
// what a store needs; a store takes what it keeps.
struct FinishedTest {
    QUuid attempt;         // the attempt's id, made at Begin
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

    virtual ~ResultsStore() = default;

    // Keeps the record of a finished test.
    virtual void store(const FinishedTest &test, Done done) = 0;
    // The results so far as text for the viewer ("Результаты").
    virtual void read(Done done) = 0;
    // Empties the results (the teacher's double-click on the title picture).
    virtual void clear(Done done) = 0;
};
