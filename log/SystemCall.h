#pragma once

#include <QByteArrayView>

#include <cerrno>

#include <unistd.h>

// The two habits of every system call on a file here: a call that a signal
// interrupted is made again, and a write goes on after a short write.
namespace SystemCall {

template <typename Call>
auto retryOnSignal(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Writes all of `bytes`: 0, else the errno of the failed write (EIO for a
// write that wrote nothing). `written` counts what went out.
inline int writeAll(int fd, QByteArrayView bytes, qint64 &written)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = retryOnSignal([&] { return ::write(fd, p, size_t(left)); });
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

inline int writeAll(int fd, QByteArrayView bytes)
{
    qint64 written = 0;
    return writeAll(fd, bytes, written);
}

} // namespace SystemCall
