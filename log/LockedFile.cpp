#include "LockedFile.h"

#include "MountLocks.h"
#include "RecordRoom.h"
#include "SafeOpen.h"
#include "SystemCall.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using SystemCall::retryOnSignal;

namespace {

// What must come first so that the next line stands on its own: nothing, or
// the rest of a line end (a record cut by a crash, a hand-edited file). The
// end of a file that may be written but not read (a class's drop box) is not
// known: it gets a line end, and the blank line this may leave is skipped by
// every reader.
QByteArrayView missingLineEnd(int fd, off_t size)
{
    if (size <= 0)
        return {};
    char last = 0;
    if (retryOnSignal([&] { return ::pread(fd, &last, 1, size - 1); }) != 1)
        return "\r\n";
    if (last == '\n')
        return {};
    return last == '\r' ? QByteArrayView("\n") : QByteArrayView("\r\n");
}

} // namespace

LockedFile::LockedFile(const QString &name, int flags, short lockType, std::chrono::milliseconds wait)
{
    const QByteArray path = QFile::encodeName(name);
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        m_problem = FileProblem::notRegular(name, info.st_mode);
        return;
    }
    const SafeOpen::Result opened = SafeOpen::open(path, flags | O_NONBLOCK | O_NOCTTY);
    if (!opened) {
        if (opened.kind != SafeOpen::Result::System)
            m_problem = FileProblem::refused(SafeOpen::reason(opened));
        // Replaced by something else meanwhile.
        else if (::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            m_problem = FileProblem::notRegular(name, info.st_mode);
        else
            m_problem = FileProblem::system(opened.error);
        return;
    }
    m_fd = opened.fd;
    if (::fstat(m_fd, &info) != 0) {
        m_problem = FileProblem::system(errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        m_problem = FileProblem::notRegular(name, info.st_mode);
        return;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    if (lockType != NoLock)
        lock(lockType, wait);
}

off_t LockedFile::size() const
{
    struct stat info {};
    return ::fstat(m_fd, &info) == 0 ? info.st_size : -1;
}

FileProblem LockedFile::finish()
{
    if (m_fd < 0)
        return {};
    if (m_locked) {
        struct flock lock {};
        lock.l_type = F_UNLCK;
        lock.l_whence = SEEK_SET;
        ::fcntl(m_fd, F_SETLK, &lock);
        m_locked = false;
    }
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) == 0 || errno == EINTR)
        return {};
    return FileProblem::system(errno);
}

FileProblem LockedFile::finishAfter(const FileProblem &problem)
{
    const FileProblem closed = finish();
    return problem ? problem : closed;
}

void LockedFile::lock(short type, std::chrono::milliseconds wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    const QDeadlineTimer deadline(wait);
    // Polled rather than waited for, so that a lock that is never released
    // cannot freeze the window; the pause grows from 1 ms.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (retryOnSignal([&] { return ::fcntl(m_fd, F_SETLK, &lock); }) == 0) {
            m_locked = m_guarded = true;
            return;
        }
        if (errno != EAGAIN && errno != EACCES)
            return; // no locks here
        if (deadline.hasExpired()) {
            m_problem = FileProblem::busy();
            return;
        }
        std::this_thread::sleep_for(std::min(pause, std::chrono::milliseconds(deadline.remainingTime())));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

FileProblem LockedFile::write(QByteArrayView bytes)
{
    const int error = SystemCall::writeAll(m_fd, bytes, [&](ssize_t n) {
        // Appending, the offset stands at the end of what was just written.
        const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
        if (!m_pieces.isEmpty() && end >= 0 && m_pieces.last().at + m_pieces.last().size == end - n)
            m_pieces.last().size += n;
        else
            m_pieces.append({end < 0 ? off_t(-1) : end - n, n});
    });
    return error ? FileProblem::system(error) : FileProblem{};
}

FileProblem LockedFile::appendOnOwnLine(qint64 length, const std::function<FileProblem()> &body)
{
    const off_t before = size();
    if (before < 0)
        return FileProblem::system(errno);
    const QByteArrayView lineEnd = missingLineEnd(m_fd, before);
    const RecordRoom::Reservation room = RecordRoom::reserve(m_fd, before, lineEnd.size() + length);
    if (room.outcome == RecordRoom::Outcome::NoRoom)
        return FileProblem::system(room.error);

    m_pieces.clear();
    FileProblem problem = write(lineEnd);
    if (!problem)
        problem = body();
    if (problem) {
        takeBack(before, false);
        return problem;
    }
    if (::fdatasync(m_fd) != 0) {
        problem = FileProblem::system(errno);
        takeBack(before, true);
    }
    return problem;
}

void LockedFile::takeBack(off_t before, bool whole)
{
    qint64 written = 0;
    for (const Piece &piece : std::as_const(m_pieces))
        written += piece.size;
    if (written == 0)
        return;
    // A lock kept every copy out while it is held, so the size tells that
    // nothing came after the record, and nothing can cut the file meanwhile.
    if (m_guarded && size() == before + written && MountLocks::forFile(m_fd).shared) {
        retryOnSignal([&] { return ::ftruncate(m_fd, before); });
        return;
    }
    if (!whole)
        blankOut();
}

void LockedFile::blankOut()
{
    // Written at the pieces' places: appending would put the blanks at the end.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_APPEND);
    for (const Piece &piece : std::as_const(m_pieces)) {
        // A piece that is gone (the file was cut meanwhile) is not written
        // again: that would grow the file with zeros.
        if (piece.at < 0 || size() < piece.at + piece.size
            || ::lseek(m_fd, piece.at, SEEK_SET) != piece.at)
            continue;
        QByteArray blanks(qsizetype(piece.size), ' ');
        blanks.back() = '\n';
        SystemCall::writeAll(m_fd, blanks);
    }
    ::fdatasync(m_fd);
}

FileProblem LockedFile::readToEnd(qint64 maxBytes, const std::function<FileProblem(QByteArrayView)> &take)
{
    char buffer[65536];
    for (qint64 total = 0;;) {
        const ssize_t got = retryOnSignal([&] { return ::read(m_fd, buffer, sizeof buffer); });
        if (got < 0)
            return FileProblem::system(errno);
        if (got == 0)
            return {};
        // The file grows while it is read (something keeps writing to it).
        total += got;
        if (total > maxBytes)
            return FileProblem::tooLarge(maxBytes);
        if (const FileProblem problem = take(QByteArrayView(buffer, got)))
            return problem;
    }
}

FileProblem LockedFile::readWhole(const QString &name, std::chrono::milliseconds wait, qint64 maxBytes,
                                  QByteArray *bytes)
{
    LockedFile file(name, O_RDONLY, F_RDLCK, wait);
    if (file.problem())
        return file.problem();
    const off_t size = file.size();
    if (size > maxBytes)
        return FileProblem::tooLarge(maxBytes);
    bytes->reserve(qsizetype(size) + 1);
    return file.readToEnd(maxBytes, [&](QByteArrayView piece) {
        bytes->append(piece);
        return FileProblem{};
    });
}
