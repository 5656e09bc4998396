/*
 * Opens files through links in a temporary folder tree and checks what SafeOpen reports: a
 * descriptor, a refused link with its owner, a target replaced during the open, or a system error.
 * init() builds a fresh tree for each test function and each data row, and the tests then place
 * files and links in it through the helpers. Tests that plant links must give them owners, so they
 * begin with REQUIRE_ROOT(); the ownership rule and the retry on ENOENT are checked under any
 * user. Two tests pass an open function of their own, to act at a moment that could not be hit
 * from outside.
 */
#include "SafeOpen.h"

#include "RootOnly.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opening a file of a shared folder in which pupils may plant links. The
// test runs as root (the user), with a class folder 1777 owned by another
// account, as a teacher's share is, and links owned by a pupil's account.
class TestSafeOpen : public QObject {
    Q_OBJECT

    static constexpr uid_t User = 0;
    // Plain numbers are enough, since chown asks for no account behind them. The three ids must
    // differ, or a link could be accepted under another rule than the one its row is about.
    static constexpr uid_t FolderOwner = 65533;
    static constexpr uid_t Pupil = 65534;

    std::unique_ptr<QTemporaryDir> m_dir;

    QByteArray path(const QString &name) const { return QFile::encodeName(m_dir->filePath(name)); }
    QByteArray secret() const { return path(QStringLiteral("private/notes.txt")); }
    QByteArray inClass(const char *name = "res.dt") const { return path(QStringLiteral("class/")) + name; }

    // QVERIFY and QCOMPARE return from the function they stand in, so by default a failure here is
    // recorded but the calling test goes on. They also need a void function, which is why the
    // reading helpers below report failure by a marker text instead.
    static void writeFile(const QByteArray &name, const QByteArray &bytes)
    {
        QFile file(QFile::decodeName(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // The marker tells a missing file from an empty one, which open() needs to show that nothing
    // was created.
    static QByteArray fileBytes(const QByteArray &name)
    {
        QFile file(QFile::decodeName(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
    static void plantLink(const QByteArray &target, const QByteArray &link, uid_t owner)
    {
        QCOMPARE(::symlink(target.constData(), link.constData()), 0);
        // lchown changes the link itself. chown would follow it and change the owner of the
        // target, or fail when the link dangles.
        QCOMPARE(::lchown(link.constData(), owner, owner), 0);
    }
    // Reading through the descriptor shows which file was really opened, whatever the path leads
    // to by now. pread starts at offset 0 and leaves the file position alone; 256 bytes are more
    // than the tests write.
    static QByteArray readAll(int fd)
    {
        QByteArray bytes(256, '\0');
        const ssize_t got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
        return got >= 0 ? bytes.left(got) : QByteArray("<unreadable>");
    }

private Q_SLOTS:
    void trustRule_data()
    {
        QTest::addColumn<uint>("linkOwner");
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<uint>("user");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("the user's own link") << 1000u << 2000u << 1000u << true;
        QTest::newRow("the folder owner's link") << 2000u << 2000u << 1000u << true;
        QTest::newRow("root's link") << 0u << 2000u << 1000u << true;
        // 3000 is neither the user (1000) nor the folder's owner (2000) nor root (0), so no rule
        // accepts it.
        QTest::newRow("a third account's link") << 3000u << 2000u << 1000u << false;
        // User, folder owner and root are all 0 here, so the three rules shrink to one. Running as
        // root does not make other accounts' links acceptable.
        QTest::newRow("a pupil's link in root's folder, for root") << 3000u << 0u << 0u << false;
    }
    void trustRule()
    {
        QFETCH(uint, linkOwner);
        QFETCH(uint, folderOwner);
        QFETCH(uint, user);
        QFETCH(bool, trusted);
        QCOMPARE(SafeOpen::linkTrusted(linkOwner, folderOwner, user), trusted);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("private")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("class")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("home")));
        writeFile(secret(), "тайна");
        // The mode is set apart from mkdir because the umask would trim it there. 01777 lets
        // everyone create entries, while the sticky bit keeps other users from renaming or
        // removing them.
        QCOMPARE(::chmod(path(QStringLiteral("class")).constData(), 01777), 0);
    }
    void cleanup() { m_dir.reset(); }

    void open_data()
    {
        QTest::addColumn<int>("linkOwner"); // -1: res.dt is no link
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<int>("flags");
        // Kinds and flags travel as int, and the casts in the rows keep each value of the type its
        // column was declared with, which QTest insists on.
        QTest::addColumn<int>("kind");
        // Compared only when a descriptor came back; rows that expect a refusal or an error leave
        // it empty.
        QTest::addColumn<QByteArray>("read");

        const int create = O_RDWR | O_APPEND | O_CREAT;
        QTest::newRow("a plain file") << -1 << true << int(O_RDONLY) << int(SafeOpen::Result::Opened)
                                      << QByteArray("записи");
        QTest::newRow("a new file") << -1 << false << create << int(SafeOpen::Result::Opened) << QByteArray();
        QTest::newRow("no file, not creating") << -1 << false << int(O_RDONLY) << int(SafeOpen::Result::System)
                                               << QByteArray();
        QTest::newRow("the user's own link") << int(User) << true << create << int(SafeOpen::Result::Opened)
                                             << QByteArray("тайна");
        QTest::newRow("a link of the folder's owner")
                << int(FolderOwner) << true << create << int(SafeOpen::Result::Opened) << QByteArray("тайна");
        // The kind must be ForeignLink even where Linux's protected_symlinks setting would itself
        // refuse to follow the link, with EACCES.
        QTest::newRow("a pupil's link") << int(Pupil) << true << create << int(SafeOpen::Result::ForeignLink)
                                        << QByteArray();
        QTest::newRow("a pupil's link, reading") << int(Pupil) << true << int(O_RDONLY)
                                                 << int(SafeOpen::Result::ForeignLink) << QByteArray();
        // O_CREAT through a dangling link makes the file the link names, here private/notes.txt.
        QTest::newRow("the user's dangling link, creating")
                << int(User) << false << create << int(SafeOpen::Result::Opened) << QByteArray();
        // The owner has to be judged before anything is created: a check made after the open would
        // come too late, with the private file already there.
        QTest::newRow("a pupil's dangling link, creating")
                << int(Pupil) << false << create << int(SafeOpen::Result::ForeignLink) << QByteArray();
    }
    // res.dt in the class folder: a file, or a link to a private file of the
    // user's (or to where it would be created).
    void open()
    {
        REQUIRE_ROOT();
        QFETCH(int, linkOwner);
        QFETCH(bool, targetExists);
        QFETCH(int, flags);
        QFETCH(int, kind);
        QFETCH(QByteArray, read);
        // init() leaves the folder to whoever runs the test. Under root the user and the folder's
        // owner would be the same id, and the rows could not tell the two rules apart.
        QCOMPARE(::chown(path(QStringLiteral("class")).constData(), FolderOwner, FolderOwner), 0);
        const QByteArray target = linkOwner < 0 ? inClass() : secret();
        // init() has always written the private file, so a dangling link needs it removed. A row
        // without a link needs nothing: class/res.dt was never made.
        if (!targetExists && target == secret())
            QCOMPARE(::unlink(secret().constData()), 0);
        if (linkOwner < 0 && targetExists)
            writeFile(inClass(), "записи");
        if (linkOwner >= 0)
            plantLink(target, inClass(), uid_t(linkOwner));

        const SafeOpen::Result result = SafeOpen::open(inClass(), flags);
        // Set up before the comparisons, since a failing QCOMPARE returns at once and would leave
        // the descriptor open.
        const auto closeFd = qScopeGuard([&] {
            if (result.fd >= 0)
                ::close(result.fd);
        });
        QCOMPARE(int(result.kind), kind);
        // A descriptor comes with Opened and with no other kind, so callers may go by either.
        QCOMPARE(result.fd >= 0, kind == SafeOpen::Result::Opened);
        if (result.fd >= 0)
            QCOMPARE(readAll(result.fd), read);
        if (kind == SafeOpen::Result::ForeignLink) {
            QCOMPARE(result.linkOwner, uid_t(linkOwner));
            QCOMPARE(QFile::encodeName(result.link), inClass());
            QVERIFY(SafeOpen::reason(result).contains(QFile::decodeName(inClass())));
            // The private file is as it was, or still not there.
            QCOMPARE(fileBytes(secret()), targetExists ? QByteArray("тайна") : QByteArray("<no file>"));
        }
        if (kind == SafeOpen::Result::System)
            QCOMPARE(result.error, ENOENT);
        // Created where the path (or the followed link) leads.
        if (kind == SafeOpen::Result::Opened && !targetExists)
            QVERIFY(QFile::exists(QFile::decodeName(target)));
    }

    // The teacher's own link from the home folder to the share keeps working,
    // but not when the share's res.dt is itself a pupil's link.
    void chainOfLinks()
    {
        REQUIRE_ROOT();
        const QByteArray home = path(QStringLiteral("home/res.dt"));
        plantLink(inClass(), home, User);
        writeFile(inClass(), "записи");
        SafeOpen::Result result = SafeOpen::open(home, O_RDWR | O_APPEND);
        QVERIFY(result);
        QCOMPARE(readAll(result.fd), QByteArray("записи"));
        ::close(result.fd);

        // symlink does not replace an existing name but fails with EEXIST, so the plain file has
        // to go first.
        QCOMPARE(::unlink(inClass().constData()), 0);
        // The chain is now home/res.dt (User), class/res.dt (Pupil), private/notes.txt. Judging
        // only the first link would let the open through; the result must name the second link and
        // its owner.
        plantLink(secret(), inClass(), Pupil);
        result = SafeOpen::open(home, O_RDWR | O_APPEND | O_CREAT);
        QCOMPARE(result.kind, SafeOpen::Result::ForeignLink);
        QCOMPARE(QFile::encodeName(result.link), inClass());
        QCOMPARE(result.linkOwner, Pupil);
    }

    // The file that the link led to was swapped between the open and the
    // look at the path: the descriptor is not handed out.
    void swappedTarget()
    {
        REQUIRE_ROOT();
        const QByteArray home = path(QStringLiteral("home/res.dt"));
        writeFile(inClass(), "записи");
        writeFile(inClass("other"), "чужое");
        plantLink(inClass(), home, User);
        bool swapped = false;
        // The last argument stands in for the system's open, which lets the test act right after
        // the file was opened and before SafeOpen looks at the path again.
        const SafeOpen::Result result =
                SafeOpen::open(home, O_RDONLY, 0666, [&](const char *name, int flags, mode_t mode) {
                    const int fd = ::open(name, flags, mode);
                    // Only the first successful open triggers the swap. The descriptor then holds
                    // the old file, while rename has put "other" under the name class/res.dt, so
                    // the two no longer agree.
                    if (fd >= 0 && !swapped) {
                        swapped = true;
                        ::rename(inClass("other").constData(), inClass().constData());
                    }
                    return fd;
                });
        // Shows that the swap took place, so that the result below is an answer to it.
        QVERIFY(swapped);
        QCOMPARE(result.kind, SafeOpen::Result::Replaced);
        QCOMPARE(result.fd, -1);
    }

    // The link leads to itself and belongs to the user, so its owner is no reason to refuse it.
    // Following it must still end, with the system's own error for a loop.
    void linkLoop()
    {
        REQUIRE_ROOT();
        plantLink(inClass(), inClass(), User);
        const SafeOpen::Result result = SafeOpen::open(inClass(), O_RDONLY);
        QCOMPARE(result.kind, SafeOpen::Result::System);
        QCOMPARE(result.error, ELOOP);
    }

    // A create that another computer's create of the same file made fail
    // with ENOENT is tried once more; not when the file must be new, nor
    // when nothing is created.
    void createRetriedOnceOnEnoent_data()
    {
        QTest::addColumn<int>("flags");
        // How many calls fail before the real open is let through; `calls` is the total expected,
        // the failed ones included.
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("calls");
        QTest::newRow("creating, one failure") << int(O_WRONLY | O_APPEND | O_CREAT) << 1 << true << 2;
        QTest::newRow("creating, two failures") << int(O_WRONLY | O_APPEND | O_CREAT) << 2 << false << 2;
        // res.dt exists, so a second try with O_EXCL would end in EEXIST; the first error, ENOENT,
        // must be the one reported.
        QTest::newRow("a new file only") << int(O_WRONLY | O_CREAT | O_EXCL) << 1 << false << 1;
        QTest::newRow("not creating") << int(O_RDONLY) << 1 << false << 1;
    }
    void createRetriedOnceOnEnoent()
    {
        QFETCH(int, flags);
        QFETCH(int, failures);
        QFETCH(bool, opened);
        QFETCH(int, calls);
        writeFile(inClass(), "записи");
        int made = 0;
        const SafeOpen::Result result = SafeOpen::open(inClass(), flags, 0666, [&](const char *name, int f, mode_t m) {
            // made++ compares the old count: with one failure, call 1 (0 < 1) fails and call 2 (1
            // < 1 is false) opens the file, leaving `made` at 2.
            if (made++ < failures) {
                errno = ENOENT;
                return -1;
            }
            return ::open(name, f, m);
        });
        if (result.fd >= 0)
            ::close(result.fd);
        QCOMPARE(bool(result), opened);
        QCOMPARE(made, calls);
        if (!opened)
            QCOMPARE(result.error, ENOENT);
    }
};

QTEST_GUILESS_MAIN(TestSafeOpen)
#include "tst_safeopen.moc"
