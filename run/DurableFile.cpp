/*
 * Builds and checks sealed JSON files, and replaces a file through a temporary one. Sealing and
 * unsealing share one header function, so the check is a comparison with the header made anew from
 * the body. Writing is a chain of steps in which the first error skips the rest up to the rename;
 * the flush after it makes the new name last.
 */
#include "DurableFile.h"

#include "SystemCall.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableFile {

namespace {

QByteArray header(QLatin1StringView magic, int version, QByteArrayView body)
{
    return QByteArray(magic.data(), magic.size()) + ' ' + QByteArray::number(version) + " sha256="
            + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

} // namespace

QByteArray sealed(QLatin1StringView magic, int version, const QJsonObject &object)
{
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return header(magic, version, body) + body;
}

std::optional<QJsonObject> unsealed(QLatin1StringView magic, int version, QByteArrayView bytes)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0)
        return std::nullopt;
    const QByteArrayView body = bytes.sliced(lineEnd + 1);
    // Comparing the whole line checks magic, version and hash at once, so another version is
    // refused just like a damaged file.
    if (bytes.first(lineEnd + 1) != header(magic, version, body))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

int syncFolder(int folderFd)
{
    return ::fsync(folderFd) == 0 ? 0 : errno;
}

int write(int folderFd, const QByteArray &temp, const QByteArray &path, QByteArrayView bytes, mode_t mode,
          bool exclusive)
{
    using SystemCall::retryOnSignal;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = retryOnSignal([&] { return ::open(temp.constData(), flags, mode); });
    // Nothing is unlinked here: with O_EXCL the file under this name may be another's.
    if (fd < 0)
        return errno;
    // The mode asked for, whatever the umask took away (a shared spool's
    // files must stay readable by its group).
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0)
        error = SystemCall::writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The data is flushed before the rename, or a power cut could leave the final name on
    // incomplete content.
    if (error == 0 && ::rename(temp.constData(), path.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        ::close(fd);
        return error;
    }
    // The new file is already in place, so an error from here on leaves it there.
    if (folderFd >= 0)
        error = syncFolder(folderFd);
    else if (::syncfs(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

} // namespace DurableFile
