// The teacher's side of the shared-folder tests, in a process of its own.
//   share_tool clear
//     clears the results file of the current directory as the program does;
//     the warning, if any, goes to stderr and the exit code is 1.
//   share_tool probe FOLDER
//     prints what the program learns of FOLDER: whether its locks reach
//     other computers, and whether a record's room can be reserved there:
//       locks: shared|local TYPE MOUNT-POINT        (by the folder's path)
//       file locks: shared|local TYPE MOUNT-POINT   (by a file open there)
//       room: reserved|no room|not supported|failed
#include "MountLocks.h"
#include "RecordRoom.h"
#include "ResultsLog.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

void printLocks(const char *label, const MountLocks::Verdict &verdict)
{
    if (verdict.shared)
        std::printf("%s: shared\n", label);
    else
        std::printf("%s: local %s %s\n", label, verdict.mount->fsType.toUtf8().constData(),
                    verdict.mount->mountPoint.toUtf8().constData());
}

int probe(const QString &folder)
{
    printLocks("locks", MountLocks::forPath(folder));
    const QByteArray path = QFile::encodeName(folder) + "/probe.tmp";
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.constData());
        return 1;
    }
    printLocks("file locks", MountLocks::forFile(fd));
    const RecordRoom::Reservation reservation = RecordRoom::reserve(fd, 0, 512);
    ::close(fd);
    ::unlink(path.constData());
    const char *room = "failed";
    switch (reservation.outcome) {
    case RecordRoom::Outcome::Reserved:
        room = "reserved";
        break;
    case RecordRoom::Outcome::NoRoom:
        room = "no room";
        break;
    case RecordRoom::Outcome::NotSupported:
        room = "not supported";
        break;
    case RecordRoom::Outcome::Failed:
        break;
    }
    std::printf("room: %s\n", room);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "clear") == 0) {
        const ResultsLog::Outcome outcome = ResultsLog().clear();
        if (!outcome)
            std::fprintf(stderr, "%s\n", outcome.message.toUtf8().constData());
        return outcome.ok ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "probe") == 0)
        return probe(QFile::decodeName(argv[2]));
    std::fprintf(stderr, "usage: share_tool clear | share_tool probe FOLDER\n");
    return 2;
}
