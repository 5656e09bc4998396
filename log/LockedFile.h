#pragma once

#include "FileProblem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

#include <sys/types.h>

// A file, open and locked for one operation; unlocked and closed when it goes
// out of scope, or by finish(), which also reports a failed close.
class LockedFile {
public:
    // For a file that another lock already guards (F_RDLCK is 0).
    static constexpr short NoLock = -1;

    // Opens `name` without blocking and without following a link that
    // another account planted (SafeOpen), and refuses anything but a regular
    // file: a FIFO or a device could hang the window or feed it without end.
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
    // Whether the lock asked for is held: not where the file system has none.
    bool locked() const { return m_locked; }
    // This file (taken with NoLock) is kept from the others by `other`'s
    // lock, as the backup is by the results file's.
    void guardedBy(const LockedFile &other) { m_guarded = other.m_guarded; }

    // Unlocks and closes. Network file systems may report a failed write
    // only when the file is closed.
    FileProblem finish();
    // finish() after an operation that came to `problem`: that problem, else
    // a failed close.
    FileProblem finishAfter(const FileProblem &problem);

    // Appends on a line of its own whatever `body` writes with write(), some
    // `length` bytes, and flushes it to the disk. Room for them is reserved
    // first, so that a full disk or a spent quota fails before a byte is
    // written. When part was written and the rest failed, the part is taken
    // back: cut off while a lock that every copy of the program honours keeps
    // the others out and the size shows nothing else was written; else, since
    // a cut without a lock could land on another copy's record or, racing
    // another cut, grow the file with zeros, it is written over in place with
    // blanks ending in a line end, a blank line that every reader skips. A
    // record written whole whose flush failed stays where no lock guards it.
    FileProblem appendOnOwnLine(qint64 length, const std::function<FileProblem()> &body);
    // Writes all of `bytes`, going on after short writes, and notes where
    // each piece went, so that a failed record can be taken back.
    FileProblem write(QByteArrayView bytes);
    // Reads on from where the file stands until read() gives nothing more,
    // not only up to the size its status gave (another copy's record may
    // arrive meanwhile), handing each piece to `take`; at most `maxBytes`.
    FileProblem readToEnd(qint64 maxBytes, const std::function<FileProblem(QByteArrayView)> &take);

    // The bytes of the file at `name`: regular files only, under a read lock,
    // at most `maxBytes`.
    static FileProblem readWhole(const QString &name, std::chrono::milliseconds wait, qint64 maxBytes,
                                 QByteArray *bytes);

private:
    // Where a write put its bytes, found from the descriptor's own offset.
    struct Piece {
        off_t at = -1;
        qint64 size = 0;
    };

    void lock(short type, std::chrono::milliseconds wait);
    // What a failed append wrote from `before` (see appendOnOwnLine);
    // `whole`: all of it went out, only the flush failed.
    void takeBack(off_t before, bool whole);
    void blankOut();

    int m_fd = -1;
    bool m_locked = false;
    bool m_guarded = false;
    FileProblem m_problem;
    QList<Piece> m_pieces;
};
