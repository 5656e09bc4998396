// A copy of the program finishing tests, in a process of its own.
//   resultslog_appender <number> <count>
//     waits in the current directory until the file "go" appears, so that all
//     copies start together, then appends `count` records named after its
//     number.
//   resultslog_appender once <name>
//     appends one record for `name`; the warning, if any, goes to stderr and
//     the exit code is 1.
//   resultslog_appender clear -
//     clears the file as the teacher's double-click does; the warning, if
//     any, goes to stderr and the exit code is 1.
// Like the program, it leaves signals to ResultsLog.
#include "ResultsLog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int report(const ResultsLog::Outcome &outcome)
{
    if (!outcome)
        std::fprintf(stderr, "%s\n", outcome.message.toUtf8().constData());
    return outcome.ok ? 0 : 1;
}

bool appendOne(const ResultsLog &log, const QString &name)
{
    return report(log.append(name, QStringLiteral("оценки: 5, 4"), QDateTime::currentDateTime())) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const ResultsLog log;
    if (std::strcmp(argv[1], "once") == 0)
        return appendOne(log, QString::fromUtf8(argv[2])) ? 0 : 1;
    if (std::strcmp(argv[1], "clear") == 0)
        return report(log.clear());

    const int number = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);
    for (int waited = 0; !QFileInfo::exists(QStringLiteral("go")); ++waited) {
        if (waited > 60000)
            return 3;
        QThread::msleep(1);
    }

    // Long names make each write large, so an interleaving would show.
    const QString padding(400, QChar(u'ж'));
    for (int i = 0; i < count; ++i) {
        if (!appendOne(log, QStringLiteral("процесс %1 запись %2 %3").arg(number).arg(i).arg(padding)))
            return 1;
    }
    return 0;
}
