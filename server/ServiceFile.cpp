/*
 * Lists the places of the service file, the user's before the system's, and looks in them for the
 * service's section line.
 */
#include "ServiceFile.h"

#include <QDir>
#include <QFile>

namespace ServiceFile {

QStringList files()
{
    const QString explicitFile = qEnvironmentVariable("PGSERVICEFILE");
    QStringList result;
    // An empty PGSERVICEFILE counts as unset.
    result << (explicitFile.isEmpty() ? QDir::home().filePath(QStringLiteral(".pg_service.conf")) : explicitFile);
    const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR", QStringLiteral("/etc/postgresql-common"));
    result << QDir(sysconf).filePath(QStringLiteral("pg_service.conf"));
    return result;
}

bool configured()
{
    const QByteArray section = QByteArrayLiteral("[") + Service.toLatin1() + QByteArrayLiteral("]");
    for (const QString &path : files()) {
        QFile file(path);
        // A file that is absent or unreadable is passed over, so the next one still counts.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd())
            if (file.readLine().trimmed() == section)
                return true;
    }
    return false;
}

} // namespace ServiceFile
