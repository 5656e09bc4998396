/*
 * Sends an attempt to the server as one call of the SQL function infotest.submit_attempt and reads
 * the grades from the row it returns. submit() wraps submitOnce(), which opens the link, prepares
 * the statement if there is none and runs it. The prepared query is kept between calls and belongs
 * to the current connection, so it is dropped whenever that connection is given up or the
 * statement fails.
 */
#include "PupilSubmit.h"

#include "ServerValues.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Whatever role the caller's settings name is replaced, so this class logs in as the pupils' role.
ServerLink::Settings asPupil(ServerLink::Settings settings)
{
    settings.role = ServerLink::Role::Pupil;
    return settings;
}

} // namespace

PupilSubmit::PupilSubmit(ServerLink::Settings settings) : m_link(asPupil(settings)) {}

// Defined here because the header only declares QSqlQuery, and unique_ptr needs the complete type
// to delete it.
PupilSubmit::~PupilSubmit() = default;

ServerError PupilSubmit::submit(const ServerAttempt::Attempt &attempt, ServerAttempt::Reply &reply)
{
    bool connected = false;
    ServerError e = submitOnce(attempt, reply, connected);
    // A failure to open the link leaves `connected` false and is returned at once; only a link
    // that opened and then failed earns the second try.
    if (e.kind == ServerError::Kind::Unreachable && connected) {
        // The connection may have died since the last submit (server
        // restarted, network back): one fresh connection, one more try.
        m_query.reset();
        m_link.close();
        e = submitOnce(attempt, reply, connected);
    }
    return e;
}

ServerError PupilSubmit::submitOnce(const ServerAttempt::Attempt &attempt, ServerAttempt::Reply &reply,
                                    bool &connected)
{
    connected = false;
    if (const ServerError e = m_link.open())
        return e;
    connected = true;
    if (!m_query) {
        m_query = std::make_unique<QSqlQuery>(m_link.database());
        m_query->setForwardOnly(true);
        if (!m_query->prepare(QStringLiteral(
                    "SELECT outcome, points1, grade1, points2, grade2, final_grade "
                    "FROM infotest.submit_attempt(CAST(? AS uuid), ?, ?, ?, CAST(? AS timestamptz), "
                    "CAST(? AS timestamptz), ?, ?, CAST(? AS smallint[]))"))) {
            // The error is copied out before reset() destroys the query that holds it.
            const ServerError e = ServerError::fromSql(m_query->lastError());
            m_query.reset();
            return e;
        }
    }
    QSqlQuery &q = *m_query;
    q.addBindValue(attempt.id.toString(QUuid::WithoutBraces));
    q.addBindValue(ServerValues::text(attempt.name));
    q.addBindValue(ServerValues::text(attempt.className));
    q.addBindValue(ServerValues::text(attempt.computer));
    q.addBindValue(ServerValues::timestamp(attempt.startedAt));
    q.addBindValue(ServerValues::timestamp(attempt.finishedAt));
    q.addBindValue(attempt.minutesAllowed);
    q.addBindValue(attempt.timeRanOut);
    q.addBindValue(ServerValues::answersArray(attempt.answers));
    if (!q.exec()) {
        ServerError e = ServerError::fromSql(q.lastError());
        m_query.reset();
        return e;
    }
    if (!q.next()) {
        ServerError e;
        // Reported as Unreachable, so an empty result also makes submit() reconnect and try once
        // more.
        e.kind = ServerError::Kind::Unreachable;
        e.text = QStringLiteral("the server gave no answer to a submit");
        return e;
    }
    const QString outcome = q.value(0).toString();
    reply.outcome = outcome == QLatin1String("repeated") ? ServerAttempt::Reply::Outcome::Repeated
                  : outcome == QLatin1String("conflict") ? ServerAttempt::Reply::Outcome::Conflict
                                                         : ServerAttempt::Reply::Outcome::Stored;
    reply.points1 = q.value(1).toInt();
    reply.grade1 = q.value(2).toInt();
    reply.points2 = q.value(3).toInt();
    reply.grade2 = q.value(4).toInt();
    reply.finalGrade = q.value(5).toInt();
    // Releases the result but keeps the statement prepared, ready for the next submit to bind new
    // values.
    q.finish();
    return {};
}
