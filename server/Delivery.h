#pragma once

#include <QString>
#include <QStringList>

class PupilSubmit;

// Hands the attempt files of an outbox to the classroom server (the delivery
// program's work, as the pupil at the finish and as the delivery job).
namespace Delivery {

enum class Result {
    Delivered, // the server has it (stored now, or before): the file is gone
    Kept,      // not now (server unreachable, not allowed, file busy): try later
    Refused,   // can never succeed (bad data): moved aside
};

// Exit codes of the delivery program.
inline constexpr int ExitDelivered = 0;
inline constexpr int ExitRefused = 65; // EX_DATAERR
inline constexpr int ExitKept = 75;    // EX_TEMPFAIL
inline constexpr int ExitUsage = 64;   // EX_USAGE

// One file. What happened is said on stderr, one line, for the system's log.
Result deliver(PupilSubmit &submit, const QString &path);

// Every attempt in `folder`, oldest first, until the server cannot be
// reached; refused ones left by a pupil's own run (".refused") are moved
// into "refused/", temporary files of crashed writers older than an hour
// removed. The worst result of all.
Result deliverFolder(PupilSubmit &submit, const QString &folder);

int exitCode(Result result);

} // namespace Delivery
