// The journal's write per click against its floor, in the same run: a bare
// write of the same bytes to one file and its flush (open, write, fsync,
// close). The journal adds the temporary file's rename and the folder's
// flush, which make the write survive a crash whole.
//   infotest-bench-journal [FOLDER] [ROUNDS]
// FOLDER (default ~/.local/state, where the journal lives) gets a temporary
// folder of its own; a tmpfs flushes nothing and measures little.
#include "Journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

double median(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    const size_t n = ns.size();
    return (n % 2 ? double(ns[n / 2]) : (ns[n / 2 - 1] + ns[n / 2]) / 2.0) / 1000.0;
}

bool bareWrite(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString base = args.size() > 1 ? args.at(1) : QDir::homePath() + QStringLiteral("/.local/state");
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 300;
    QDir().mkpath(base);
    QTemporaryDir dir(base + QStringLiteral("/infotest-bench-XXXXXX"));
    if (!dir.isValid() || rounds < 1) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
        return 1;
    }
    struct statfs fs {};
    ::statfs(QFile::encodeName(dir.path()).constData(), &fs);

    JournalEntry entry;
    entry.attempt = QUuid::createUuid();
    entry.nameTyped = entry.nameRecorded = QStringLiteral("Иванов Сергей, 7б");
    entry.beginUtcMs = entry.writtenUtcMs = 1'798'711'200'000;
    auto journal = Journal::claim(dir.filePath(QStringLiteral("infotest")), entry.attempt);
    if (!journal) {
        std::fprintf(stderr, "cannot claim a journal\n");
        return 1;
    }
    const QByteArray barePath = QFile::encodeName(dir.filePath(QStringLiteral("bare")));

    std::vector<qint64> journalled, bare, serialized;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        // A click: another option on some page.
        entry.selections[size_t(i % 15)] = i % 4;
        entry.elapsedMs += 1500;
        entry.writtenUtcMs += 1500;
        timer.start();
        if (journal->write(entry) != 0) {
            std::fprintf(stderr, "journal write failed\n");
            return 1;
        }
        journalled.push_back(timer.nsecsElapsed());

        timer.start();
        const QByteArray bytes = JournalFormat::serialize(entry);
        serialized.push_back(timer.nsecsElapsed());
        timer.start();
        if (!bareWrite(barePath, bytes)) {
            std::fprintf(stderr, "bare write failed\n");
            return 1;
        }
        bare.push_back(timer.nsecsElapsed());
    }
    const double j = median(journalled), b = median(bare), s = median(serialized);
    std::printf("journal write per click, %d rounds, file system 0x%lx, %lld bytes\n", rounds,
                static_cast<unsigned long>(fs.f_type), static_cast<long long>(JournalFormat::serialize(entry).size()));
    std::printf("  durable journal write   median %10.1f us\n", j);
    std::printf("  bare write+fsync        median %10.1f us   (floor)\n", b);
    std::printf("  of which serialising    median %10.1f us\n", s);
    std::printf("  ratio journal / floor   %.3fx\n", j / b);
    return 0;
}
