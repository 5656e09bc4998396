/*
 * Feeds made-up mountinfo text to MountLocks and checks which mount it picks for a path or a
 * device, and whether locks taken there count as shared. line() and base() build the text, the
 * _data functions supply the rows, and the test of the same name fetches them by column, so names
 * and types must agree on both sides. judgedWhereItLies() also needs real links on disk, because
 * links are resolved in the file system while the share exists only in the text. ownMountInfo()
 * alone passes no text and reads the running system's own table.
 */
#include "MountLocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// Whether locks reach the other computers, decided from mountinfo lines as
// the kernel writes them.
class TestMountLocks : public QObject {
    Q_OBJECT

    // A mountinfo line for a mount of `type` at `point` (escaped as the
    // kernel escapes it) with the file system's `options`.
    static QByteArray line(int id, const QByteArray &point, const QByteArray &type, const QByteArray &source,
                           const QByteArray &options, const QByteArray &perMount = "rw,relatime")
    {
        // The id serves as mount ID, minor device number and peer group, so line(30, ...) begins
        // "30 1 0:30 / ". The " - " ends the optional fields: what stands before it belongs to the
        // mount, what follows is type, source and the file system's options. An unescaped blank in
        // `point` would shift all the fields after it.
        return QByteArray::number(id) + " 1 0:" + QByteArray::number(id) + " / " + point + ' ' + perMount
                + " shared:" + QByteArray::number(id) + " - " + type + ' ' + source + ' ' + options + '\n';
    }

    // With "/" in the table, an absolute path that no other line covers still has a mount, so a
    // row can name the expected one even when its extra line must not match.
    static QByteArray base()
    {
        return line(20, "/", "ext4", "/dev/sda1", "rw,errors=remount-ro")
                + line(21, "/tmp", "tmpfs", "tmpfs", "rw,size=1024k");
    }

private Q_SLOTS:
    void verdict_data()
    {
        QTest::addColumn<QByteArray>("mountInfo");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("mountPoint");

        const QByteArray b = base();
        QTest::newRow("ext4") << b << "/home/teacher" << true << "/";
        // Both "/" and "/tmp" hold this folder; the deeper one is expected.
        QTest::newRow("tmpfs") << b << "/tmp/class" << true << "/tmp";
        QTest::newRow("the mount point itself") << b << "/tmp" << true << "/tmp";
        // As text "/mnt/classes" begins with "/mnt/class", but the next character is "e" and not
        // "/", so only "/" holds it. A bare prefix comparison would pick sshfs and give false.
        QTest::newRow("a name that only begins like a mount point")
                << b + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw,user_id=0,group_id=0")
                << "/mnt/classes" << true << "/";
        QTest::newRow("fuse.sshfs") << b + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw,user_id=0,group_id=0")
                                    << "/mnt/class/7b" << false << "/mnt/class";
        QTest::newRow("plain fuse") << b + line(30, "/mnt/class", "fuse", "whatever", "rw,user_id=0")
                                    << "/mnt/class" << false << "/mnt/class";
        QTest::newRow("nfs") << b + line(30, "/mnt/class", "nfs", "srv:/c", "rw,vers=3,proto=tcp,addr=10.0.0.1")
                             << "/mnt/class" << true << "/mnt/class";
        // Two options here would each make the locks local, so this row does not tell which one
        // decided; the next one carries nolock alone.
        QTest::newRow("nfs nolock")
                << b + line(30, "/mnt/class", "nfs", "srv:/c", "rw,vers=3,nolock,proto=tcp,local_lock=all")
                << "/mnt/class" << false << "/mnt/class";
        // nolock stands before the " - " this time, among the per-mount options, so both option
        // fields have to be searched.
        QTest::newRow("nfs nolock among the mount's options")
                << b + line(30, "/mnt/class", "nfs", "srv:/c", "rw,vers=3", "rw,nolock") << "/mnt/class" << false
                << "/mnt/class";
        // The value of local_lock decides, not its presence: none and flock leave fcntl locks with
        // the server, posix and all keep them on this computer.
        QTest::newRow("nfs4 local_lock=none")
                << b + line(30, "/mnt/class", "nfs4", "srv:/c", "rw,vers=4.2,local_lock=none,addr=10.0.0.1")
                << "/mnt/class" << true << "/mnt/class";
        QTest::newRow("nfs4 local_lock=flock: fcntl locks still go to the server")
                << b + line(30, "/mnt/class", "nfs4", "srv:/c", "rw,vers=4.2,local_lock=flock")
                << "/mnt/class" << true << "/mnt/class";
        QTest::newRow("nfs4 local_lock=posix")
                << b + line(30, "/mnt/class", "nfs4", "srv:/c", "rw,vers=4.2,local_lock=posix")
                << "/mnt/class" << false << "/mnt/class";
        QTest::newRow("nfs4 local_lock=all") << b + line(30, "/mnt/class", "nfs4", "srv:/c", "rw,local_lock=all")
                                             << "/mnt/class" << false << "/mnt/class";
        QTest::newRow("cifs") << b + line(30, "/mnt/class", "cifs", "//srv/class", "rw,vers=3.1.1,cache=strict")
                              << "/mnt/class" << true << "/mnt/class";
        // nobrl keeps the client from sending byte-range locks to the server, so other computers
        // never see them.
        QTest::newRow("cifs nobrl") << b + line(30, "/mnt/class", "cifs", "//srv/class", "rw,vers=3.1.1,nobrl")
                                    << "/mnt/class" << false << "/mnt/class";
        QTest::newRow("smb3 nobrl") << b + line(30, "/mnt/class", "smb3", "//srv/class", "rw,nobrl")
                                    << "/mnt/class" << false << "/mnt/class";
        // The C++ literal doubles the backslash, so the line holds \040, the octal escape of a
        // blank. The folder asked for has a real blank: the mount point must be decoded before the
        // two are compared.
        QTest::newRow("a blank in the mount point")
                << b + line(30, "/mnt/7\\040класс", "fuse.sshfs", "t@host:/c", "rw") << "/mnt/7 класс/res" << false
                << "/mnt/7 класс";
        QTest::newRow("a tab and a backslash in the mount point")
                << b + line(30, "/mnt/a\\011b\\134c", "fuse.sshfs", "t@host:/c", "rw") << "/mnt/a\tb\\c" << false
                << "/mnt/a\tb\\c";
        // Three mounts hold this path: "/", "/mnt/class" and "/mnt/class/local". The deepest
        // decides, so the share above it does not make the disk's locks local.
        QTest::newRow("a local disk mounted inside a network share")
                << b + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw")
                        + line(31, "/mnt/class/local", "ext4", "/dev/sdb1", "rw")
                << "/mnt/class/local/7b" << true << "/mnt/class/local";
        QTest::newRow("a network share mounted inside a local disk")
                << b + line(30, "/srv", "ext4", "/dev/sdb1", "rw") + line(31, "/srv/class", "nfs4", "srv:/c", "rw,local_lock=posix")
                << "/srv/class" << false << "/srv/class";
        // The mount points are equally long, and the later line hides the earlier one. A search
        // that replaces its choice only for a longer mount point would stay with sshfs and give
        // false.
        QTest::newRow("a later mount over an earlier one at the same point")
                << b + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw")
                        + line(31, "/mnt/class", "nfs4", "srv:/c", "rw,local_lock=none")
                << "/mnt/class" << true << "/mnt/class";
        // Without a mount the verdict is shared, and `mount` is null. Callers rely on this:
        // printLocks() of share_tool reads `mount` unchecked whenever `shared` is false.
        QTest::newRow("no mount holds the folder") << QByteArray("garbage\n") << "/mnt/class" << true << QString();
    }
    void verdict()
    {
        QFETCH(QByteArray, mountInfo);
        QFETCH(QString, folder);
        QFETCH(bool, shared);
        QFETCH(QString, mountPoint);
        const MountLocks::Verdict verdict = MountLocks::forPath(folder, mountInfo);
        QCOMPARE(verdict.shared, shared);
        QCOMPARE(verdict.mount ? verdict.mount->mountPoint : QString(), mountPoint);
    }

    // Where the file really lies decides, not the path it is reached by: a
    // teacher's own link from the home folder to the share, even to a
    // file not made yet.
    void judgedWhereItLies()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The temporary folder may itself be reached through a link. The mount point written into
        // `info` must be the resolved path, or the resolved files would not be found below it.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(QDir(root).mkpath(QStringLiteral("share")));
        QVERIFY(QDir(root).mkpath(QStringLiteral("home")));
        QVERIFY(QFile::link(root + QStringLiteral("/share/res.dt"), root + QStringLiteral("/home/res.dt")));
        QVERIFY(QFile::link(root + QStringLiteral("/share"), root + QStringLiteral("/home/share")));
        QFile made(root + QStringLiteral("/share/res.dt"));
        QVERIFY(made.open(QIODevice::WriteOnly));
        // share/new.dt is never made, so this link dangles. QFileInfo::canonicalFilePath() returns
        // an empty string for such a path, so it alone could not place the file.
        QVERIFY(QFile::link(root + QStringLiteral("/share/new.dt"), root + QStringLiteral("/home/new.dt")));
        const QByteArray info = base() + line(30, QFile::encodeName(root + QStringLiteral("/share")), "fuse.sshfs",
                                               "t@host:/c", "rw");
        // The counter-check: the home folder lies outside the share, so the links in it do not
        // change its own verdict.
        QVERIFY(MountLocks::forPath(root + QStringLiteral("/home"), info).shared);
        QVERIFY(!MountLocks::forPath(root + QStringLiteral("/home/res.dt"), info).shared);
        QVERIFY(!MountLocks::forPath(root + QStringLiteral("/home/new.dt"), info).shared);
        // 7b does not exist, so only the front part of the path can be resolved: home/share
        // becomes share, and the rest is looked for below it.
        QVERIFY(!MountLocks::forPath(root + QStringLiteral("/home/share/7b/res.dt"), info).shared);
        QVERIFY(!MountLocks::forPath(root + QStringLiteral("/home/share/../share"), info).shared);
    }

    // By the device of an open file: every mount of it counts.
    void byDevice_data()
    {
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("mountPoint");
        QTest::newRow("sshfs") << 0u << 30u << false << "/mnt/class";
        QTest::newRow("a local disk") << 8u << 1u << true << "/";
        // Device 0:40 has three lines, and only the middle one, /mnt/b, has local locks. Looking
        // at just the first or the last line would give shared; the mount named must be the one
        // that spoils it.
        QTest::newRow("mounted twice, once with local locks") << 0u << 40u << false << "/mnt/b";
        QTest::newRow("no such device") << 9u << 9u << true << QString();
    }
    void byDevice()
    {
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(bool, shared);
        QFETCH(QString, mountPoint);
        // These lines have no optional field before the " - ", unlike those of line(), so the
        // separator has to be searched for and not expected at a fixed place.
        const QByteArray info = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                "30 20 0:30 / /mnt/class rw - fuse.sshfs t@host:/c rw\n"
                                "40 20 0:40 / /mnt/a rw - nfs4 srv:/c rw,local_lock=none\n"
                                "41 20 0:40 / /mnt/b rw - nfs4 srv:/c rw,local_lock=posix\n"
                                "42 20 0:40 / /mnt/c rw - nfs4 srv:/c rw,local_lock=none\n";
        const MountLocks::Verdict verdict = MountLocks::forDevice(makedev(major, minor), info);
        QCOMPARE(verdict.shared, shared);
        QCOMPARE(verdict.mount ? verdict.mount->mountPoint : QString(), mountPoint);
    }

    // The fields a verdict is told by, and the message that names them.
    void parsedFieldsAndRefusal()
    {
        // The two option lists differ on purpose, so that mixing them up would show in the
        // comparisons below.
        const QList<MountLocks::Mount> mounts =
                MountLocks::parse(line(30, "/mnt/7\\040класс", "fuse.sshfs", "t@host:/c", "rw,user_id=0", "ro,nosuid"));
        QCOMPARE(mounts.size(), 1);
        QCOMPARE(mounts[0].fsType, QStringLiteral("fuse.sshfs"));
        QCOMPARE(mounts[0].source, QStringLiteral("t@host:/c"));
        QCOMPARE(mounts[0].mountOptions, QStringLiteral("ro,nosuid"));
        QCOMPARE(mounts[0].superOptions, QStringLiteral("rw,user_id=0"));
        const QString message = MountLocks::clearRefusal(QStringLiteral("/mnt/7 класс/res.dt"), mounts[0]);
        QVERIFY(message.startsWith(QStringLiteral("Файл результатов \"/mnt/7 класс/res.dt\" не очищен")));
        QVERIFY(message.contains(QStringLiteral("(«/mnt/7 класс», тип fuse.sshfs)")));
        QVERIFY(message.endsWith(QStringLiteral("Очистите результаты на компьютере, на котором хранится эта папка.")));
    }

    // This process's own mountinfo reads: its root is found, and an open
    // file's mount by its device.
    void ownMountInfo()
    {
        const MountLocks::Verdict root = MountLocks::forPath(QStringLiteral("/"));
        // QVERIFY leaves the test when the pointer is null, so it must come before the
        // dereference.
        QVERIFY(root.mount);
        QCOMPARE(root.mount->mountPoint, QStringLiteral("/"));

        QTemporaryFile file;
        // The file has to be open first: before that handle() gives no descriptor to ask about.
        QVERIFY(file.open());
        struct stat info {};
        QCOMPARE(::fstat(file.handle(), &info), 0);
        const MountLocks::Verdict verdict = MountLocks::forFile(file.handle());
        QVERIFY(verdict.mount);
        QCOMPARE(verdict.mount->device, info.st_dev);
    }
};

// A QCoreApplication is enough, so the test needs no display.
QTEST_GUILESS_MAIN(TestMountLocks)
#include "tst_mountlocks.moc"
