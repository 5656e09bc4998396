#pragma once

#include "ServerAttempt.h"
#include "ServerLink.h"
#include "TeacherReader.h"

#include <QAtomicInteger>
#include <QObject>
#include <QStringList>
#include <QThread>

// The classroom server as the results window reads it: every talk with the
// server runs on a thread of its own, with a connection of its own, so that
// a slow or lost server never holds the window. Requests are answered by
// signals on the window's thread, in the order they were made.
class ServerSource final : public QObject {
    Q_OBJECT
public:
    // `settings`: the teacher's login (empty user: this computer's account).
    explicit ServerSource(ServerLink::Settings settings = {}, QObject *parent = nullptr);
    // Stops a statement that runs and waits for the thread to end.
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
    // Runs `work` on the thread, unless the source is going.
    template <typename Work>
    void onThread(Work work);

    QThread m_thread;
    TeacherReader *m_reader; // lives on m_thread
    QAtomicInteger<int> m_stopping = 0;
    AttemptQuery m_lastQuery;
    int m_loads = 0;
};
