#pragma once

// The throw-away server the tests' fixture started (pgcluster.sh): where it
// is, and connections to it as its superuser or as any role.

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

namespace TestServer {

// The fixture's state folder (port, socket, pg_service.conf, root.crt).
inline QString state()
{
    return qEnvironmentVariable("INFOTEST_TEST_SERVER");
}

inline QString read(const QString &name)
{
    QFile f(QDir(state()).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("the test server's %s is missing: did the fixture server_start run?", qPrintable(name));
    return QString::fromUtf8(f.readAll()).trimmed();
}

inline int port() { return read(QStringLiteral("port")).toInt(); }
inline QString socket() { return read(QStringLiteral("socket")); }
inline QString pupilPassword() { return read(QStringLiteral("pupil-password")); }
inline QString rootCertificate() { return QDir(state()).filePath(QStringLiteral("root.crt")); }

// A connection over the socket as the cluster's superuser (trusted there).
inline QSqlDatabase superuser(const QString &name = QStringLiteral("superuser"),
                              const QString &database = QStringLiteral("infotest"))
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(socket());
    db.setPort(port());
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
    if (!db.isOpen() && !db.open())
        qFatal("cannot connect as the superuser: %s", qPrintable(db.lastError().text()));
    return db;
}

// A connection over TCP with TLS verified against `rootCertificate`.
inline QSqlDatabase login(const QString &name, const QString &user, const QString &password,
                          const QString &rootCertificate = TestServer::rootCertificate(),
                          const QString &sslmode = QStringLiteral("verify-full"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(QStringLiteral("localhost"));
    db.setPort(port());
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(QStringLiteral("infotest"));
    db.setConnectOptions(QStringLiteral("hostaddr=127.0.0.1 connect_timeout=5 sslmode=%1 sslrootcert=%2")
                                 .arg(sslmode, rootCertificate));
    db.open();
    return db;
}

// One value of a query run as the superuser (fails the test on error).
inline QVariant value(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(superuser());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// The teacher's login the fixture's set-up made; the tests give it this
// password (the same in every test, so they may run at once).
inline const QString Teacher = QStringLiteral("infotest_test_teacher");
inline const QString TeacherPassword = QStringLiteral("teacher-test-password");

inline void setTeacherPassword()
{
    // Two tests altering one role at once collide ("tuple concurrently
    // updated"): one at a time.
    QSqlQuery q(superuser());
    if (!q.exec(QStringLiteral("SELECT pg_advisory_lock(20)"))
        || !q.exec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(Teacher, TeacherPassword))
        || !q.exec(QStringLiteral("SELECT pg_advisory_unlock(20)")))
        qFatal("%s", qPrintable(q.lastError().text()));
}

} // namespace TestServer
