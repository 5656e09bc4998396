#include "ServerSource.h"

#include <QMetaObject>

ServerSource::ServerSource(ServerLink::Settings settings, QObject *parent)
    : QObject(parent), m_reader(new TeacherReader(settings))
{
    // The reader opens its connection on first use, so on the thread.
    m_reader->moveToThread(&m_thread);
    // Heard on the thread, told on the window's.
    connect(m_reader, &TeacherReader::changed, this, &ServerSource::changed);
    m_thread.setObjectName(QStringLiteral("ServerSource"));
    m_thread.start();
}

ServerSource::~ServerSource()
{
    m_stopping = 1;
    m_reader->cancel();
    TeacherReader *reader = m_reader;
    QMetaObject::invokeMethod(reader, [reader] { delete reader; });
    m_thread.quit();
    m_thread.wait();
}

template <typename Work>
void ServerSource::onThread(Work work)
{
    QMetaObject::invokeMethod(m_reader, [this, work] {
        if (!m_stopping.loadRelaxed())
            work();
    });
}

void ServerSource::load(const AttemptQuery &query)
{
    m_lastQuery = query;
    ++m_loads;
    onThread([this, query] {
        QList<ServerAttempt::Stored> attempts;
        QStringList classes;
        ServerError error = m_reader->attempts(query, attempts);
        if (!error && query.ids.isEmpty())
            error = m_reader->classes(query.withArchived, classes);
        const QString server = m_reader->serverName();
        QMetaObject::invokeMethod(this, [=, this] { Q_EMIT loaded(query, attempts, classes, error, server); });
    });
}

void ServerSource::archive(const QList<QUuid> &ids)
{
    onThread([this, ids] {
        int count = 0;
        const ServerError error = m_reader->archive(ids, count);
        QMetaObject::invokeMethod(this, [=, this] { Q_EMIT archived(count, error); });
    });
}
