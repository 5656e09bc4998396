#include "ServerSource.h"

#include "ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

// The module's entry, loaded once; null with the reason when it cannot be.
MakeServerConnection loadModule(QString *problem)
{
    static QString failure;
    static const MakeServerConnection make = [] {
        // Installed in the package's folder under the program's prefix
        // (bin/../lib/...), whatever the prefix; in the build tree where the
        // build puts it.
        const QStringList places{
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(INFOTEST_SERVER_MODULE)),
                QStringLiteral(INFOTEST_SERVER_MODULE_BUILT)};
        for (const QString &path : places) {
            QLibrary module(path);
            if (auto entry = reinterpret_cast<MakeServerConnection>(module.resolve(MakeServerConnectionName)))
                return entry;
            failure = module.errorString();
        }
        return MakeServerConnection(nullptr);
    }();
    if (!make && problem)
        *problem = failure;
    return make;
}

} // namespace

ServerSource::ServerSource(QObject *parent) : QObject(parent) {}

ServerSource::~ServerSource() = default;

ServerSource *ServerSource::make(const ServerLink::Settings &settings, QObject *parent, QString *problem)
{
    const MakeServerConnection makeConnection = loadModule(problem);
    if (!makeConnection)
        return nullptr;
    auto *source = new ServerSource(parent);
    ServerConnection::Events events;
    events.loaded = [source](const AttemptQuery &query, const QList<ServerAttempt::Stored> &attempts,
                             const QStringList &classes, const ServerError &error, const QString &server) {
        Q_EMIT source->loaded(query, attempts, classes, error, server);
    };
    events.archived = [source](int count, const ServerError &error) { Q_EMIT source->archived(count, error); };
    events.changed = [source](const QString &payload) { Q_EMIT source->changed(payload); };
    // The answers are queued to the source itself: they go with it.
    source->m_connection.reset(makeConnection(settings, events, source));
    return source;
}

void ServerSource::load(const AttemptQuery &query)
{
    m_lastQuery = query;
    ++m_loads;
    m_connection->load(query);
}

void ServerSource::archive(const QList<QUuid> &ids)
{
    m_connection->archive(ids);
}
