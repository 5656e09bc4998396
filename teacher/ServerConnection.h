#pragma once

#include "ServerAttempt.h"
#include "ServerLink.h"
#include "TeacherReader.h"

#include <QStringList>

#include <functional>

class QObject;

// The results window's talk with the classroom server, as the module
// infotest-results-server gives it: the module alone links Qt SQL and libpq,
// so that the program loads neither where no server is set up. Answers come
// through `Events`, on the thread of the `context` given at its making.
class ServerConnection {
public:
    struct Events {
        std::function<void(const AttemptQuery &, const QList<ServerAttempt::Stored> &, const QStringList &,
                           const ServerError &, const QString &)>
                loaded;
        std::function<void(int, const ServerError &)> archived;
        std::function<void(const QString &)> changed;
    };
    virtual ~ServerConnection() = default;
    // Reads the attempts `query` selects and, unless it names attempts by
    // id, the server's classes; `loaded` follows, `server` naming the
    // computer reached. The first request connects and starts listening.
    virtual void load(const AttemptQuery &query) = 0;
    virtual void archive(const QList<QUuid> &ids) = 0;
};

// The module's one entry: a connection for `settings` that answers through
// `events` on `context`'s thread.
using MakeServerConnection = ServerConnection *(*)(const ServerLink::Settings &settings,
                                                   const ServerConnection::Events &events, QObject *context);
inline constexpr char MakeServerConnectionName[] = "infotest_make_server_connection";
