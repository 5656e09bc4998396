#pragma once

#include <QString>

#include <sys/types.h>

// Why an operation on a file did not go through, and how a warning words it:
// in Russian whatever the system's language for the failures a classroom
// meets (no rights, a full disk, a quota, a read-only share...).
struct FileProblem {
    enum Kind { None, System, NotRegular, Busy, TooLarge, Refused };
    Kind kind = None;
    int error = 0;   // System: the errno value
    QString what;    // NotRegular: what stands there; Refused: the reason
    qint64 limit = 0; // TooLarge: the most that is read, in bytes

    explicit operator bool() const { return kind != None; }

    static FileProblem system(int error) { return {System, error, {}, 0}; }
    static FileProblem busy() { return {Busy, 0, {}, 0}; }
    static FileProblem tooLarge(qint64 limit) { return {TooLarge, 0, {}, limit}; }
    // Something other than a regular file (of `mode`) stands at `name`.
    static FileProblem notRegular(const QString &name, mode_t mode);
    // The file was not opened for a reason of the program's own (a link that
    // someone else planted, a file swapped while it was opened).
    static FileProblem refused(const QString &reason) { return {Refused, 0, reason, 0}; }

    // The reason, as a warning gives it after the file's path.
    QString reason() const;

    // The reason for a failed system call: the known ones in Russian, any
    // other as the system words it.
    static QString systemReason(int error);
};
