// A copy of the program's journalling, in a process of its own, for the
// kill shim to stop at a chosen call.
//   journal_writer FOLDER ID N
//     claims the attempt ID and writes its running journal N times, on page
//     1, 2, … N, with page p's selection set to p % 4.
//   journal_writer FOLDER ID finish
//     in the current directory: journals the test as finished with its
//     record, appends the record to res.dt, journals it as recorded, then
//     removes the journal, as the program's finish does.
// Exit code 0 when all went through, 1 on a failure (the errno on stderr).
#include "Journal.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

int failed(const char *what, int error)
{
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QUuid attempt = QUuid::fromString(QString::fromLatin1(argv[2]));
    auto journal = Journal::claim(folder, attempt);
    if (!journal)
        return failed("claim", errno);

    const qint64 begin = QDateTime::currentMSecsSinceEpoch();
    JournalEntry entry;
    entry.attempt = attempt;
    entry.nameTyped = entry.nameRecorded = QStringLiteral("Петров, 8а");
    entry.beginUtcMs = entry.writtenUtcMs = begin;

    if (std::strcmp(argv[3], "finish") != 0) {
        const int count = std::atoi(argv[3]);
        for (int page = 1; page <= count; ++page) {
            entry.page = page;
            entry.selections[size_t(page)] = page % 4;
            entry.elapsedMs = page * 1000;
            entry.writtenUtcMs = begin + page * 1000;
            if (const int error = journal->write(entry))
                return failed("write", error);
        }
        return 0;
    }

    const QString grades = ResultsRecord::gradesText(5, 4);
    const QDateTime finished = QDateTime::currentDateTime();
    entry.state = JournalEntry::State::Finished;
    entry.page = 15;
    entry.record = ResultsRecord::format(finished, entry.nameTyped, grades);
    if (!ResultsFileMark::of(ResultsLog::fileName(), &entry.resultsFile))
        return failed("stat", errno);
    if (const int error = journal->write(entry))
        return failed("write finished", error);
    if (const ResultsLog::Outcome outcome = ResultsLog().append(entry.nameTyped, grades, finished); !outcome) {
        std::fprintf(stderr, "%s\n", outcome.message.toUtf8().constData());
        return 1;
    }
    entry.state = JournalEntry::State::Recorded;
    if (const int error = journal->write(entry))
        return failed("write recorded", error);
    if (const int error = journal->remove())
        return failed("remove", error);
    return 0;
}
