#pragma once

#include <QByteArrayView>

#include <cerrno>
#include <concepts>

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
// write that wrote nothing). `wrote(n)` is told of each write that went out,
// with the count of its bytes.
template <typename Wrote>
    requires std::invocable<Wrote, ssize_t>
int writeAll(int fd, QByteArrayView bytes, Wrote wrote)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = retryOnSignal([&] { return ::write(fd, p, size_t(left)); });
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        wrote(n);
        p += n;
        left -= n;
    }
    return 0;
}

// The same; `written` counts what went out.
inline int writeAll(int fd, QByteArrayView bytes, qint64 &written)
{
    return writeAll(fd, bytes, [&](ssize_t n) { written += n; });
}

inline int writeAll(int fd, QByteArrayView bytes)
{
    qint64 written = 0;
    return writeAll(fd, bytes, written);
}

} // namespace SystemCall
