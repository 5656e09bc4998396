#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

// Where libpq looks for the connection service "infotest", and whether it is
// there: Qt Core only, so that a program can ask at its start without
// loading Qt SQL or libpq.
namespace ServiceFile {

// The service files libpq reads, per-user (or PGSERVICEFILE) first.
inline QStringList files()
{
    const QString explicitFile = qEnvironmentVariable("PGSERVICEFILE");
    QStringList files;
    files << (explicitFile.isEmpty() ? QDir::home().filePath(QStringLiteral(".pg_service.conf")) : explicitFile);
    const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR", QStringLiteral("/etc/postgresql-common"));
    files << QDir(sysconf).filePath(QStringLiteral("pg_service.conf"));
    return files;
}

// Whether one of files() has a section [service].
inline bool has(QStringView service)
{
    const QByteArray section = QByteArrayLiteral("[") + service.toLatin1() + QByteArrayLiteral("]");
    for (const QString &path : files()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd())
            if (file.readLine().trimmed() == section)
                return true;
    }
    return false;
}

} // namespace ServiceFile
