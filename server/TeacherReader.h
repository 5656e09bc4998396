#pragma once

#include "ServerAttempt.h"
#include "ServerLink.h"

#include <QDate>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QObject>
#include <QUuid>

class QSocketNotifier;

// Which attempts the teacher opens: the filters go into the query, so that
// a class out of a school's years of attempts is read alone.
struct AttemptQuery {
    QString className;        // empty: every class
    QDate from;               // finished on or after this day; invalid: no limit
    QDate to;                 // finished on or before this day; invalid: no limit
    bool withArchived = false;
    // Only the attempts of pupils who gave no class (className is then not
    // looked at).
    bool withoutClass = false;
    // Only these attempts (as a notification names them); empty: no limit.
    QList<QUuid> ids;
};

// The teacher's side: reads attempts, archives them, and hears of new ones
// through the server's notifications. Lives on one thread (its link's);
// `changed` comes from that thread's event loop.
class TeacherReader : public QObject {
    Q_OBJECT

public:
    explicit TeacherReader(ServerLink::Settings settings = {}, QObject *parent = nullptr);
    ~TeacherReader() override;

    // The attempts that match, oldest finish first.
    ServerError attempts(const AttemptQuery &query, QList<ServerAttempt::Stored> &out);
    // The other content later sent under an attempt's id, oldest first
    // (kept aside by the server, never replacing the stored attempt).
    ServerError conflicts(const QUuid &id, QList<ServerAttempt::Stored> &out);
    // Marks the attempts archived, with this login and the server's time;
    // gives how many were archived now in `count`.
    ServerError archive(const QList<QUuid> &ids, int &count);
    // Starts listening for new and archived attempts; `changed` follows.
    ServerError subscribe();
    // The classes of the stored attempts (the archived ones too, or not), in
    // the server's order; "" stands for the attempts without a class.
    ServerError classes(bool withArchived, QStringList &out);
    // The computer the link reaches, as the service names it (after open()).
    QString serverName() const;
    // Asks the server to stop the statement this reader's thread is waiting
    // for, if any. Safe from any thread: a window that closes need not wait
    // for a long query to end.
    void cancel();

    ServerLink &link() { return m_link; }

Q_SIGNALS:
    // An attempt came in (payload: its id) or attempts were archived
    // (payload "archived"), by any computer; or the server closed the
    // connection (payload empty): whatever came meanwhile was not heard, and
    // the next request connects and listens again.
    void changed(const QString &payload);

private:
    ServerError ensureOpen();
    // The select list and table of the attempts or their conflicting copies,
    // aliased "a", in the column order readRows() reads.
    static QString columns(const QString &table);
    ServerError readRows(const QString &sql, const QVariantList &values, QList<ServerAttempt::Stored> &out);

    // Remembers how to cancel the open connection's statements.
    void keepCancel();

    ServerLink m_link;
    bool m_subscribed = false;
    QMutex m_cancelLock;
    void *m_cancel = nullptr; // libpq's PGcancel, under m_cancelLock
    const void *m_cancelConnection = nullptr; // the connection m_cancel cancels on
    const QObject *m_heardDriver = nullptr;   // the driver whose notifications are heard
    const void *m_watchedConnection = nullptr; // the connection whose closing m_watch sees
    QSocketNotifier *m_watch = nullptr;
};
