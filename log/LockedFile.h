#pragma once

#include "FileProblem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cerrno>
#include <chrono>
#include <functional>

#include <sys/types.h>

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto retryOnSignal(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// A file, open and locked for one operation; unlocked and closed when it goes
// out of scope, or by finish(), which also reports a failed close.
class LockedFile {
public:
    // For a file that another lock already guards (F_RDLCK is 0).
    static constexpr short NoLock = -1;

    // Opens `name` without blocking and refuses anything but a regular file:
    // a FIFO or a device could hang the window or feed it without end.
    // Then waits at most `wait` for an advisory lock of the whole file
    // (`lockType` F_RDLCK, F_WRLCK or NoLock). Where the file system offers
    // no locks the operation goes on without one: a record is worth more
    // than the lock.
    LockedFile(const QString &name, int flags, short lockType, std::chrono::milliseconds wait);
    ~LockedFile() { finish(); }

    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    const FileProblem &problem() const { return m_problem; }
    int fd() const { return m_fd; }
    off_t size() const; // -1 when it cannot be told

    // Unlocks and closes. Network file systems may report a failed write
    // only when the file is closed.
    FileProblem finish();
    // finish() after an operation that came to `problem`: that problem, else
    // a failed close.
    FileProblem finishAfter(const FileProblem &problem);

    // Appends on a line of its own whatever `body` writes (with writeAll()),
    // and flushes it to the disk. On failure takes back what was written,
    // unless the file's size shows that something else was written after it
    // (no lock kept the others out); then the next record's line end keeps
    // it whole.
    FileProblem appendOnOwnLine(const std::function<int(qint64 &written)> &body);
    // Writes all of `bytes`, going on after short writes; counts what was
    // written. 0, or the errno value.
    int writeAll(QByteArrayView bytes, qint64 &written);

    // The bytes of the file at `name`: regular files only, under a read lock,
    // at most `maxBytes`.
    static FileProblem readWhole(const QString &name, std::chrono::milliseconds wait, qint64 maxBytes,
                                 QByteArray *bytes);

private:
    void lock(short type, std::chrono::milliseconds wait);

    int m_fd = -1;
    bool m_locked = false;
    FileProblem m_problem;
};
