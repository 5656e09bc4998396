#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>

// One finished test as the pupil's program hands it to the server, and as
// the server keeps it.
namespace ServerAttempt {

inline constexpr int Questions = 15;

// The selected option of each question: 0 for none, 1 to 4 for the option's
// place on the screen, top to bottom (on-screen index + 1).
using Answers = std::array<int, Questions>;

// From the program's selections: the on-screen index 0..3, or -1 for none.
inline Answers answersFromSelections(const std::array<int, Questions> &selections)
{
    Answers answers{};
    for (int i = 0; i < Questions; ++i)
        answers[i] = selections[i] < 0 ? 0 : selections[i] + 1;
    return answers;
}

struct Attempt {
    QUuid id;             // made by the pupil's program once per finished test
    QString name;         // the name without the class, as the record holds it
    QString className;    // "7Б"; empty when the pupil gave none
    QString computer;     // this computer's host name
    QDateTime startedAt;  // by this computer's clock
    QDateTime finishedAt;
    int minutesAllowed = 10;
    bool timeRanOut = false;
    Answers answers{};
};

// What the server computed and did with a submitted attempt.
struct Reply {
    enum class Outcome {
        Stored,   // a new attempt, now stored
        Repeated, // this attempt was stored before: the first time's grades
        Conflict, // another attempt has this id: kept aside for the teacher
    };
    Outcome outcome = Outcome::Stored;
    int points1 = 0;
    int grade1 = 2;
    int points2 = 0;
    int grade2 = 2;
    int finalGrade = 2;
};

// An attempt as the teacher reads it.
struct Stored {
    Attempt attempt;
    Reply grades;           // outcome unused
    QDateTime receivedAt;   // by the server's clock
    QString clientAddress;  // where it came from; empty over the local socket
    int conflicts = 0;      // other content later sent under the same id
    QDateTime archivedAt;   // invalid unless archived
    QString archivedBy;
};

} // namespace ServerAttempt
