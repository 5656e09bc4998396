#pragma once

#include "ServerAttempt.h"
#include "ServerLink.h"
#include "TeacherReader.h"

#include <QObject>
#include <QStringList>

#include <memory>

class ServerConnection;

// The classroom server as the results window reads it. The talk itself runs
// in the module infotest-results-server (on a thread of its own, with a
// connection of its own), loaded only when a server is opened, so that the
// program without a server loads neither Qt SQL nor libpq. Requests are
// answered by signals on the window's thread, in the order they were made.
class ServerSource final : public QObject {
    Q_OBJECT
public:
    // Loads the module and makes a source for the teacher's login in
    // `settings` (empty user: this computer's account); null, with the
    // reason in `problem`, when the module cannot be loaded.
    static ServerSource *make(const ServerLink::Settings &settings, QObject *parent, QString *problem);
    // Stops a statement that runs and waits for the module's thread to end.
    ~ServerSource() override;

    // Reads the attempts `query` selects and, unless it names attempts by
    // id, the server's classes; `loaded` follows. The first request connects
    // and starts listening for new attempts.
    void load(const AttemptQuery &query);
    // Archives the attempts; `archived` follows.
    void archive(const QList<QUuid> &ids);

    // What the latest load asked for, and how many loads were asked (tests).
    const AttemptQuery &lastQuery() const { return m_lastQuery; }
    int loadCount() const { return m_loads; }

Q_SIGNALS:
    // `server`: the computer reached, as the service names it.
    void loaded(const AttemptQuery &query, const QList<ServerAttempt::Stored> &attempts,
                const QStringList &classes, const ServerError &error, const QString &server);
    void archived(int count, const ServerError &error);
    // An attempt came in (payload: its id) or attempts were archived.
    void changed(const QString &payload);

private:
    explicit ServerSource(QObject *parent);

    std::unique_ptr<ServerConnection> m_connection;
    AttemptQuery m_lastQuery;
    int m_loads = 0;
};
