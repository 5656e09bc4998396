/*
 * Holds one libpq connection in Qt's registry of named database connections. open() registers the
 * name on first use, reuses a connection that still works and otherwise opens it again with the
 * options for the link's role. Failures leave as a ServerError whose kind tells the caller whether
 * to retry, give up or call the administrator. The destructor closes the connection before it
 * removes the name.
 */
#include "ServerLink.h"

#include "ServiceFile.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// The name of this computer's account, as libpq would take it by default.
QString accountName()
{
    const passwd *pw = getpwuid(getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// The variant holds a PGconn pointer, so constData() is the address of that pointer and is read
// through once.
PGconn *handleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

} // namespace

ServerError ServerError::fromSql(const QSqlError &error)
{
    ServerError e;
    if (!error.isValid())
        return e;
    e.sqlState = error.nativeErrorCode();
    e.text = error.databaseText().trimmed();
    if (e.text.isEmpty())
        e.text = error.text().trimmed();
    // The first two characters of an SQLSTATE are its class: "23505" gives "23", so the data is
    // refused. A statement timeout, "57014", matches no class here and stays Unreachable, as does
    // an error with no code.
    const QStringView cls = QStringView(e.sqlState).left(2);
    if (cls == u"22" || cls == u"23")
        e.kind = Kind::Refused;
    else if (cls == u"28" || cls == u"3D" || cls == u"42")
        e.kind = Kind::NotAllowed;
    else
        e.kind = Kind::Unreachable;
    return e;
}

ServerLink::ServerLink(const Settings &settings) : m_settings(settings)
{
    static QAtomicInteger<quint64> counter;
    // The address too: a program and a module it loads may each hold a copy
    // of this counter.
    m_name = QStringLiteral("infotest-server-%1-%2").arg(quintptr(this), 0, 16).arg(++counter);
}

ServerLink::~ServerLink()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QStringList ServerLink::serviceFiles()
{
    return ServiceFile::files();
}

bool ServerLink::serviceConfigured()
{
    return ServiceFile::configured();
}

// Pupils get the user and password of the service. With the default settings the options carry
// connect_timeout=2, in seconds, and statement_timeout=3000, in milliseconds.
QString ServerLink::connectOptions() const
{
    // Values come from this program only; no outside text goes in here.
    QString options = QStringLiteral("service=%1 sslmode=verify-full connect_timeout=%2 "
                                     "application_name=infotest "
                                     "options='-c statement_timeout=%3'")
                              .arg(Service)
                              .arg(m_settings.connectTimeoutSeconds)
                              .arg(m_settings.statementTimeoutMs);
    // An empty password keeps the service's (the pupils') password out, so
    // that libpq looks in the teacher's ~/.pgpass instead.
    if (m_settings.role == Role::Teacher)
        options += QStringLiteral(" password=''");
    return options;
}

ServerError ServerLink::open()
{
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    // isOpen() is the driver's own flag and can outlive a lost connection, so libpq's status is
    // asked as well. A broken connection is closed here and opened again below under the same
    // name.
    if (db.isOpen()) {
        PGconn *conn = handleOf(db);
        if (conn && PQstatus(conn) == CONNECTION_OK)
            return {};
        db.close();
    }
    if (m_settings.role == Role::Teacher)
        db.setUserName(m_settings.user.isEmpty() ? accountName() : m_settings.user);
    db.setConnectOptions(connectOptions());
    if (db.open())
        return {};
    // A failed login is told from an absent server by the message text; what matches none of the
    // phrases stays Unreachable.
    ServerError e;
    e.kind = ServerError::Kind::Unreachable;
    e.text = db.lastError().databaseText().trimmed();
    if (e.text.contains(QLatin1String("password authentication failed"))
        || e.text.contains(QLatin1String("no pg_hba.conf entry"))
        || e.text.contains(QLatin1String("Peer authentication failed")))
        e.kind = ServerError::Kind::NotAllowed;
    return e;
}

void ServerLink::close()
{
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

bool ServerLink::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

// The false keeps Qt from opening the connection by itself; before the first open() the result is
// invalid.
QSqlDatabase ServerLink::database() const
{
    return QSqlDatabase::database(m_name, false);
}
