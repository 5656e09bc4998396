#include "ResultsFolder.h"

#include "FileProblem.h"
#include "LogTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

QString ResultsFolder::use(const QString &dir, Access access)
{
    const QFileInfo info(dir);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (!info.exists())
        return LogTexts::FolderMissing.arg(path);
    if (!info.isDir())
        return LogTexts::NotFolder.arg(path);
    const QByteArray native = QFile::encodeName(path);
    const int mode = access == Access::ReadWrite ? R_OK | W_OK | X_OK : R_OK | X_OK;
    if (::access(native.constData(), mode) != 0 || !QDir::setCurrent(path)) {
        const int error = errno ? errno : EACCES;
        return LogTexts::FolderNoAccess.arg(path, FileProblem::systemReason(error));
    }
    return {};
}
