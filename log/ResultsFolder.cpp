/*
 * Tests a folder for existence, kind and access, then for ReadWrite whether a record could be
 * appended, and changes the process's current directory last. The first failing test ends the work
 * with its message. System reasons come from errno, read after the failure.
 */
#include "ResultsFolder.h"

#include "FileProblem.h"
#include "LogTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace {

QString forThePupil(const QString &message)
{
    return message + QLatin1Char(' ') + LogTexts::TellTheTeacher;
}

QString reason()
{
    // errno 0 would read as success, so it is replaced by EACCES.
    return FileProblem::systemReason(errno ? errno : EACCES);
}

} // namespace

QString ResultsFolder::use(const QString &dir, Access access)
{
    const bool pupil = access == Access::ReadWrite;
    const QFileInfo info(dir);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (!info.exists())
        return pupil ? forThePupil(LogTexts::PupilFolderMissing.arg(path)) : LogTexts::FolderMissing.arg(path);
    if (!info.isDir())
        return pupil ? forThePupil(LogTexts::PupilNotFolder.arg(path)) : LogTexts::NotFolder.arg(path);
    const QByteArray native = QFile::encodeName(path);
    // R_OK lets the folder be listed, X_OK lets files in it be reached.
    if (::access(native.constData(), R_OK | X_OK) != 0) {
        const QString message = LogTexts::FolderNoAccess.arg(path, reason());
        return pupil ? forThePupil(message) : message;
    }
    if (pupil) {
        if (const QString problem = appendProblem(path); !problem.isEmpty())
            return problem;
    }
    if (!QDir::setCurrent(path))
        return LogTexts::FolderNoAccess.arg(path, reason());
    return {};
}

QString ResultsFolder::appendProblem(const QString &folder)
{
    const QString file = QDir(folder).absoluteFilePath(LogTexts::FileName);
    // An existing file needs only its own write permission: appending adds no folder entry, so a
    // read-only folder passes.
    if (QFileInfo::exists(file)) {
        if (::access(QFile::encodeName(file).constData(), W_OK) != 0)
            return forThePupil(LogTexts::CannotAppend.arg(file, reason()));
    } else if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        return forThePupil(LogTexts::CannotCreate.arg(file, reason()));
    }
    return {};
}
