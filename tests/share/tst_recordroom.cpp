#include "RecordRoom.h"

#include "RootOnly.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The room of a record taken before it is written, on a small tmpfs of the
// test's own that is then filled to the last byte.
class TestRecordRoom : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_mounted = false;

    QByteArray path(const char *name) const { return QFile::encodeName(m_dir->path()) + '/' + name; }
    int openFile(const char *name, int flags = O_RDWR | O_APPEND | O_CREAT) const
    {
        return ::open(path(name).constData(), flags | O_CLOEXEC, 0644);
    }
    static off_t sizeOf(int fd)
    {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? info.st_size : -1;
    }
    // Writes until the disk is full; true when it was filled.
    bool fillDisk() const
    {
        const int fd = openFile("filler");
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        ssize_t written;
        while ((written = ::write(fd, block.constData(), size_t(block.size()))) > 0) {
        }
        const bool full = written < 0 && errno == ENOSPC;
        ::close(fd);
        // Whatever part of a page is left is filled byte by byte.
        const int tail = openFile("filler-tail");
        while (tail >= 0 && ::write(tail, "t", 1) == 1) {
        }
        if (tail >= 0)
            ::close(tail);
        return full;
    }

private Q_SLOTS:
    void init()
    {
        REQUIRE_ROOT();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // 64 pages: room for a few records and the filler.
        QVERIFY2(::mount("tmpfs", QFile::encodeName(m_dir->path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                         "size=256k,mode=0755") == 0,
                 std::strerror(errno));
        m_mounted = true;
    }
    void cleanup()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir->path()).constData(), MNT_DETACH);
        m_mounted = false;
        m_dir.reset();
    }

    // Reserved room lies beyond the end: the size stays, the room is taken,
    // and the record written into it fits even once the disk is full.
    void reservedRoomOutlastsAFullDisk()
    {
        const int fd = openFile("res.dt");
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        const QByteArray before = "07.03.2024\t10:01:02\tИванов\tоценки: 5, 4\r\n";
        QCOMPARE(::write(fd, before.constData(), size_t(before.size())), ssize_t(before.size()));
        const QByteArray record(6000, 'r');
        const RecordRoom::Reservation reservation = RecordRoom::reserve(fd, sizeOf(fd), record.size());
        QCOMPARE(reservation.outcome, RecordRoom::Outcome::Reserved);
        QCOMPARE(sizeOf(fd), off_t(before.size()));

        QVERIFY(fillDisk());
        QCOMPARE(::write(fd, record.constData(), size_t(record.size())), ssize_t(record.size()));
        QCOMPARE(sizeOf(fd), off_t(before.size() + record.size()));
    }

    // A full disk is told before a byte is written: the file is as it was.
    void fullDiskIsNoRoom()
    {
        const int fd = openFile("res.dt");
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        QCOMPARE(::write(fd, "x\r\n", 3), ssize_t(3));
        QVERIFY(fillDisk());
        const RecordRoom::Reservation reservation = RecordRoom::reserve(fd, sizeOf(fd), 6000);
        QCOMPARE(reservation.outcome, RecordRoom::Outcome::NoRoom);
        QCOMPARE(reservation.error, ENOSPC);
        QCOMPARE(sizeOf(fd), off_t(3));
        char bytes[8] = {};
        QCOMPARE(::pread(fd, bytes, sizeof bytes, 0), ssize_t(3));
        QCOMPARE(QByteArray(bytes, 3), QByteArray("x\r\n"));
    }

    // Any other failure is told with its error, for the write to go on as
    // before: here a descriptor that was not opened for writing.
    void otherFailure()
    {
        const int make = openFile("res.dt");
        QVERIFY(make >= 0);
        ::close(make);
        const int fd = openFile("res.dt", O_RDONLY);
        QVERIFY(fd >= 0);
        const RecordRoom::Reservation reservation = RecordRoom::reserve(fd, 0, 100);
        ::close(fd);
        QCOMPARE(reservation.outcome, RecordRoom::Outcome::Failed);
        QCOMPARE(reservation.error, EBADF);
    }
};

QTEST_GUILESS_MAIN(TestRecordRoom)
#include "tst_recordroom.moc"
