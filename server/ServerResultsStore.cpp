#include "ServerResultsStore.h"

#include "Delivery.h"
#include "Outbox.h"
#include "ResultsRecord.h"
#include "ResultsText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>

#include <cstring>
#include <memory>

ServerResultsStore::ServerResultsStore(QString deliverProgram, QString outbox, int waitMs, QObject *parent)
    : QObject(parent), m_deliverProgram(std::move(deliverProgram)), m_outbox(std::move(outbox)), m_waitMs(waitMs)
{
}

// A delivery still running is stopped with the program: the attempt stays
// in the outbox, and the server stores an attempt once however often it comes.
ServerResultsStore::~ServerResultsStore() = default;

QString ServerResultsStore::deliverProgramFor(const QString &programDir)
{
    // Beside the program in its build folder; installed, in the prefix's
    // libexec (bin/../libexec/infotest).
    const QString beside = programDir + QStringLiteral("/infotest-deliver");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(programDir + QStringLiteral("/../libexec/infotest/infotest-deliver"));
}

ServerAttempt::Attempt ServerResultsStore::attemptOf(const FinishedTest &test)
{
    ServerAttempt::Attempt a;
    a.id = test.attempt;
    // Read back from the record itself, so that the server's name and class
    // are what the results file's reader makes of the same line.
    const QByteArray record = ResultsRecord::format(test.finished, test.name,
                                                    ResultsRecord::gradesText(test.result.grade1, test.result.grade2));
    const QList<ResultsRecord> parsed = ResultsRecord::parseText(QString::fromUtf8(record));
    if (!parsed.isEmpty() && parsed.first().valid) {
        a.name = parsed.first().pupil;
        a.className = parsed.first().className;
    } else {
        a.name = test.name.trimmed();
    }
    a.name = ResultsText::cutName(a.name);
    a.computer = QSysInfo::machineHostName();
    a.startedAt = test.started.isValid() ? test.started : test.finished;
    a.finishedAt = test.finished;
    a.minutesAllowed = test.minutesAllowed;
    a.timeRanOut = test.timeRanOut;
    std::array<int, ServerAttempt::Questions> selections{};
    for (int i = 0; i < ServerAttempt::Questions; ++i)
        selections[size_t(i)] = test.selections[size_t(i)];
    a.answers = ServerAttempt::answersFromSelections(selections);
    return a;
}

void ServerResultsStore::store(const FinishedTest &test, Done done)
{
    // res.dt first, exactly as without a server; then the outbox.
    m_file.store(test, [this, test, done = std::move(done)](const Outcome &written) {
        forward(test, written, done);
    });
}

void ServerResultsStore::forward(const FinishedTest &test, Outcome outcome, Done done)
{
    QString path;
    if (const int error = Outbox::put(m_outbox, attemptOf(test), &path)) {
        outcome.text = ServerStoreTexts::NotSaved.arg(QString::fromLocal8Bit(std::strerror(error)));
        done(outcome);
        return;
    }
    // Answered once: by the delivery's end, or by the wait's, whichever
    // comes first.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, outcome, done](const QString &note) mutable {
        if (*answered)
            return;
        *answered = true;
        outcome.text = note;
        done(outcome);
    };
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [process, answer](int code, QProcess::ExitStatus status) mutable {
        process->deleteLater();
        if (status == QProcess::NormalExit && code == Delivery::ExitDelivered)
            answer(ServerStoreTexts::Delivered);
        else if (status == QProcess::NormalExit && code == Delivery::ExitRefused)
            answer(ServerStoreTexts::Refused);
        else
            answer(ServerStoreTexts::Queued);
    });
    connect(process, &QProcess::errorOccurred, this, [process, answer](QProcess::ProcessError error) mutable {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            answer(ServerStoreTexts::Queued);
        }
    });
    QTimer::singleShot(m_waitMs, process, [answer]() mutable { answer(ServerStoreTexts::Queued); });
    process->start(m_deliverProgram, {path});
}

void ServerResultsStore::read(Done done)
{
    m_file.read(std::move(done));
}

void ServerResultsStore::clear(Done done)
{
    m_file.clear(std::move(done));
}
