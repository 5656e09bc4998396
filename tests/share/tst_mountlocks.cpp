#include "MountLocks.h"

#include <QTest>

// Whether locks reach the other computers, decided from mountinfo lines as
// the kernel writes them.
class TestMountLocks : public QObject {
    Q_OBJECT

    // A mountinfo line for a mount of `type` at `point` (escaped as the
    // kernel escapes it) with the file system's `options`.
    static QByteArray line(int id, const QByteArray &point, const QByteArray &type, const QByteArray &source,
                           const QByteArray &options, const QByteArray &perMount = "rw,relatime")
    {
        return QByteArray::number(id) + " 1 0:" + QByteArray::number(id) + " / " + point + ' ' + perMount
                + " shared:" + QByteArray::number(id) + " - " + type + ' ' + source + ' ' + options + '\n';
    }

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
        QTest::newRow("tmpfs") << b << "/tmp/class" << true << "/tmp";
        QTest::newRow("the mount point itself") << b << "/tmp" << true << "/tmp";
        QTest::newRow("a name that only begins like a mount point")
                << b + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw,user_id=0,group_id=0")
                << "/mnt/classes" << true << "/";
        QTest::newRow("fuse.sshfs") << b + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw,user_id=0,group_id=0")
                                    << "/mnt/class/7b" << false << "/mnt/class";
        QTest::newRow("plain fuse") << b + line(30, "/mnt/class", "fuse", "whatever", "rw,user_id=0")
                                    << "/mnt/class" << false << "/mnt/class";
        QTest::newRow("nfs") << b + line(30, "/mnt/class", "nfs", "srv:/c", "rw,vers=3,proto=tcp,addr=10.0.0.1")
                             << "/mnt/class" << true << "/mnt/class";
        QTest::newRow("nfs nolock")
                << b + line(30, "/mnt/class", "nfs", "srv:/c", "rw,vers=3,nolock,proto=tcp,local_lock=all")
                << "/mnt/class" << false << "/mnt/class";
        QTest::newRow("nfs nolock among the mount's options")
                << b + line(30, "/mnt/class", "nfs", "srv:/c", "rw,vers=3", "rw,nolock") << "/mnt/class" << false
                << "/mnt/class";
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
        QTest::newRow("cifs nobrl") << b + line(30, "/mnt/class", "cifs", "//srv/class", "rw,vers=3.1.1,nobrl")
                                    << "/mnt/class" << false << "/mnt/class";
        QTest::newRow("smb3 nobrl") << b + line(30, "/mnt/class", "smb3", "//srv/class", "rw,nobrl")
                                    << "/mnt/class" << false << "/mnt/class";
        QTest::newRow("a blank in the mount point")
                << b + line(30, "/mnt/7\\040класс", "fuse.sshfs", "t@host:/c", "rw") << "/mnt/7 класс/res" << false
                << "/mnt/7 класс";
        QTest::newRow("a tab and a backslash in the mount point")
                << b + line(30, "/mnt/a\\011b\\134c", "fuse.sshfs", "t@host:/c", "rw") << "/mnt/a\tb\\c" << false
                << "/mnt/a\tb\\c";
        QTest::newRow("a local disk mounted inside a network share")
                << b + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw")
                        + line(31, "/mnt/class/local", "ext4", "/dev/sdb1", "rw")
                << "/mnt/class/local/7b" << true << "/mnt/class/local";
        QTest::newRow("a network share mounted inside a local disk")
                << b + line(30, "/srv", "ext4", "/dev/sdb1", "rw") + line(31, "/srv/class", "nfs4", "srv:/c", "rw,local_lock=posix")
                << "/srv/class" << false << "/srv/class";
        QTest::newRow("a later mount over an earlier one at the same point")
                << b + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw")
                        + line(31, "/mnt/class", "nfs4", "srv:/c", "rw,local_lock=none")
                << "/mnt/class" << true << "/mnt/class";
        QTest::newRow("no mount holds the folder") << QByteArray("garbage\n") << "/mnt/class" << true << QString();
    }
    void verdict()
    {
        QFETCH(QByteArray, mountInfo);
        QFETCH(QString, folder);
        QFETCH(bool, shared);
        QFETCH(QString, mountPoint);
        const MountLocks::Verdict verdict = MountLocks::forFolder(folder, mountInfo);
        QCOMPARE(verdict.shared, shared);
        QCOMPARE(verdict.mount ? verdict.mount->mountPoint : QString(), mountPoint);
    }

    // The folder's real location decides, not the path it is reached by.
    void linkedFolderIsJudgedWhereItLies()
    {
        const QByteArray info = base() + line(30, "/mnt/class", "fuse.sshfs", "t@host:/c", "rw");
        // /proc/self/cwd links to this process's folder, on no sshfs mount.
        QVERIFY(MountLocks::forFolder(QStringLiteral("/proc/self/cwd"), info).shared);
        const MountLocks::Verdict verdict = MountLocks::forFolder(QStringLiteral("/mnt/class/../class/7b"), info);
        QVERIFY(!verdict.shared);
    }

    // The fields a verdict is told by, and the message that names them.
    void parsedFieldsAndRefusal()
    {
        const QList<MountLocks::Mount> mounts =
                MountLocks::parse(line(30, "/mnt/7\\040класс", "fuse.sshfs", "t@host:/c", "rw,user_id=0", "ro,nosuid"));
        QCOMPARE(mounts.size(), 1);
        QCOMPARE(mounts[0].fsType, QStringLiteral("fuse.sshfs"));
        QCOMPARE(mounts[0].source, QStringLiteral("t@host:/c"));
        QCOMPARE(mounts[0].mountOptions, QStringLiteral("ro,nosuid"));
        QCOMPARE(mounts[0].superOptions, QStringLiteral("rw,user_id=0"));
        const QString message = MountLocks::clearRefusal(QStringLiteral("/mnt/7 класс/res.dt"), mounts[0]);
        QVERIFY(message.startsWith(QStringLiteral("Файл результатов \"/mnt/7 класс/res.dt\" не очищен")));
        QVERIFY(message.contains(QStringLiteral("(/mnt/7 класс, fuse.sshfs)")));
        QVERIFY(message.endsWith(QStringLiteral("Очистите результаты на компьютере, на котором хранится эта папка.")));
    }

    // This process's own mountinfo reads, and its root is found.
    void ownMountInfo()
    {
        const MountLocks::Verdict verdict = MountLocks::forFolder(QStringLiteral("/"));
        QVERIFY(verdict.mount);
        QCOMPARE(verdict.mount->mountPoint, QStringLiteral("/"));
    }
};

QTEST_GUILESS_MAIN(TestMountLocks)
#include "tst_mountlocks.moc"
