/*
 * Keeps finished attempts as files in a folder, with the file's name telling its state. put()
 * seals an attempt through serialize() and writes it as "<id>.attempt"; pending() finds files by
 * that ending, and parse() turns their bytes back into an attempt or refuses them. A file leaves
 * the queue through remove(), or through setAside(), which gives it an ending that pending() does
 * not match. Functions that change the folder return 0 or an errno value, and the two that take a
 * file out flush its folder afterwards.
 */
#include "Outbox.h"

#include "DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QLatin1StringView Magic("infotest-attempt");
// pending() spells out the pattern "*.attempt" itself, so this suffix and that pattern have to
// change together.
constexpr QLatin1StringView Suffix(".attempt");
constexpr QLatin1StringView RefusedSuffix(".refused");
constexpr QLatin1StringView RefusedFolder("refused");

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The folder's descriptor for flushing it, or -1 where it may be written but
// not read (the shared spool): then the file system is flushed instead.
int openFolder(const QString &folder)
{
    return ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Flushes the folder that holds `path`, because an unlink or a rename is a change to the folder,
// not to the file. sync() reports no result, so that branch returns 0.
int syncFolderOf(const QString &path)
{
    const int fd = openFolder(QFileInfo(path).absolutePath());
    if (fd < 0) {
        ::sync();
        return 0;
    }
    const int error = DurableFile::syncFolder(fd);
    ::close(fd);
    return error;
}

} // namespace

namespace Outbox {

QString machineSpool()
{
    const QString named = qEnvironmentVariable("INFOTEST_SPOOL");
    return named.isEmpty() ? QStringLiteral("/var/spool/infotest") : named;
}

// Creating a file in a folder takes write and search permission but not read, so only those two
// are asked for; a spool that cannot be listed still qualifies. A relative XDG_STATE_HOME is
// ignored: with "state" in it the result is ~/.local/state/infotest/outbox.
QString defaultFolder()
{
    const QString spool = machineSpool();
    if (::access(encoded(spool).constData(), W_OK | X_OK) == 0)
        return spool;
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state)
            ? state
            : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/infotest/outbox"));
}

QByteArray serialize(const ServerAttempt::Attempt &a)
{
    QJsonArray answers;
    for (const int answer : a.answers)
        answers.append(answer);
    // parse() insists on exactly these nine keys, so a key added or dropped here makes it refuse
    // the file until its count is changed too.
    const QJsonObject object{
        {QLatin1StringView("attempt"), a.id.toString(QUuid::WithoutBraces)},
        {QLatin1StringView("name"), a.name},
        {QLatin1StringView("class"), a.className},
        {QLatin1StringView("computer"), a.computer},
        {QLatin1StringView("started"), a.startedAt.toString(Qt::ISODateWithMs)},
        {QLatin1StringView("finished"), a.finishedAt.toString(Qt::ISODateWithMs)},
        {QLatin1StringView("minutes"), a.minutesAllowed},
        {QLatin1StringView("timeRanOut"), a.timeRanOut},
        {QLatin1StringView("answers"), answers},
    };
    return DurableFile::sealed(Magic, Version, object);
}

std::optional<ServerAttempt::Attempt> parse(QByteArrayView bytes)
{
    if (bytes.size() > MaxFileSize)
        return std::nullopt;
    const std::optional<QJsonObject> sealedObject = DurableFile::unsealed(Magic, Version, bytes);
    if (!sealedObject || sealedObject->size() != 9)
        return std::nullopt;
    const QJsonObject &o = *sealedObject;

    ServerAttempt::Attempt a;
    const QString id = o.value(QLatin1StringView("attempt")).toString();
    a.id = QUuid::fromString(id);
    // fromString() also accepts spellings such as upper case or braces. Writing the id out again
    // and comparing leaves one accepted spelling per id, the one that put() uses in file names.
    if (a.id.isNull() || a.id.toString(QUuid::WithoutBraces) != id)
        return std::nullopt;
    const QJsonValue name = o.value(QLatin1StringView("name"));
    const QJsonValue className = o.value(QLatin1StringView("class"));
    const QJsonValue computer = o.value(QLatin1StringView("computer"));
    const QJsonValue minutes = o.value(QLatin1StringView("minutes"));
    const QJsonValue ranOut = o.value(QLatin1StringView("timeRanOut"));
    const QJsonValue answers = o.value(QLatin1StringView("answers"));
    // A missing key yields an undefined value, which fails its type check here, so absent and
    // mistyped fields are refused alike.
    if (!name.isString() || !className.isString() || !computer.isString() || !minutes.isDouble()
        || !ranOut.isBool() || !answers.isArray() || answers.toArray().size() != ServerAttempt::Questions)
        return std::nullopt;
    a.name = name.toString();
    a.className = className.toString();
    a.computer = computer.toString();
    // The two times have no type check of their own: a value that is not a string becomes an empty
    // one, which gives an invalid date and is refused below.
    a.startedAt = QDateTime::fromString(o.value(QLatin1StringView("started")).toString(), Qt::ISODateWithMs);
    a.finishedAt = QDateTime::fromString(o.value(QLatin1StringView("finished")).toString(), Qt::ISODateWithMs);
    if (!a.startedAt.isValid() || !a.finishedAt.isValid())
        return std::nullopt;
    // A number that is not a whole int, such as 45.5, becomes -1 here and does not make the file
    // invalid.
    a.minutesAllowed = minutes.toInt(-1);
    a.timeRanOut = ranOut.toBool();
    const QJsonArray list = answers.toArray();
    for (int i = 0; i < ServerAttempt::Questions; ++i) {
        // Any integer: which values the server takes is the server's to say.
        const QJsonValue v = list.at(i);
        // toInt() gives 0 for a fraction, so 2.5 is compared with 0 and refused, while 3.0 equals
        // 3 and passes.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()))
            return std::nullopt;
        a.answers[size_t(i)] = v.toInt();
    }
    return a;
}

int put(const QString &folder, const ServerAttempt::Attempt &attempt, QString *path)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The account's own outbox is made for it, 0700; a spool is the package's.
    if (!QFileInfo::exists(clean)) {
        if (!QDir().mkpath(clean))
            return errno ? errno : EACCES;
        ::chmod(encoded(clean).constData(), 0700);
    }
    const QString id = attempt.id.toString(QUuid::WithoutBraces);
    const QString target = clean + u'/' + id + Suffix;
    // The ending .tmp keeps an unfinished file out of pending(), and the id in the name keeps
    // different attempts apart.
    const QString temp = clean + QStringLiteral("/.") + id + QStringLiteral(".tmp");
    const int folderFd = openFolder(clean);
    // 0640: the pupil and the job (the spool's group) read it, nobody else.
    const int error = DurableFile::write(folderFd, encoded(temp), encoded(target), serialize(attempt), 0640, true);
    if (folderFd >= 0)
        ::close(folderFd);
    if (error == 0 && path)
        *path = target;
    return error;
}

QStringList pending(const QString &folder)
{
    const QDir dir(folder);
    QStringList files;
    // Sorting by time puts the newest first, hence Reversed. A folder that is missing or may not
    // be listed gives an empty list, not an error.
    const QFileInfoList found = dir.entryInfoList({QStringLiteral("*.attempt")}, QDir::Files | QDir::System,
                                                  QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : found)
        files << info.filePath();
    return files;
}

int remove(const QString &path)
{
    // A file that is already gone counts as removed, so the call can be repeated.
    if (::unlink(encoded(path).constData()) != 0 && errno != ENOENT)
        return errno;
    return syncFolderOf(path);
}

int setAside(const QString &path, QString *newPath)
{
    const QFileInfo info(path);
    const QString name = info.completeBaseName();
    const QString refused = info.absolutePath() + u'/' + RefusedFolder;
    // For "ab12.attempt" this gives "refused/ab12.refused"; without a writable refused folder the
    // file becomes "ab12.refused" beside its old place.
    QString to = refused + u'/' + name + RefusedSuffix;
    if (!QFileInfo(refused).isDir() || ::access(encoded(refused).constData(), W_OK | X_OK) != 0)
        to = info.absolutePath() + u'/' + name + RefusedSuffix;
    if (::rename(encoded(path).constData(), encoded(to).constData()) != 0)
        return errno;
    // Set as soon as the rename has worked, so the caller learns the new place even when the flush
    // below returns an error.
    if (newPath)
        *newPath = to;
    return syncFolderOf(to);
}

} // namespace Outbox
