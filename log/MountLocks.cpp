#include "MountLocks.h"

#include "LogTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace MountLocks {

namespace {

// A field of mountinfo with its octal escapes (\040 blank, \011 tab,
// \012 line feed, \134 backslash) undone. The bytes are the system's file
// names, decoded as file names are.
QString unescaped(QByteArrayView field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    auto isOctal = [](char c, char high) { return c >= '0' && c <= high; };
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size() && isOctal(field[i + 1], '3') && isOctal(field[i + 2], '7')
            && isOctal(field[i + 3], '7')) {
            bytes += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        bytes += c;
    }
    return QFile::decodeName(bytes);
}

bool hasOption(const QString &options, QStringView option)
{
    for (const QStringView item : QStringView(options).split(u','))
        if (item == option)
            return true;
    return false;
}

// The value of "name=value" among the options, or a null string.
QString optionValue(const QString &options, QStringView name)
{
    for (const QStringView item : QStringView(options).split(u','))
        if (item.size() > name.size() && item.startsWith(name) && item[name.size()] == u'=')
            return item.sliced(name.size() + 1).toString();
    return {};
}

bool hasAnywhere(const Mount &mount, QStringView option)
{
    return hasOption(mount.superOptions, option) || hasOption(mount.mountOptions, option);
}

QString valueAnywhere(const Mount &mount, QStringView name)
{
    const QString value = optionValue(mount.superOptions, name);
    return value.isNull() ? optionValue(mount.mountOptions, name) : value;
}

bool isUnder(QStringView path, QStringView mountPoint)
{
    if (mountPoint == u"/")
        return path.startsWith(u'/');
    return path.startsWith(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == u'/');
}

} // namespace

QList<Mount> parse(const QByteArray &mountInfo)
{
    QList<Mount> mounts;
    for (const QByteArray &line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        Mount mount;
        const QList<QByteArray> numbers = fields[2].split(':');
        if (numbers.size() == 2)
            mount.device = makedev(numbers[0].toUInt(), numbers[1].toUInt());
        mount.mountPoint = unescaped(fields[4]);
        mount.mountOptions = unescaped(fields[5]);
        mount.fsType = unescaped(fields[dash + 1]);
        mount.source = unescaped(fields[dash + 2]);
        if (dash + 3 < fields.size())
            mount.superOptions = unescaped(fields[dash + 3]);
        mounts.append(mount);
    }
    return mounts;
}

std::optional<Mount> mountOf(const QList<Mount> &mounts, QStringView realPath)
{
    std::optional<Mount> best;
    for (const Mount &mount : mounts)
        if (isUnder(realPath, mount.mountPoint) && (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = mount;
    return best;
}

bool locksShared(const Mount &mount)
{
    const QString &type = mount.fsType;
    // FUSE keeps POSIX locks in the kernel of the computer that took them,
    // unless the file system takes them over; the network ones (sshfs, rclone...)
    // have no way to pass them on.
    if (type == u"fuse" || type.startsWith(u"fuse."))
        return false;
    if (type == u"nfs" || type == u"nfs4") {
        // "nolock" (NFSv3) keeps every lock local. local_lock=posix or all
        // keeps fcntl locks local; local_lock=flock concerns only flock(),
        // which the program does not use, and none is the default.
        if (hasAnywhere(mount, u"nolock"))
            return false;
        const QString local = valueAnywhere(mount, u"local_lock");
        return local != u"posix" && local != u"all";
    }
    // CIFS with "nobrl" sends no byte-range locks to the server.
    if (type == u"cifs" || type == u"smb3")
        return !hasAnywhere(mount, u"nobrl");
    return true;
}

Verdict forPath(const QString &path, const QByteArray &mountInfo)
{
    // The part that exists, resolved; the rest, which holds no mount point
    // (a mount point exists), as it is.
    QString rest;
    QString real;
    QFileInfo at(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    for (int links = 0;;) {
        real = at.canonicalFilePath();
        if (!real.isEmpty() || at.isRoot())
            break;
        // A link to a file not made yet leads where the file will be.
        if (at.isSymLink() && ++links <= 40) {
            at = QFileInfo(QDir::cleanPath(at.symLinkTarget()));
            continue;
        }
        rest = u'/' + at.fileName() + rest;
        at = QFileInfo(at.path());
    }
    real = QDir::cleanPath((real.isEmpty() ? QStringLiteral("/") : real) + rest);
    Verdict verdict;
    verdict.mount = mountOf(parse(mountInfo), real);
    verdict.shared = !verdict.mount || locksShared(*verdict.mount);
    return verdict;
}

namespace {

// A file of the kernel: its size reads as 0, so it is read to its end.
std::optional<QByteArray> ownMountInfo()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

Verdict forPath(const QString &path)
{
    const std::optional<QByteArray> info = ownMountInfo();
    return info ? forPath(path, *info) : Verdict{};
}

Verdict forDevice(dev_t device, const QByteArray &mountInfo)
{
    Verdict verdict;
    for (const Mount &mount : parse(mountInfo)) {
        if (mount.device != device || !verdict.shared)
            continue;
        verdict.mount = mount;
        verdict.shared = locksShared(mount);
    }
    return verdict;
}

Verdict forFile(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    const std::optional<QByteArray> mountInfo = ownMountInfo();
    return mountInfo ? forDevice(info.st_dev, *mountInfo) : Verdict{};
}

QString clearRefusal(const QString &filePath, const Mount &mount)
{
    return LogTexts::ClearRefusal.arg(filePath, mount.mountPoint, mount.fsType);
}

} // namespace MountLocks
