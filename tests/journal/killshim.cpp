// Loaded with LD_PRELOAD, it kills its process with SIGKILL at a named call
// on a named path, as a crash or a power cut would stop the program there,
// with nothing in the program that knows of it:
//   INFOTEST_KILL_AT="call:pattern"   e.g. "rename:*/infotest/*.journal",
//                                      "write:res.dt"
//   INFOTEST_KILL_SKIP=n              let the first n such calls through
// The process dies before the call is made. `pattern` is matched with
// fnmatch() against the whole path when it holds a '/', else against the
// file's name. The path is that of the call's argument (both of rename's),
// or for a call on a descriptor the file it is open on. Calls: open, openat,
// creat, write, pwrite, fsync, fdatasync, ftruncate, close, rename,
// renameat, renameat2, unlink, unlinkat.
// The checked wrappers of the C library define open() inline; this file
// stands in for the functions themselves.
#undef _FORTIFY_SOURCE
#include "OpenMode.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct Target {
    std::string call;
    std::string pattern;
    long skip = 0;
    bool set = false;
};

const Target &target()
{
    static const Target t = [] {
        Target result;
        const char *at = std::getenv("INFOTEST_KILL_AT");
        const char *colon = at ? std::strchr(at, ':') : nullptr;
        if (!colon)
            return result;
        result.call.assign(at, size_t(colon - at));
        result.pattern = colon + 1;
        if (const char *skip = std::getenv("INFOTEST_KILL_SKIP"))
            result.skip = std::strtol(skip, nullptr, 10);
        result.set = true;
        return result;
    }();
    return t;
}

std::atomic<long> hits{0};

bool matches(const std::string &pattern, const std::string &path)
{
    if (pattern.find('/') != std::string::npos)
        return fnmatch(pattern.c_str(), path.c_str(), 0) == 0;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

std::string absolute(int dirFd, const char *path)
{
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    char base[4096];
    if (dirFd == AT_FDCWD) {
        if (!::getcwd(base, sizeof base))
            return path;
    } else {
        const std::string link = "/proc/self/fd/" + std::to_string(dirFd);
        const ssize_t n = ::readlink(link.c_str(), base, sizeof base - 1);
        if (n < 0)
            return path;
        base[n] = '\0';
    }
    return std::string(base) + '/' + path;
}

std::string pathOf(int fd)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
        return {};
    return std::string(buffer, size_t(n));
}

// Dies here when this call on one of these paths is the one named.
void check(const char *call, const std::string &path, const std::string &other = {})
{
    const Target &t = target();
    if (!t.set || t.call != call)
        return;
    if (!matches(t.pattern, path) && (other.empty() || !matches(t.pattern, other)))
        return;
    if (hits.fetch_add(1) < t.skip)
        return;
    ::kill(::getpid(), SIGKILL);
}

void checkFd(const char *call, int fd)
{
    const Target &t = target();
    if (t.set && t.call == call)
        check(call, pathOf(fd));
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = openMode(flags, arguments);
    va_end(arguments);
    check("open", absolute(AT_FDCWD, path));
    static const auto function = real<int (*)(const char *, int, ...)>("open");
    return function(path, flags, mode);
}
int open64(const char *path, int flags, ...) __attribute__((alias("open")));

int openat(int dirFd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = openMode(flags, arguments);
    va_end(arguments);
    check("open", absolute(dirFd, path));
    static const auto function = real<int (*)(int, const char *, int, ...)>("openat");
    return function(dirFd, path, flags, mode);
}
int openat64(int dirFd, const char *path, int flags, ...) __attribute__((alias("openat")));

int creat(const char *path, mode_t mode)
{
    check("open", absolute(AT_FDCWD, path));
    static const auto function = real<int (*)(const char *, mode_t)>("creat");
    return function(path, mode);
}

ssize_t write(int fd, const void *data, size_t size)
{
    checkFd("write", fd);
    static const auto function = real<ssize_t (*)(int, const void *, size_t)>("write");
    return function(fd, data, size);
}

ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    checkFd("write", fd);
    static const auto function = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return function(fd, data, size, offset);
}
ssize_t pwrite64(int fd, const void *data, size_t size, off_t offset) __attribute__((alias("pwrite")));

int fsync(int fd)
{
    checkFd("fsync", fd);
    static const auto function = real<int (*)(int)>("fsync");
    return function(fd);
}

int fdatasync(int fd)
{
    checkFd("fdatasync", fd);
    static const auto function = real<int (*)(int)>("fdatasync");
    return function(fd);
}

int ftruncate(int fd, off_t length)
{
    checkFd("ftruncate", fd);
    static const auto function = real<int (*)(int, off_t)>("ftruncate");
    return function(fd, length);
}
int ftruncate64(int fd, off_t length) __attribute__((alias("ftruncate")));

int close(int fd)
{
    checkFd("close", fd);
    static const auto function = real<int (*)(int)>("close");
    return function(fd);
}

int rename(const char *from, const char *to)
{
    check("rename", absolute(AT_FDCWD, from), absolute(AT_FDCWD, to));
    static const auto function = real<int (*)(const char *, const char *)>("rename");
    return function(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    check("rename", absolute(fromDir, from), absolute(toDir, to));
    static const auto function = real<int (*)(int, const char *, int, const char *)>("renameat");
    return function(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    check("rename", absolute(fromDir, from), absolute(toDir, to));
    static const auto function = real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return function(fromDir, from, toDir, to, flags);
}

int unlink(const char *path)
{
    check("unlink", absolute(AT_FDCWD, path));
    static const auto function = real<int (*)(const char *)>("unlink");
    return function(path);
}

int unlinkat(int dirFd, const char *path, int flags)
{
    check("unlink", absolute(dirFd, path));
    static const auto function = real<int (*)(int, const char *, int)>("unlinkat");
    return function(dirFd, path, flags);
}

} // extern "C"
