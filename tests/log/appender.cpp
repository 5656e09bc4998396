// One copy of the program finishing tests: waits in the current directory
// until the file "go" appears, so that all copies start together, then
// appends `count` records named after its number.
//   resultslog_appender <number> <count>
#include "ResultsLog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int number = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);

    for (int waited = 0; !QFileInfo::exists(QStringLiteral("go")); ++waited) {
        if (waited > 60000)
            return 3;
        QThread::msleep(1);
    }

    // Long names make each write large, so an interleaving would show.
    const QString padding(400, QChar(u'ж'));
    const ResultsLog log;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("процесс %1 запись %2 %3").arg(number).arg(i).arg(padding);
        const ResultsLog::Outcome outcome =
                log.append(name, QStringLiteral("оценки: 5, 4"), QDateTime::currentDateTime());
        if (!outcome) {
            std::fprintf(stderr, "%s\n", outcome.message.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
