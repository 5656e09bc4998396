// Loaded with LD_PRELOAD into a process that uses the results file, it
// brings the faults of real classrooms on demand, by environment variable:
//   FAULT_NOLOCKS=1       record locks fail with ENOLCK, as on a file system
//                         that has none;
//   FAULT_SYNC_FAILS=1    fdatasync fails with EIO, as a dying disk does;
//   FAULT_SYNC_INTRUDE=t  before each fdatasync, another writer appends t to
//                         "res.dt" in the current directory;
//   FAULT_TRACE=path      "lock", "unlock", "write" (to a regular file) and
//                         "sync" are appended to path, one a line, in order;
//   FAULT_NO_WRITE=path   access() and faccessat() asked whether path may be
//                         written answer EACCES, as for a user without the
//                         right (root may write anywhere, so tests as root
//                         need this to meet the refusal).
//   FAULT_WRITE_ONLY=path  opening path for reading and writing fails with
//                         EACCES, as a file that may be written but not read
//                         (a class's drop box, mode 0622) does for a pupil;
//   FAULT_ENOENT_ONCE=path the first create of path fails with ENOENT, as a
//                         create racing another computer's does over sshfs;
//   FAULT_MOUNTINFO=path  /proc/self/mountinfo is read from path instead, so
//                         that a folder seems to lie on another kind of mount;
//   FAULT_COPY_INTRUDE=t  before the first read of "res.dt" in the current
//                         directory, another computer (no lock) appends t;
//   FAULT_CUT_INTRUDE=t   the same just before "res.dt" is cut to length 0.

#include "OpenMode.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t (*)(int, const void *, size_t);
using FcntlFunction = int (*)(int, int, ...);
using SyncFunction = int (*)(int);
using AccessFunction = int (*)(const char *, int);
using FaccessatFunction = int (*)(int, const char *, int, int);
using OpenFunction = int (*)(const char *, int, ...);
using OpenatFunction = int (*)(int, const char *, int, ...);
using ReadFunction = ssize_t (*)(int, void *, size_t);
using PreadFunction = ssize_t (*)(int, void *, size_t, off_t);
using TruncateFunction = int (*)(int, off_t);

ssize_t realWrite(int fd, const void *data, size_t size)
{
    static const auto function = real<WriteFunction>("write");
    return function(fd, data, size);
}

int realOpen(const char *path, int flags, mode_t mode)
{
    static const auto function = real<OpenFunction>("open");
    return function(path, flags, mode);
}

bool isSet(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && *value;
}

void trace(const char *event)
{
    const char *path = std::getenv("FAULT_TRACE");
    if (!path)
        return;
    const int saved = errno;
    const int fd = realOpen(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        realWrite(fd, event, std::strlen(event));
        realWrite(fd, "\n", 1);
        ::close(fd);
    }
    errno = saved;
}

int lockOr(int fd, int command, void *argument)
{
    if (command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW) {
        const auto *lock = static_cast<const struct flock *>(argument);
        trace(lock->l_type == F_UNLCK ? "unlock" : "lock");
        if (isSet("FAULT_NOLOCKS")) {
            errno = ENOLCK;
            return -1;
        }
    }
    static const auto function = real<FcntlFunction>("fcntl");
    return function(fd, command, argument);
}

bool writeRefused(const char *path, int mode)
{
    const char *refused = std::getenv("FAULT_NO_WRITE");
    if (!refused || !(mode & W_OK) || std::strcmp(path, refused) != 0)
        return false;
    errno = EACCES;
    return true;
}

bool named(const char *variable, const char *path)
{
    const char *value = std::getenv(variable);
    return value && path && std::strcmp(value, path) == 0;
}

// What an open of `path` meets instead of the real call: -1 with errno, or
// the path to open in its place (maybe `path` itself).
const char *openFault(const char *path, int flags)
{
    if ((flags & O_ACCMODE) == O_RDWR && named("FAULT_WRITE_ONLY", path)) {
        errno = EACCES;
        return nullptr;
    }
    static bool missedOnce = false;
    if ((flags & O_CREAT) && !missedOnce && named("FAULT_ENOENT_ONCE", path)) {
        missedOnce = true;
        errno = ENOENT;
        return nullptr;
    }
    const char *mountInfo = std::getenv("FAULT_MOUNTINFO");
    if (mountInfo && path && std::strcmp(path, "/proc/self/mountinfo") == 0)
        return mountInfo;
    return path;
}

// Whether `fd` is open on "res.dt" of the current directory.
bool isResultsFile(int fd)
{
    struct stat opened {};
    struct stat atPath {};
    return ::fstat(fd, &opened) == 0 && ::stat("res.dt", &atPath) == 0 && opened.st_dev == atPath.st_dev
            && opened.st_ino == atPath.st_ino;
}

// Another computer appends `variable`'s text to "res.dt", taking no lock.
void intrude(const char *variable)
{
    const char *text = std::getenv(variable);
    if (!text)
        return;
    const int saved = errno;
    const int other = realOpen("res.dt", O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    if (other >= 0) {
        realWrite(other, text, std::strlen(text));
        ::close(other);
    }
    errno = saved;
}

void beforeRead(int fd)
{
    static bool intruded = false;
    if (!intruded && std::getenv("FAULT_COPY_INTRUDE") && isResultsFile(fd)) {
        intruded = true;
        intrude("FAULT_COPY_INTRUDE");
    }
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = openMode(flags, arguments);
    va_end(arguments);
    const char *opened = openFault(path, flags);
    return opened ? realOpen(opened, flags, mode) : -1;
}

int open64(const char *path, int flags, ...) __attribute__((alias("open")));

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = openMode(flags, arguments);
    va_end(arguments);
    const char *opened = openFault(path, flags);
    if (!opened)
        return -1;
    static const auto function = real<OpenatFunction>("openat");
    return function(dirfd, opened, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...) __attribute__((alias("openat")));

ssize_t read(int fd, void *data, size_t size)
{
    beforeRead(fd);
    static const auto function = real<ReadFunction>("read");
    return function(fd, data, size);
}

ssize_t pread(int fd, void *data, size_t size, off_t offset)
{
    beforeRead(fd);
    static const auto function = real<PreadFunction>("pread");
    return function(fd, data, size, offset);
}

ssize_t pread64(int fd, void *data, size_t size, off_t offset) __attribute__((alias("pread")));

int ftruncate(int fd, off_t length)
{
    if (length == 0 && isResultsFile(fd))
        intrude("FAULT_CUT_INTRUDE");
    static const auto function = real<TruncateFunction>("ftruncate");
    return function(fd, length);
}

int ftruncate64(int fd, off_t length) __attribute__((alias("ftruncate")));

int access(const char *path, int mode)
{
    if (writeRefused(path, mode))
        return -1;
    static const auto function = real<AccessFunction>("access");
    return function(path, mode);
}

int faccessat(int dirfd, const char *path, int mode, int flags)
{
    if (writeRefused(path, mode))
        return -1;
    static const auto function = real<FaccessatFunction>("faccessat");
    return function(dirfd, path, mode, flags);
}

int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    return lockOr(fd, command, argument);
}

// The same entry under the name that large-file builds call.
int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));

ssize_t write(int fd, const void *data, size_t size)
{
    struct stat info {};
    if (std::getenv("FAULT_TRACE") && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        trace("write");
    return realWrite(fd, data, size);
}

int fdatasync(int fd)
{
    trace("sync");
    intrude("FAULT_SYNC_INTRUDE");
    if (isSet("FAULT_SYNC_FAILS")) {
        errno = EIO;
        return -1;
    }
    static const auto function = real<SyncFunction>("fdatasync");
    return function(fd);
}

} // extern "C"
