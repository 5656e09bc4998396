/*
 * Reads and archives attempts over a teacher's ServerLink and reports the server's notifications
 * through changed(). The reading and archiving calls go through ensureOpen(), which reopens a lost
 * connection, renews the cancel handle and restores the subscription. The queries then run on the
 * calling thread and hand back rows or a ServerError. The cancel handle has its own lock, so that
 * cancel() can reach a query that is still blocking another thread.
 */
#include "TeacherReader.h"

#include <QSocketNotifier>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>

namespace {

// The role is set here whatever the caller passed, so a reader cannot log in as the pupils.
ServerLink::Settings asTeacher(ServerLink::Settings settings)
{
    settings.role = ServerLink::Role::Teacher;
    return settings;
}

// Takes the array's text without its braces: "{2,0,3}" gives 2, 0, 3 and leaves the other twelve
// answers at 0. Items past the fifteenth are ignored.
ServerAttempt::Answers answersFromArray(const QString &text)
{
    ServerAttempt::Answers answers{};
    const QStringList items = QStringView(text).mid(1, text.size() - 2).toString().split(u',');
    for (int i = 0; i < ServerAttempt::Questions && i < items.size(); ++i)
        answers[i] = items.at(i).toInt();
    return answers;
}

// A list of ids as PostgreSQL's array text, for one bound uuid[] parameter.
QString uuidArray(const QList<QUuid> &ids)
{
    QStringList items;
    for (const QUuid &id : ids)
        items << id.toString(QUuid::WithoutBraces);
    // Each id goes in without its own braces, since braces delimit the array itself. An empty list
    // becomes "{}", a valid empty array.
    return u'{' + items.join(u',') + u'}';
}

PGconn *connectionOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver() || !db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

} // namespace

// Nothing is opened here; the first call that needs the server does it.
TeacherReader::TeacherReader(ServerLink::Settings settings, QObject *parent)
    : QObject(parent), m_link(asTeacher(settings))
{
}

// Taking the lock waits for a cancel() still in progress before its handle is freed.
TeacherReader::~TeacherReader()
{
    const QMutexLocker lock(&m_cancelLock);
    PQfreeCancel(static_cast<PGcancel *>(m_cancel));
}

ServerError TeacherReader::ensureOpen()
{
    if (ServerError e = m_link.open()) {
        // The server asked for a password the teacher's ~/.pgpass does not
        // hold: a login to set up, not a server away.
        if (e.text.contains(QLatin1String("no password supplied")))
            e.kind = ServerError::Kind::NotAllowed;
        return e;
    }
    // open() may have replaced the connection, and a handle from the old one would cancel nothing
    // on the new one.
    keepCancel();
    // A connection made anew (the old one lost) listens anew.
    if (m_subscribed || receivers(SIGNAL(changed(QString))) > 0)
        return subscribe();
    return {};
}

// A PGcancel is made from the connection but used apart from it, so cancel() need not touch a
// PGconn that another thread is working with. While the connection is the same, the handle is
// kept.
void TeacherReader::keepCancel()
{
    PGconn *conn = connectionOf(m_link.database());
    const QMutexLocker lock(&m_cancelLock);
    if (conn == m_cancelConnection)
        return;
    PQfreeCancel(static_cast<PGcancel *>(m_cancel));
    m_cancel = conn ? PQgetCancel(conn) : nullptr;
    m_cancelConnection = conn;
}

// Asks the server to stop the running query and does not wait for that query's result. The blocked
// call then returns by itself with an error, which fromSql() turns into Unreachable; if the query
// has already ended, nothing changes.
void TeacherReader::cancel()
{
    const QMutexLocker lock(&m_cancelLock);
    char reason[256];
    if (m_cancel)
        PQcancel(static_cast<PGcancel *>(m_cancel), reason, int(sizeof reason));
}

// Reads what the current connection holds and opens none; without one the name is empty.
QString TeacherReader::serverName() const
{
    PGconn *conn = connectionOf(m_link.database());
    return conn ? QString::fromLocal8Bit(PQhost(conn)) : QString();
}

// Can be called again after each reconnect: the channel, the signal connection and the socket
// watch are each renewed only where needed. It calls the link's open() directly, because
// ensureOpen() calls this method and the two would otherwise recurse.
ServerError TeacherReader::subscribe()
{
    if (const ServerError e = m_link.open())
        return e;
    keepCancel();
    QSqlDriver *driver = m_link.database().driver();
    // The driver forgets its channels when its connection closes; it stays
    // the same object, heard once.
    if (!driver->subscribedToNotifications().contains(ServerLink::NotifyChannel.toString())
        && !driver->subscribeToNotification(ServerLink::NotifyChannel.toString()))
        return ServerError::fromSql(driver->lastError());
    if (m_heardDriver != driver) {
        m_heardDriver = driver;
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                    Q_EMIT changed(payload.toString());
                });
    }
    // A connection that the server closed (restarted, or the backend
    // ended) would leave the driver deaf without a word: the socket is
    // watched beside the driver's own watch, and its closing said.
    PGconn *conn = connectionOf(m_link.database());
    if (conn && conn != m_watchedConnection) {
        m_watchedConnection = conn;
        // The old watch belongs to the previous connection's socket and must go before the new one
        // is made.
        delete m_watch;
        m_watch = new QSocketNotifier(PQsocket(conn), QSocketNotifier::Read, this);
        // The comparison comes first, so that libpq is not called with a connection the link has
        // already replaced. A socket closed by the server keeps reporting itself readable, so the
        // watch has to be dropped then or it would fire without end.
        connect(m_watch, &QSocketNotifier::activated, this, [this, conn] {
            // What is read waits in libpq for the driver, which reads it
            // on the same wake.
            if (conn == connectionOf(m_link.database()) && PQconsumeInput(conn) && PQstatus(conn) == CONNECTION_OK)
                return;
            // The notifier is still emitting this signal, so it is deleted later and not at once.
            m_watch->deleteLater();
            m_watch = nullptr;
            m_watchedConnection = nullptr;
            // The empty text tells listeners that the connection was lost. m_subscribed stays
            // true, so the next call through ensureOpen() reconnects and subscribes again.
            Q_EMIT changed(QString());
        });
    }
    m_subscribed = true;
    return {};
}

ServerError TeacherReader::classes(bool withArchived, QStringList &out)
{
    out.clear();
    if (const ServerError e = ensureOpen())
        return e;
    // One step of the class index per class, not a pass over every attempt.
    const QString archived = withArchived ? QString() : QStringLiteral(" AND a.archived_at IS NULL");
    // Each step looks up the smallest class greater than the last. With 7А, 7Б and 8А stored, the
    // steps give these three and then NULL, which ends the recursion and is dropped by the last
    // WHERE. The one arg() fills both places of %1, so the first step and the later ones filter
    // alike.
    const QString sql = QStringLiteral(
            "WITH RECURSIVE c(class) AS ("
            " (SELECT a.class FROM infotest.attempts a WHERE true%1 ORDER BY a.class LIMIT 1)"
            " UNION ALL"
            " SELECT (SELECT a.class FROM infotest.attempts a WHERE a.class > c.class%1 ORDER BY a.class LIMIT 1)"
            " FROM c WHERE c.class IS NOT NULL)"
            " SELECT class FROM c WHERE class IS NOT NULL")
                                .arg(archived);
    QSqlQuery q(m_link.database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return ServerError::fromSql(q.lastError());
    while (q.next())
        out.append(q.value(0).toString());
    return {};
}

ServerError TeacherReader::attempts(const AttemptQuery &query, QList<ServerAttempt::Stored> &out)
{
    out.clear();
    if (const ServerError e = ensureOpen())
        return e;

    // The conditions are fixed texts chosen by which filters are set; every
    // value is a bound parameter.
    QStringList where;
    // Values are bound by position, so each must be added in the same order as its "?" in the
    // conditions.
    QVariantList values;
    if (query.withoutClass) {
        where << QStringLiteral("a.class = ''");
    } else if (!query.className.isEmpty()) {
        where << QStringLiteral("a.class = ?");
        values << query.className;
    }
    // An empty list of ids means no filter here, not an empty result.
    if (!query.ids.isEmpty()) {
        where << QStringLiteral("a.id = ANY (CAST(? AS uuid[]))");
        values << uuidArray(query.ids);
    }
    if (query.from.isValid()) {
        where << QStringLiteral("a.finished_at >= CAST(? AS timestamptz)");
        values << query.from.startOfDay().toString(Qt::ISODateWithMs);
    }
    // The last day is included: a query up to the 10th asks for times before the start of the
    // 11th.
    if (query.to.isValid()) {
        where << QStringLiteral("a.finished_at < CAST(? AS timestamptz)");
        values << query.to.addDays(1).startOfDay().toString(Qt::ISODateWithMs);
    }
    if (!query.withArchived)
        where << QStringLiteral("a.archived_at IS NULL");

    QString sql = columns(QStringLiteral("infotest.attempts"));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // The id settles the order of attempts finished at the same moment, so it does not change
    // between reads.
    sql += QStringLiteral(" ORDER BY a.finished_at, a.id");
    return readRows(sql, values, out);
}

// Rows come in the order of conflict_id and have the same form as attempts, with the conflict
// count 0 and the archive fields empty.
ServerError TeacherReader::conflicts(const QUuid &id, QList<ServerAttempt::Stored> &out)
{
    out.clear();
    if (const ServerError e = ensureOpen())
        return e;
    return readRows(columns(QStringLiteral("infotest.attempt_conflicts"))
                            + QStringLiteral(" WHERE a.id = CAST(? AS uuid) ORDER BY a.conflict_id"),
                    {id.toString(QUuid::WithoutBraces)}, out);
}

// The order of the columns is a contract with readRows(), which reads them by index from 0 to 18;
// a change here needs the same change there. The table name goes into the SQL as text, so it must
// stay one of the callers' fixed names.
QString TeacherReader::columns(const QString &table)
{
    // Times as UTC text with milliseconds, read back exactly whatever the
    // server's and this computer's time zones.
    const auto time = [](const QString &column) {
        return QStringLiteral("to_char(%1 AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')").arg(column);
    };
    // The conflicts table gets constants in place of the count and the archive columns, so both
    // tables yield the same nineteen columns.
    const bool attempts = table == u"infotest.attempts";
    return QStringLiteral("SELECT a.id::text, a.name, a.class, a.computer, %1, %2, "
                          "a.minutes_allowed, a.time_ran_out, a.answers::text, "
                          "a.points1, a.grade1, a.points2, a.grade2, a.final_grade, %3, "
                          "coalesce(host(a.client_address), ''), %4, %5, %6 FROM %7 a")
            .arg(time(QStringLiteral("a.started_at")), time(QStringLiteral("a.finished_at")),
                 time(QStringLiteral("a.received_at")),
                 attempts ? QStringLiteral("(SELECT count(*) FROM infotest.attempt_conflicts c WHERE c.id = a.id)")
                          : QStringLiteral("0"),
                 attempts ? time(QStringLiteral("a.archived_at")) : QStringLiteral("NULL"),
                 attempts ? QStringLiteral("coalesce(a.archived_by::text, '')") : QStringLiteral("''"), table);
}

// Appends to out without clearing it, which the callers do before they open the connection. The
// values must match the "?" marks of the SQL in number and order.
ServerError TeacherReader::readRows(const QString &sql, const QVariantList &values, QList<ServerAttempt::Stored> &out)
{
    QSqlQuery q(m_link.database());
    // Rows are read once from first to last, so Qt need not keep those already passed; this has to
    // be set before exec().
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!ok || !q.exec())
        return ServerError::fromSql(q.lastError());
    // The text ends in "Z" and is read as UTC, then shown in local time. A NULL, as for an attempt
    // not archived, gives empty text and so an invalid time.
    const auto time = [&](int column) {
        return QDateTime::fromString(q.value(column).toString(), Qt::ISODateWithMs).toLocalTime();
    };
    while (q.next()) {
        ServerAttempt::Stored s;
        s.attempt.id = QUuid::fromString(q.value(0).toString());
        s.attempt.name = q.value(1).toString();
        s.attempt.className = q.value(2).toString();
        s.attempt.computer = q.value(3).toString();
        s.attempt.startedAt = time(4);
        s.attempt.finishedAt = time(5);
        s.attempt.minutesAllowed = q.value(6).toInt();
        s.attempt.timeRanOut = q.value(7).toBool();
        s.attempt.answers = answersFromArray(q.value(8).toString());
        s.grades.points1 = q.value(9).toInt();
        s.grades.grade1 = q.value(10).toInt();
        s.grades.points2 = q.value(11).toInt();
        s.grades.grade2 = q.value(12).toInt();
        s.grades.finalGrade = q.value(13).toInt();
        s.receivedAt = time(14);
        s.clientAddress = q.value(15).toString();
        s.conflicts = q.value(16).toInt();
        s.archivedAt = time(17);
        s.archivedBy = q.value(18).toString();
        out.append(s);
    }
    return {};
}

// The server's function does the archiving and returns the number passed on in count, which stays
// 0 on failure. Unlike in attempts(), an empty list is sent as it is, as "{}".
ServerError TeacherReader::archive(const QList<QUuid> &ids, int &count)
{
    count = 0;
    if (const ServerError e = ensureOpen())
        return e;
    QSqlQuery q(m_link.database());
    q.prepare(QStringLiteral("SELECT infotest.archive_attempts(CAST(? AS uuid[]))"));
    q.addBindValue(uuidArray(ids));
    if (!q.exec() || !q.next())
        return ServerError::fromSql(q.lastError());
    count = q.value(0).toInt();
    return {};
}
