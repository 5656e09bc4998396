// server_submitter COUNT TAG: one pupil's computer handing in COUNT tests,
// each sent twice (as a computer does that did not hear the first answer),
// with TAG as its computer's name. Exits 0 when every first send was stored
// and every second answered as repeated with the same grades.

#include "PupilSubmit.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const int count = QByteArray(argv[1]).toInt();
    const QString tag = QString::fromLocal8Bit(argv[2]);
    PupilSubmit submit;
    for (int i = 0; i < count; ++i) {
        ServerAttempt::Attempt a;
        a.id = QUuid::createUuid();
        a.name = QStringLiteral("Ученик %1").arg(i);
        a.className = QStringLiteral("9А");
        a.computer = tag;
        a.finishedAt = QDateTime::currentDateTime();
        a.startedAt = a.finishedAt.addSecs(-600);
        for (int &answer : a.answers)
            answer = int(QRandomGenerator::global()->bounded(5));
        ServerAttempt::Reply first;
        ServerAttempt::Reply again;
        ServerError e = submit.submit(a, first);
        if (!e)
            e = submit.submit(a, again);
        if (e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(tag), qPrintable(e.text));
            return 1;
        }
        if (first.outcome != ServerAttempt::Reply::Outcome::Stored
            || again.outcome != ServerAttempt::Reply::Outcome::Repeated || first.grade1 != again.grade1
            || first.grade2 != again.grade2 || first.points1 != again.points1) {
            std::fprintf(stderr, "%s: attempt %d answered wrongly\n", qPrintable(tag), i);
            return 1;
        }
    }
    return 0;
}
