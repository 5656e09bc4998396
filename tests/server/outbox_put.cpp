// outbox_put FOLDER: writes one attempt into FOLDER as the pupil's program
// does and prints the file's path (for the spool's permission test).
#include "Outbox.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 64;
    ServerAttempt::Attempt a;
    a.id = QUuid::createUuid();
    a.name = QStringLiteral("Ученик");
    a.finishedAt = QDateTime::currentDateTime();
    a.startedAt = a.finishedAt.addSecs(-60);
    QString path;
    if (const int error = Outbox::put(QString::fromLocal8Bit(argv[1]), a, &path)) {
        QTextStream(stderr) << std::strerror(error) << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << path << Qt::endl;
    return 0;
}
