// The module infotest-results-server: the talk with the classroom server on
// a thread of its own, with a connection of its own, so that a slow or lost
// server never holds the results window.

#include "ServerConnection.h"

#include <QAtomicInteger>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace {

class ServerThread final : public ServerConnection {
public:
    ServerThread(const ServerLink::Settings &settings, const Events &events, QObject *context)
        : m_events(events), m_context(context), m_reader(new TeacherReader(settings))
    {
        // The reader opens its connection on first use, so on the thread.
        m_reader->moveToThread(&m_thread);
        // Heard on the thread, told on the context's.
        QObject::connect(m_reader, &TeacherReader::changed, context,
                         [this](const QString &payload) { m_events.changed(payload); });
        m_thread.setObjectName(QStringLiteral("ServerThread"));
        m_thread.start();
    }

    // Stops a statement that runs and waits for the thread to end.
    ~ServerThread() override
    {
        m_stopping = 1;
        m_reader->cancel();
        TeacherReader *reader = m_reader;
        QMetaObject::invokeMethod(reader, [reader] { delete reader; });
        m_thread.quit();
        m_thread.wait();
    }

    void load(const AttemptQuery &query) override
    {
        onThread([this, query] {
            QList<ServerAttempt::Stored> attempts;
            QStringList classes;
            ServerError error = m_reader->attempts(query, attempts);
            if (!error && query.ids.isEmpty())
                error = m_reader->classes(query.withArchived, classes);
            const QString server = m_reader->serverName();
            tell([=, this] { m_events.loaded(query, attempts, classes, error, server); });
        });
    }

    void archive(const QList<QUuid> &ids) override
    {
        onThread([this, ids] {
            int count = 0;
            const ServerError error = m_reader->archive(ids, count);
            tell([=, this] { m_events.archived(count, error); });
        });
    }

private:
    // Runs `work` on the thread, unless the connection is going.
    template <typename Work>
    void onThread(Work work)
    {
        QMetaObject::invokeMethod(m_reader, [this, work] {
            if (!m_stopping.loadRelaxed())
                work();
        });
    }
    // Runs `answer` on the context's thread; dropped once the context or
    // this connection is gone (the context's queued calls go with it).
    template <typename Answer>
    void tell(Answer answer)
    {
        QMetaObject::invokeMethod(m_context, [this, answer] {
            if (!m_stopping.loadRelaxed())
                answer();
        });
    }

    Events m_events;
    QObject *m_context;
    QThread m_thread;
    TeacherReader *m_reader; // lives on m_thread
    QAtomicInteger<int> m_stopping = 0;
};

} // namespace

extern "C" Q_DECL_EXPORT ServerConnection *infotest_make_server_connection(const ServerLink::Settings &settings,
                                                                           const ServerConnection::Events &events,
                                                                           QObject *context)
{
    return new ServerThread(settings, events, context);
}
