#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

class QSqlError;

// Why a talk with the classroom server did not succeed, and what the caller
// should do about it.
struct ServerError {
    enum class Kind {
        None,
        // The server could not be reached or gave up (no network, server
        // stopped, timeout, connection lost): try again later, nothing was lost.
        Unreachable,
        // The server refused the data itself: sending it again cannot succeed.
        Refused,
        // The server is reached but does not let this login do it (password,
        // rights, missing schema): the administrator must act; try again later.
        NotAllowed,
    };
    Kind kind = Kind::None;
    QString sqlState; // PostgreSQL's five-character code, empty when none
    QString text;     // the server's or libpq's own message

    explicit operator bool() const { return kind != Kind::None; }
    static ServerError fromSql(const QSqlError &error);
};

// One connection to the classroom server through the libpq connection
// service "infotest" (PGSERVICEFILE, ~/.pg_service.conf, or the system's
// pg_service.conf), always with TLS and the server's certificate checked
// against the root certificate the service names (sslrootcert). A link
// belongs to the thread that creates it: it opens a connection of its own,
// named uniquely, and removes it when destroyed.
class ServerLink {
public:
    enum class Role {
        // The pupils' login of the service (its user and password).
        Pupil,
        // A teacher: the service's host, port and database, but the
        // teacher's own login (peer on the server's computer, or ~/.pgpass),
        // never the pupils' user or password.
        Teacher,
    };

    struct Settings {
        Role role = Role::Pupil;
        // The teacher's login name; empty: this computer's account name.
        QString user;
        int connectTimeoutSeconds = 2;
        int statementTimeoutMs = 3000;
    };

    static constexpr QStringView Service = u"infotest";
    static constexpr QStringView NotifyChannel = u"infotest_attempts";

    explicit ServerLink(const Settings &settings);
    ~ServerLink();
    ServerLink(const ServerLink &) = delete;
    ServerLink &operator=(const ServerLink &) = delete;

    // Whether the service "infotest" is configured for this account: where
    // it is not, the programs keep to their results file only.
    static bool serviceConfigured();
    // The service file libpq reads the service from, per-user first.
    static QStringList serviceFiles();

    // Opens the connection if it is not open, or no longer works.
    ServerError open();
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    const Settings &settings() const { return m_settings; }

private:
    QString connectOptions() const;

    Settings m_settings;
    QString m_name;
};
