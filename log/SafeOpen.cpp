#include "SafeOpen.h"

#include "FileProblem.h"
#include "LogTexts.h"
#include "SystemCall.h"

#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeOpen {

namespace {


// Links followed one after another before giving up, as the kernel does.
constexpr int MaxLinks = 40;

Result systemFailure(int error)
{
    Result result;
    result.kind = Result::System;
    result.error = error;
    return result;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

enum class Look { Link, NotLink, Failed };

// The target of the link at `path`, read from the very link that was looked
// at (`link` gets its status), not from whatever stands at the path by then.
Look readLink(const QByteArray &path, struct stat *link, QByteArray *target)
{
    const int fd = SystemCall::retryOnSignal([&] { return ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0)
        return Look::Failed; // ELOOP here: a folder on the way loops
    Look look = Look::Failed;
    if (::fstat(fd, link) != 0) {
        // errno tells
    } else if (!S_ISLNK(link->st_mode)) {
        look = Look::NotLink; // replaced meanwhile: opened anew
    } else {
        QByteArray buffer(qsizetype(PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t size = ::readlinkat(fd, "", buffer.data(), size_t(buffer.size()));
        if (size >= 0 && size < buffer.size()) {
            *target = buffer.left(size);
            look = Look::Link;
        } else if (size >= 0) {
            errno = ENAMETOOLONG;
        }
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return look;
}

QString userName(uid_t uid)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

} // namespace

bool linkTrusted(uid_t linkOwner, uid_t folderOwner, uid_t user)
{
    return linkOwner == user || linkOwner == folderOwner || linkOwner == 0;
}

Result open(const QByteArray &path, int flags, mode_t mode, const OpenCall &call)
{
    const OpenCall openCall = call ? call : OpenCall([](const char *p, int f, mode_t m) { return ::open(p, f, m); });
    const bool retryCreate = (flags & O_CREAT) && !(flags & O_EXCL);
    flags |= O_NOFOLLOW | O_CLOEXEC;

    QByteArray current = path;
    int links = 0;
    for (;;) {
        int fd = SystemCall::retryOnSignal([&] { return openCall(current.constData(), flags, mode); });
        if (fd < 0 && errno == ENOENT && retryCreate)
            fd = SystemCall::retryOnSignal([&] { return openCall(current.constData(), flags, mode); });
        if (fd >= 0) {
            // Reached through links: the path must still lead to this file.
            if (links > 0) {
                struct stat opened {};
                struct stat named {};
                if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0) {
                    const int error = errno;
                    ::close(fd);
                    return systemFailure(error);
                }
                if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
                    ::close(fd);
                    Result result;
                    result.kind = Result::Replaced;
                    return result;
                }
            }
            Result result;
            result.kind = Result::Opened;
            result.fd = fd;
            return result;
        }
        // O_NOFOLLOW: ELOOP means a link stands at the path (or a folder on
        // the way loops, which readLink tells apart). Some kernels refuse a
        // create through a stranger's link in a sticky folder with EACCES.
        const int error = errno;
        if (error != ELOOP && error != EACCES)
            return systemFailure(error);
        if (++links > MaxLinks)
            return systemFailure(ELOOP);
        struct stat link {};
        QByteArray target;
        const Look look = readLink(current, &link, &target);
        if (look == Look::Failed)
            return systemFailure(error == EACCES ? error : errno);
        if (look == Look::NotLink) {
            if (error == EACCES)
                return systemFailure(error);
            continue; // replaced by a file meanwhile: opened anew
        }
        struct stat folder {};
        const QByteArray folderPath = folderOf(current);
        if (::stat(folderPath.constData(), &folder) != 0)
            return systemFailure(errno);
        if (!linkTrusted(link.st_uid, folder.st_uid, ::geteuid())) {
            Result result;
            result.kind = Result::ForeignLink;
            result.link = QFileInfo(QFile::decodeName(current)).absoluteFilePath();
            result.linkOwner = link.st_uid;
            return result;
        }
        current = target.startsWith('/') ? target : folderPath + '/' + target;
    }
}

QString reason(const Result &result)
{
    switch (result.kind) {
    case Result::ForeignLink:
        return LogTexts::ForeignLink.arg(result.link, userName(result.linkOwner));
    case Result::Replaced:
        return LogTexts::Replaced;
    case Result::System:
    case Result::Opened:
        break;
    }
    return FileProblem::systemReason(result.error);
}

} // namespace SafeOpen
