#include "LockedFile.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What must come first so that the next line stands on its own: nothing, or
// the rest of a line end (a record cut by a crash, a hand-edited file). A
// file that cannot be read is taken as ending well.
QByteArrayView missingLineEnd(int fd, off_t size)
{
    char last = '\n';
    if (size <= 0 || ::pread(fd, &last, 1, size - 1) != 1 || last == '\n')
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
    m_fd = retryOnSignal([&] {
        return ::open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    });
    if (m_fd < 0) {
        const int error = errno;
        // Replaced by something else meanwhile.
        if (::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            m_problem = FileProblem::notRegular(name, info.st_mode);
        else
            m_problem = FileProblem::system(error);
        return;
    }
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
            m_locked = true;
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

int LockedFile::writeAll(QByteArrayView bytes, qint64 &written)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = retryOnSignal([&] { return ::write(m_fd, p, size_t(left)); });
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
        written += n;
    }
    return 0;
}

FileProblem LockedFile::appendOnOwnLine(const std::function<int(qint64 &written)> &body)
{
    const off_t before = size();
    if (before < 0)
        return FileProblem::system(errno);
    qint64 written = 0;
    int error = writeAll(missingLineEnd(m_fd, before), written);
    if (error == 0)
        error = body(written);
    if (error == 0 && ::fdatasync(m_fd) != 0)
        error = errno;
    if (error == 0)
        return {};
    if (size() == before + written)
        retryOnSignal([&] { return ::ftruncate(m_fd, before); });
    return FileProblem::system(error);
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
    char buffer[65536];
    for (;;) {
        const ssize_t got = retryOnSignal([&] { return ::read(file.fd(), buffer, sizeof buffer); });
        if (got < 0)
            return FileProblem::system(errno);
        if (got == 0)
            break;
        // The file grows while it is read (something keeps writing to it).
        if (bytes->size() + got > maxBytes)
            return FileProblem::tooLarge(maxBytes);
        bytes->append(buffer, qsizetype(got));
    }
    return {};
}
