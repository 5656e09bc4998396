#pragma once

#include "FileResultsStore.h"
#include "ResultsStore.h"
#include "ServerAttempt.h"

#include <QObject>
#include <QString>

// Results on a computer whose classroom has a server: each finished test is
// appended to res.dt as always, then written durably to the outbox (Outbox)
// and handed to the delivery program, which sends it. The finish waits for
// the delivery at most `wait`, with the window's events going on; after that
// the attempt stays in the outbox, and the package's delivery job (or a
// later delivery) sends it. This program loads nothing of the database
// client: the delivery program does the talking.
//
// Reading and clearing are the computer's own res.dt, as without a server.
class ServerResultsStore final : public QObject, public ResultsStore {
    Q_OBJECT
public:
    static constexpr int DefaultWaitMs = 3000;

    // `deliverProgram`: the delivery program to start; `outbox`: where the
    // attempts wait (Outbox::defaultFolder()).
    ServerResultsStore(QString deliverProgram, QString outbox, int waitMs = DefaultWaitMs,
                       QObject *parent = nullptr);
    ~ServerResultsStore() override;

    void store(const FinishedTest &test, Done done) override;
    void read(Done done) override;
    void clear(Done done) override;

    // The attempt as the server takes it: the name and the class as the
    // results file's reader parses them from the record, this computer's
    // host name, the answers numbered as the server counts them.
    static ServerAttempt::Attempt attemptOf(const FinishedTest &test);

    // The delivery program beside `programDir` (the build folder), else the
    // installed one of the same prefix.
    static QString deliverProgramFor(const QString &programDir);

private:
    void forward(const FinishedTest &test, Outcome outcome, Done done);

    FileResultsStore m_file;
    QString m_deliverProgram;
    QString m_outbox;
    int m_waitMs;
};

// The result page's line on where the result went.
namespace ServerStoreTexts {
inline const QString Delivered = QStringLiteral("Результат передан учителю.");
inline const QString Queued =
        QStringLiteral("Результат сохранён и будет передан учителю, как только сервер станет доступен.");
inline const QString Refused = QStringLiteral("Сервер не принял результат: сообщите учителю.");
inline const QString NotSaved = QStringLiteral("Результат не удалось сохранить для передачи учителю: %1");
} // namespace ServerStoreTexts
