/*
 * Turns a recorded failure into the words a warning shows: the factory settles what stands at the
 * path while it can still be looked up, and reason() only formats what was stored.
 */
#include "FileProblem.h"

#include "LogTexts.h"

#include <QFileInfo>

#include <cstring>

#include <sys/stat.h>

namespace {

QString kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return LogTexts::Folder;
    if (S_ISFIFO(mode))
        return LogTexts::Fifo;
    if (S_ISCHR(mode))
        return LogTexts::CharDevice;
    if (S_ISBLK(mode))
        return LogTexts::BlockDevice;
    if (S_ISSOCK(mode))
        return LogTexts::Socket;
    return LogTexts::Special;
}

} // namespace

FileProblem FileProblem::notRegular(const QString &name, mode_t mode)
{
    QString kind = kindOfFile(mode);
    const QFileInfo info(name);
    // LockedFile takes the mode from stat() or fstat(), which describe a link's target, so a link
    // to a folder becomes "ссылка на каталог" with the target's path.
    if (info.isSymLink())
        kind = LogTexts::LinkTo.arg(kind, info.symLinkTarget());
    return {NotRegular, 0, kind, 0};
}

QString FileProblem::reason() const
{
    switch (kind) {
    case System:
        return systemReason(error);
    case NotRegular:
        return LogTexts::NotRegular.arg(what);
    case Busy:
        return LogTexts::Busy;
    case Refused:
        return what;
    case TooLarge:
        // Bytes to whole mebibytes, rounded down: 3145728 gives 3, anything under 1048576 gives 0.
        return LogTexts::TooLarge.arg(QString::number(limit >> 20));
    case None:
        break;
    }
    return {};
}

QString FileProblem::systemReason(int error)
{
    for (const LogTexts::SystemReason &known : LogTexts::SystemReasons)
        if (known.error == error)
            return known.text;
    // strerror() words it in the locale's language and encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}
