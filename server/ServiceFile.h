#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QStringView>

// Where libpq looks for the connection service "infotest", and whether it is
// there, read without libpq: Qt Core only, so that the pupil's and the
// teacher's programs can tell at their start whether a classroom server is
// configured without loading anything of Qt SQL or libpq.
namespace ServiceFile {

inline constexpr QStringView Service = u"infotest";

// The service files libpq reads, the per-user one first: PGSERVICEFILE (or
// ~/.pg_service.conf), then pg_service.conf in PGSYSCONFDIR (or
// /etc/postgresql-common).
inline QStringList files()
{
    const QString explicitFile = qEnvironmentVariable("PGSERVICEFILE");
    QStringList result;
    result << (explicitFile.isEmpty() ? QDir::home().filePath(QStringLiteral(".pg_service.conf")) : explicitFile);
    const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR", QStringLiteral("/etc/postgresql-common"));
    result << QDir(sysconf).filePath(QStringLiteral("pg_service.conf"));
    return result;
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

// Whether the service "infotest" is configured.
inline bool configured() { return has(Service); }

} // namespace ServiceFile
