#include "Delivery.h"

#include "Outbox.h"
#include "PupilSubmit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void say(const QString &path, const QString &what)
{
    QTextStream(stderr) << QFileInfo(path).fileName() << ": " << what << Qt::endl;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file's bytes, read without following a link planted in its place and
// only from a plain file of a sane size. `fd` stays open, locked, so that
// the pupil's run and the job do not send one file at once. False when it
// cannot be read now; true with a `problem` for what is no attempt at all (a
// link, a pipe, a file too large), which goes aside.
bool readLocked(const QString &path, int &fd, QByteArray &bytes, QString &problem)
{
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ELOOP ? QStringLiteral("a link, not a file") : systemError(errno);
        return errno == ELOOP;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = systemError(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = QStringLiteral("not a plain file");
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = QStringLiteral("busy");
        return false;
    }
    if (info.st_size > Outbox::MaxFileSize) {
        problem = QStringLiteral("too large");
        return true;
    }
    bytes.resize(qsizetype(info.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return true;
}

Delivery::Result refuse(const QString &path, const QString &why)
{
    QString aside;
    if (const int error = Outbox::setAside(path, &aside)) {
        say(path, QStringLiteral("refused (%1), and could not be moved aside: %2").arg(why, systemError(error)));
        return Delivery::Result::Kept;
    }
    say(path, QStringLiteral("refused (%1): moved to %2").arg(why, aside));
    return Delivery::Result::Refused;
}

constexpr int Worse(Delivery::Result r)
{
    return r == Delivery::Result::Delivered ? 0 : r == Delivery::Result::Refused ? 1 : 2;
}

} // namespace

namespace Delivery {

Result deliver(PupilSubmit &submit, const QString &path)
{
    int fd = -1;
    QByteArray bytes;
    QString problem;
    const bool read = readLocked(path, fd, bytes, problem);
    struct Closer {
        int fd;
        ~Closer() { if (fd >= 0) ::close(fd); }
    } closer{fd};
    if (!read) {
        say(path, QStringLiteral("kept: %1").arg(problem));
        return Result::Kept;
    }
    const std::optional<ServerAttempt::Attempt> attempt = problem.isEmpty() ? Outbox::parse(bytes) : std::nullopt;
    if (!attempt)
        return refuse(path, problem.isEmpty() ? QStringLiteral("not a whole attempt file") : problem);
    if (QFileInfo(path).completeBaseName() != attempt->id.toString(QUuid::WithoutBraces))
        return refuse(path, QStringLiteral("its name is not its attempt's id"));

    ServerAttempt::Reply reply;
    const ServerError e = submit.submit(*attempt, reply);
    if (e.kind == ServerError::Kind::Refused)
        return refuse(path, e.text);
    if (e) {
        say(path, QStringLiteral("kept for later: %1").arg(e.text));
        return Result::Kept;
    }
    // Acknowledged: only now may the file go. A crash before this leaves it,
    // and the next delivery is answered "repeated".
    if (const int error = Outbox::remove(path)) {
        say(path, QStringLiteral("delivered, but not removed: %1").arg(systemError(error)));
        return Result::Delivered;
    }
    const char *outcome = reply.outcome == ServerAttempt::Reply::Outcome::Stored     ? "stored"
                        : reply.outcome == ServerAttempt::Reply::Outcome::Repeated ? "stored before"
                                                                                   : "kept aside on the server as a conflict";
    say(path, QStringLiteral("delivered (%1), grades %2 and %3").arg(QLatin1StringView(outcome))
                      .arg(reply.grade1).arg(reply.grade2));
    return Result::Delivered;
}

Result deliverFolder(PupilSubmit &submit, const QString &folder)
{
    const QDir dir(folder);
    // What a pupil's own run had to leave in place, and what crashed writers
    // left half written.
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.refused"), QStringLiteral(".*.tmp")},
                                                   QDir::Files | QDir::Hidden | QDir::System)) {
        if (info.fileName().endsWith(QLatin1StringView(".refused"))) {
            const QString aside = dir.filePath(QStringLiteral("refused/") + info.fileName());
            if (dir.exists(QStringLiteral("refused")) && ::rename(QFile::encodeName(info.filePath()).constData(),
                                                                 QFile::encodeName(aside).constData()) == 0)
                say(info.filePath(), QStringLiteral("refused earlier: moved to %1").arg(aside));
        } else if (info.lastModified().toUTC() < hourAgo) {
            QFile::remove(info.filePath());
        }
    }
    Result worst = Result::Delivered;
    for (const QString &path : Outbox::pending(folder)) {
        const Result r = deliver(submit, path);
        if (Worse(r) > Worse(worst))
            worst = r;
        // A server that is not there now is not there for the next file.
        if (r == Result::Kept && !submit.link().isOpen())
            break;
    }
    return worst;
}

int exitCode(Result result)
{
    switch (result) {
    case Result::Delivered:
        return ExitDelivered;
    case Result::Refused:
        return ExitRefused;
    case Result::Kept:
        return ExitKept;
    }
    return ExitKept;
}

} // namespace Delivery
