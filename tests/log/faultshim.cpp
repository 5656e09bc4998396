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

ssize_t realWrite(int fd, const void *data, size_t size)
{
    static const auto function = real<WriteFunction>("write");
    return function(fd, data, size);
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
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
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

} // namespace

extern "C" {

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
    if (const char *text = std::getenv("FAULT_SYNC_INTRUDE")) {
        const int other = ::open("res.dt", O_WRONLY | O_APPEND | O_CLOEXEC);
        if (other >= 0) {
            realWrite(other, text, std::strlen(text));
            ::close(other);
        }
    }
    if (isSet("FAULT_SYNC_FAILS")) {
        errno = EIO;
        return -1;
    }
    static const auto function = real<SyncFunction>("fdatasync");
    return function(fd);
}

} // extern "C"
