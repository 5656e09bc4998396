#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>

// The results file "res.dt" in the current directory, resolved anew at every
// operation. Each operation opens and closes the file; nothing is cached.
//
// Several copies of the program may share one file (pupils on several
// computers working in one shared folder). Every operation takes an advisory
// lock of the whole file (fcntl), waiting for it at most `lockWait`; where the
// file system offers no locks an append or a read goes on without one. A
// record's room on the disk is reserved before it is written, so a full disk
// fails it before a byte is written; then it is written to a descriptor
// opened for appending, in as many writes as the system needs, and flushed to
// the disk before the lock is released and success reported. A record that
// could not be written whole is taken back, so no torn line is left: cut off
// under a lock that every copy honours, else written over in place with
// blanks, a blank line that readers skip (a cut without a lock could take
// another copy's record, or grow the file with zeros). A file that does not
// end in a line end, or whose end cannot be read, gets one before the next
// record, so every record stands on its own line.
//
// Only a regular file is used: a folder, a FIFO, a device or a link to one is
// refused with a warning, without waiting on it. A link at the file's place
// is followed only when it belongs to the user or to the folder's owner
// (SafeOpen): a pupil's link in a shared folder leads nowhere.
class ResultsLog {
public:
    // How long an operation waits for another copy of the program to release
    // its lock before it gives up and reports the file busy.
    static constexpr std::chrono::milliseconds DefaultLockWait{5000};
    // Reading stops here: far beyond any results file, short of running out
    // of memory on something that is not one.
    static constexpr qint64 MaxReadBytes = qint64(256) << 20;

    // Also makes a write beyond the file-size limit fail with an error
    // instead of killing the program (SIGXFSZ is ignored from then on), so a
    // cut record is taken back and the pupil is told.
    explicit ResultsLog(std::chrono::milliseconds lockWait = DefaultLockWait);

    static QString fileName();   // "res.dt"
    static QString backupName(); // "res.dt.bak", where Clear keeps the cleared records
    // The full path of `name` in the current directory, as the warnings name it.
    static QString pathOf(const QString &name);

    // What an operation came to: ok, or a Russian message for a warning box
    // that names the file's full path and the reason.
    struct Outcome {
        bool ok = true;
        QString message;
        explicit operator bool() const { return ok; }
    };

    // Appends the record of a finished test (ResultsRecord::format), creating
    // the file if needed.
    Outcome append(const QString &name, const QString &grades, const QDateTime &finished) const;
    // Appends a record's exact bytes (one line, with its line end) to the
    // results file, or to the file at `path` when one is given (a record kept
    // from an earlier run, for the file it was meant for).
    Outcome appendRecord(const QByteArray &bytes, const QString &path = {}) const;
    // The whole file as text (ResultsText::decode); a missing file reads as
    // empty text.
    Outcome readAll(QString *text) const;
    // The bytes of the file at `path`, in any folder, read as readAll() reads
    // (regular files only, under a read lock, at most MaxReadBytes), for
    // programs that read results files gathered from elsewhere.
    Outcome readFile(const QString &path, QByteArray *bytes) const;
    // Appends the file's records to backupName() in the same folder, then
    // cuts the file to length 0 (creating it if needed), all under the lock.
    // When the copy cannot be written, the file is left as it is. Refused,
    // with nothing changed, where the lock cannot keep the other computers
    // out: the folder on a mount whose locks stay on this computer
    // (MountLocks), or a file system with no locks at all.
    Outcome clear() const;

private:
    std::chrono::milliseconds m_lockWait;
};
