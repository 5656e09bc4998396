/*
 * Exercises the journal that lets a test survive a crash, from its bytes up to the decisions taken
 * at the next start. JournalFormat turns an entry into checked text and back, Journal holds one
 * attempt's file under a lock and replaces or removes it, and Journals searches the folder, works
 * out the time left and looks for a finished record in the results file or its backup. Tests start
 * from a valid entry made by runningEntry() or finishedEntry() and change one thing, so a refusal
 * can be traced to that change. Files live in a temporary folder that init() makes anew for each
 * test and each data row.
 */
#include "Journal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// In milliseconds. As a qint64 it also gives products such as 3 * Minute the exact type that the
// qint64 columns of elapsed_data() need.
constexpr qint64 Minute = 60'000;
// 31.12.2026 10:00:00 UTC
constexpr qint64 Begin = 1'798'711'200'000;

// The names hold quotes, a tab, a backslash and Cyrillic letters, so a round trip covers escaping
// and UTF-8. The times agree with each other: three minutes had, written three minutes after
// Begin.
JournalEntry runningEntry()
{
    JournalEntry e;
    // A fixed id, because tests below expect it in file names and unreadable_data() searches for
    // its text in the serialized body.
    e.attempt = QUuid::fromString(QStringLiteral("0d7a4a7e-7a3e-4a49-9c1b-2b0f3f1c9e01"));
    e.nameTyped = QStringLiteral("Иванов \"Сергей\"\t, 7б\\");
    e.nameRecorded = QStringLiteral("Иванов \"Сергей\"  , 7б\\");
    e.beginUtcMs = Begin;
    e.elapsedMs = 3 * Minute;
    e.writtenUtcMs = Begin + 3 * Minute;
    e.page = 4;
    // Fifteen selections, one per question, with -1 where nothing is selected. The last one must
    // stay 3: the edits "option 4" and "14 selections" look for a closing 3 in the serialized
    // list.
    e.selections = {0, 1, 2, 3, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    return e;
}

// Has the same attempt id as runningEntry(), so a test that needs several journals at once must
// give this one another.
JournalEntry finishedEntry()
{
    JournalEntry e = runningEntry();
    e.state = JournalEntry::State::Finished;
    e.page = 15;
    e.record = QByteArrayLiteral("31.12.2026\t10:07:00\tИванов, 7б\tоценки: 5, 4\r\n");
    // The inode is 18446744073709551615, the largest 64-bit value. A double cannot hold it
    // exactly, so a round trip fails if it passes through an ordinary JSON number on the way.
    e.resultsFile = {2049, 18'446'744'073'709'551'615ull, QStringLiteral("/home/class/res.dt"), 1234};
    return e;
}

// A journal with a right header around any JSON body.
QByteArray withHeader(const QByteArray &body, int version = JournalFormat::Version)
{
    // The checksum covers the body only, not the header line. An edited body therefore passes the
    // checksum, and a refusal must come from its fields.
    return "infotest-journal " + QByteArray::number(version) + " sha256="
            + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n' + body;
}

QByteArray bodyOf(const QByteArray &file)
{
    // Everything after the first line end. Without a line end indexOf() gives -1, and the whole
    // input is returned.
    return file.mid(file.indexOf('\n') + 1);
}

// The checks in here mark the test as failed but return only from this helper; the calling test
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Neither level of this path exists at first, so claiming a journal has to make both. Tests
    // that write into it by hand must create it themselves.
    QString folder() const { return m_dir->filePath(QStringLiteral("state/infotest")); }

private Q_SLOTS:
    // QTest calls this before each test function and each data row. The assignment destroys the
    // previous QTemporaryDir, which deletes its folder with all journals and locks in it.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // ---- the format ----

    void roundTrip_data()
    {
        QTest::addColumn<JournalEntry>("entry");
        QTest::newRow("running") << runningEntry();
        QTest::newRow("finished") << finishedEntry();
        JournalEntry recorded = finishedEntry();
        recorded.state = JournalEntry::State::Recorded;
        recorded.resultsFile.device = recorded.resultsFile.inode = 0; // there was no file
        QTest::newRow("recorded, no file before") << recorded;
        JournalEntry long90 = runningEntry();
        long90.minutes = 90;
        // One millisecond short of the full 90 minutes, so the largest length is tried together
        // with an elapsed time just below it.
        long90.elapsedMs = 89 * Minute + 59'999;
        QTest::newRow("90 minutes") << long90;
    }
    void roundTrip()
    {
        QFETCH(JournalEntry, entry);
        const QByteArray bytes = JournalFormat::serialize(entry);
        // The version is written out as 1 here, while withHeader() follows the constant. Raising
        // the constant makes this check fail.
        QVERIFY(bytes.startsWith("infotest-journal 1 sha256="));
        const std::optional<JournalEntry> back = JournalFormat::parse(bytes);
        QVERIFY(back);
        QCOMPARE(*back, entry);
        // The exact bytes of the record, line end and all.
        QCOMPARE(back->record, entry.record);
    }

    // Anything but a whole journal of this version is unreadable.
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The finished entry is the base because it carries a record and a results file, which the
        // edits below need to find.
        const QByteArray good = JournalFormat::serialize(finishedEntry());
        const QByteArray body = bodyOf(good);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << good.left(good.indexOf('\n') + 1);
        QTest::newRow("cut in the body") << good.left(good.size() / 2);
        QTest::newRow("last byte cut") << good.chopped(1);
        QByteArray flipped = good;
        // Flipping the lowest bit is certain to change the byte. It lies 40 bytes from the end,
        // well inside the body, so the stored checksum no longer fits.
        flipped[flipped.size() - 40] = char(flipped[flipped.size() - 40] ^ 0x01);
        QTest::newRow("a byte changed") << flipped;
        // The body and its checksum are right; the version number alone must cause the refusal.
        QTest::newRow("another version") << withHeader(body, 2);
        QTest::newRow("not a journal") << withHeader(body).replace("infotest-journal", "infotest-outbox!");
        QTest::newRow("NULs of a lost write") << QByteArray(good.size(), '\0');

        // A right checksum over fields that do not make a journal.
        auto edited = [&](const char *from, const char *to) {
            // The edits depend on the exact layout the serializer writes, with its spaces and
            // indentation. The assertion stops a debug build when a text is no longer there, as
            // the row would otherwise test an unchanged journal.
            QByteArray b = body;
            Q_ASSERT(b.contains(from));
            return withHeader(b.replace(from, to));
        };
        // With the next row and the entries tried elsewhere this marks the limits: 10 and 90
        // minutes are accepted, 9 and 91 are not.
        QTest::newRow("minutes 5") << edited("\"minutes\": 10", "\"minutes\": 5");
        QTest::newRow("minutes 91") << edited("\"minutes\": 10", "\"minutes\": 91");
        QTest::newRow("page 16") << edited("\"page\": 15", "\"page\": 16");
        // The last selection goes from 3 to 4. Each question has four options, numbered 0 to 3.
        QTest::newRow("option 4") << edited("        3\n    ]", "        4\n    ]");
        QTest::newRow("14 selections") << edited(",\n        3\n    ]", "\n    ]");
        QTest::newRow("a fraction") << edited("\"elapsedMs\": 180000", "\"elapsedMs\": 180000.5");
        QTest::newRow("a number as text") << edited("\"elapsedMs\": 180000", "\"elapsedMs\": \"180000\"");
        QTest::newRow("state unknown") << edited("\"finished\"", "\"paused\"");
        QTest::newRow("attempt not an id") << edited("0d7a4a7e-", "0d7a4a7x-");
        // QUuid reads an id with or without braces, so the parser needs a check of its own to keep
        // to the one spelling that is written.
        QTest::newRow("attempt with braces") << edited("\"0d7a4a7e-7a3e-4a49-9c1b-2b0f3f1c9e01\"",
                                                       "\"{0d7a4a7e-7a3e-4a49-9c1b-2b0f3f1c9e01}\"");
        // One more than the largest 64-bit number: it must be refused, not wrapped round to 0 or
        // cut down.
        QTest::newRow("inode beyond 64 bits") << edited("18446744073709551615", "18446744073709551616");
        QTest::newRow("relative results path") << edited("\"/home/class/res.dt\"", "\"res.dt\"");
        QTest::newRow("a field more") << edited("\"page\"", "\"extra\": 1, \"page\"");
        QTest::newRow("a field less") << edited("\"minutes\": 10,", "");
        // The state becomes running while the record stays in the body. State and record have to
        // agree.
        QTest::newRow("finished without its record") << edited("\"state\": \"finished\"", "\"state\": \"running\"");
        // The rest of the old record becomes the value of a further field, so the body is still
        // well-formed JSON with an empty record.
        QTest::newRow("empty record") << edited("\"record\": \"31.12.2026", "\"record\": \"\", \"x\": \"");
        // The reverse of the state edit above: this body is written for a running test and has no
        // record, then its state is changed to recorded.
        const QByteArray running = bodyOf(JournalFormat::serialize(runningEntry()));
        QTest::newRow("running with a record")
                << withHeader(QByteArray(running).replace("\"running\"", "\"recorded\""));
        // Valid JSON with a right checksum, but the top level is not an object.
        QTest::newRow("JSON array") << withHeader("[1, 2, 3]\n");
    }
    void unreadable()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!JournalFormat::parse(bytes));
    }

    // What the program never writes is not written.
    void refusesToWrite_data()
    {
        QTest::addColumn<JournalEntry>("entry");
        JournalEntry e = runningEntry();
        e.minutes = 9;
        QTest::newRow("minutes 9") << e;
        e = runningEntry();
        e.selections[3] = 7;
        QTest::newRow("option 7") << e;
        e = finishedEntry();
        e.record = QByteArray("\xC8\xE2\xE0\xED\xEE\xE2\r\n"); // Windows-1251, not UTF-8
        QTest::newRow("record not UTF-8") << e;
        e = finishedEntry();
        e.record.clear();
        QTest::newRow("finished, no record") << e;
        e = runningEntry();
        e.attempt = QUuid();
        QTest::newRow("no attempt id") << e;
    }
    void refusesToWrite()
    {
        QFETCH(JournalEntry, entry);
        // An empty result is how serialize() refuses. Journal::write() reports the same refusal as
        // EINVAL.
        QVERIFY(JournalFormat::serialize(entry).isEmpty());
        // Claimed under the id that both sample entries share, so that, except in the row without
        // an id, the refusal is due to the contents and not to a foreign id.
        auto journal = Journal::claim(folder(), runningEntry().attempt);
        QVERIFY(journal);
        QCOMPARE(journal->write(entry), EINVAL);
        // Claiming makes no journal file, and a refused write must not leave one either.
        QVERIFY(!QFileInfo::exists(journal->path()));
    }

    // ---- the folder ----

    void defaultFolder_data()
    {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath() + QStringLiteral("/.local/state/infotest");
        // The slash at the end of the variable must not be doubled in the result.
        QTest::newRow("set") << QByteArray("/var/tmp/pupil/state/") << QStringLiteral("/var/tmp/pupil/state/infotest");
        QTest::newRow("unset") << QByteArray() << home;
        // Empty but not null: defaultFolder() sets the variable to an empty value for this row,
        // while the null array above makes it remove the variable.
        QTest::newRow("empty") << QByteArray("") << home;
        QTest::newRow("relative, which does not count") << QByteArray("state") << home;
    }
    void defaultFolder()
    {
        QFETCH(QByteArray, stateHome);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        if (stateHome.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", stateHome);
        const QString got = Journal::defaultFolder();
        // Restored before the comparison, because a failed QCOMPARE returns at once and would
        // leave the changed variable to the tests that follow.
        qputenv("XDG_STATE_HOME", saved);
        QCOMPARE(got, expected);
    }

    // Claimed, written, written again, removed: the folder is made private,
    // each write replaces the journal whole and leaves nothing beside it.
    void lifeOfAJournal()
    {
        JournalEntry entry = runningEntry();
        auto journal = Journal::claim(folder(), entry.attempt);
        QVERIFY(journal);
        QCOMPARE(journal->path(), folder() + QStringLiteral("/0d7a4a7e-7a3e-4a49-9c1b-2b0f3f1c9e01.journal"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folder()).constData(), &info), 0);
        // The mask drops the file type bits of st_mode and leaves the permissions. The parent
        // folder, made by the same claim, must be just as private.
        QCOMPARE(info.st_mode & 0777, 0700u);
        QCOMPARE(::stat(QFile::encodeName(m_dir->filePath(QStringLiteral("state"))).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);

        QCOMPARE(journal->write(entry), 0);
        entry.page = 5;
        entry.selections[4] = 2;
        QCOMPARE(journal->write(entry), 0);
        // Reads the file back from disk, so it shows that the second write took the place of the
        // first.
        QVERIFY(JournalFormat::parse(readFile(journal->path())) == entry);
        QCOMPARE(::stat(QFile::encodeName(journal->path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        // The lock file lies beside the journal for as long as the attempt is held. A temporary
        // file left by a write would show up here as a third name.
        QCOMPARE(QDir(folder()).entryList(QDir::Files),
                 QStringList({QStringLiteral("0d7a4a7e-7a3e-4a49-9c1b-2b0f3f1c9e01.journal"),
                              QStringLiteral("0d7a4a7e-7a3e-4a49-9c1b-2b0f3f1c9e01.lock")}));

        // The id is the file's name: another attempt's entry does not go in.
        JournalEntry other = entry;
        other.attempt = QUuid::createUuid();
        QCOMPARE(journal->write(other), EINVAL);

        QCOMPARE(journal->remove(), 0);
        // Removing takes the lock file away too. The object lives on, but it no longer holds the
        // attempt.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
        QCOMPARE(journal->write(entry), EBADF); // let go
    }

    // A second copy of the program cannot take an attempt that one holds,
    // nor does the start-up offer it; once let go, it is found.
    void heldByAnotherCopy()
    {
        const JournalEntry entry = runningEntry();
        auto first = Journal::claim(folder(), entry.attempt);
        QVERIFY(first);
        QCOMPARE(first->write(entry), 0);
        // Both claims come from one process, so a lock that counts per process, as those of fcntl
        // F_SETLK do, would not be enough to pass here.
        QVERIFY(!Journal::claim(folder(), entry.attempt));
        QCOMPARE(errno, EWOULDBLOCK);
        QVERIFY(Journals::find(folder()).empty());
        // Destroying the Journal lets go of the attempt but leaves the file, which is what a later
        // start then finds.
        first.reset();
        const std::vector<FoundJournal> found = Journals::find(folder());
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].kind, FoundJournal::Kind::Running);
        // This works while found is still alive, so finding a journal does not hold it; whoever
        // wants to go on with it has to claim it.
        QVERIFY(Journal::claim(folder(), entry.attempt));
    }

    // A write that fails (here a file-size limit, as a full disk or a quota
    // would) leaves the journal as it was and nothing beside it.
    void failedWriteKeepsTheLast()
    {
        JournalEntry entry = runningEntry();
        auto journal = Journal::claim(folder(), entry.attempt);
        QVERIFY(journal);
        QCOMPARE(journal->write(entry), 0);
        const QByteArray before = readFile(journal->path());

        // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // The header line takes 91 bytes, so the write is cut off nine bytes into the body. Only
        // the soft limit is lowered, which lets the process raise it again without special rights.
        small.rlim_cur = 100;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        entry.page = 9;
        const int error = journal->write(entry);
        // The limit is lifted before anything is checked. A check that failed earlier would return
        // and leave all later tests unable to write more than 100 bytes to a file.
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);

        QCOMPARE(error, EFBIG);
        QCOMPARE(readFile(journal->path()), before);
        // The new contents go to this temporary name first, and that is why the old journal
        // survives; the failed attempt has to clear it away.
        QVERIFY(!QFileInfo::exists(journal->path() + QStringLiteral(".tmp")));
        QCOMPARE(journal->write(entry), 0); // and the next one goes through
        QCOMPARE(JournalFormat::parse(readFile(journal->path()))->page, 9);
    }

    void folderCannotBeMade()
    {
        // A plain file in the place of a parent folder fails for any user, while missing
        // permissions would not stop root.
        writeFile(m_dir->filePath(QStringLiteral("state")), "a file where the folder goes");
        QVERIFY(!Journal::claim(folder(), runningEntry().attempt));
        QCOMPARE(errno, ENOTDIR);
    }

    // ---- what the start-up finds ----

    void find()
    {
        QVERIFY(Journals::find(folder()).empty()); // no folder yet
        QVERIFY(QDir().mkpath(folder()));
        // Writes straight to the folder without claiming, so no copy holds these journals and
        // find() is free to report them.
        const auto put = [&](const QString &name, const QByteArray &bytes) {
            writeFile(folder() + u'/' + name, bytes);
        };
        JournalEntry running = runningEntry();
        JournalEntry finished = finishedEntry();
        finished.attempt = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
        JournalEntry recorded = finished;
        recorded.state = JournalEntry::State::Recorded;
        recorded.attempt = QUuid::fromString(QStringLiteral("21111111-2222-4333-8444-555555555555"));
        const QString garbled = QStringLiteral("31111111-2222-4333-8444-555555555555");
        const QString mismatched = QStringLiteral("41111111-2222-4333-8444-555555555555");
        const QString crashedTemp = QStringLiteral("51111111-2222-4333-8444-555555555555.journal.tmp");

        put(running.attempt.toString(QUuid::WithoutBraces) + QStringLiteral(".journal"), JournalFormat::serialize(running));
        put(finished.attempt.toString(QUuid::WithoutBraces) + QStringLiteral(".journal"), JournalFormat::serialize(finished));
        put(recorded.attempt.toString(QUuid::WithoutBraces) + QStringLiteral(".journal"), JournalFormat::serialize(recorded));
        // The missing last ten bytes break the checksum. The id can then be known from the file
        // name alone.
        put(garbled + QStringLiteral(".journal"), JournalFormat::serialize(running).chopped(10));
        // A whole journal under another attempt's name is not that attempt's.
        put(mismatched + QStringLiteral(".journal"), JournalFormat::serialize(running));
        // No journal with this id exists beside it, and find() has to delete it all the same.
        put(crashedTemp, "half a journal");
        // Left alone: set aside before, not named by an id, another program's.
        put(garbled + QStringLiteral(".journal.discarded"), "old");
        put(QStringLiteral("notes.journal"), JournalFormat::serialize(running));
        put(QStringLiteral("README"), "x");

        const std::vector<FoundJournal> found = Journals::find(folder());
        // Keyed by attempt id, so the order in which find() returns the journals does not matter.
        QMap<QString, FoundJournal::Kind> kinds;
        for (const FoundJournal &f : found) {
            QCOMPARE(QFileInfo(f.path).fileName(), f.attempt.toString(QUuid::WithoutBraces) + QStringLiteral(".journal"));
            kinds.insert(f.attempt.toString(QUuid::WithoutBraces), f.kind);
            // The entry of an unreadable journal is not looked at; its attempt was checked against
            // the file name above.
            if (f.kind != FoundJournal::Kind::Unreadable)
                QCOMPARE(f.entry.attempt, f.attempt);
        }
        const QMap<QString, FoundJournal::Kind> expected{
            {running.attempt.toString(QUuid::WithoutBraces), FoundJournal::Kind::Running},
            {finished.attempt.toString(QUuid::WithoutBraces), FoundJournal::Kind::Finished},
            {recorded.attempt.toString(QUuid::WithoutBraces), FoundJournal::Kind::Recorded},
            {garbled, FoundJournal::Kind::Unreadable},
            {mismatched, FoundJournal::Kind::Unreadable},
        };
        QCOMPARE(kinds, expected);
        QVERIFY(!QFileInfo::exists(folder() + u'/' + crashedTemp));
        QVERIFY(QFileInfo::exists(folder() + u'/' + garbled + QStringLiteral(".journal.discarded")));
        QVERIFY(QFileInfo::exists(folder() + QStringLiteral("/notes.journal")));
    }

    // A temporary file of a copy that is writing now is not taken for a
    // crash's.
    void tempOfARunningCopyStays()
    {
        const JournalEntry entry = runningEntry();
        auto journal = Journal::claim(folder(), entry.attempt);
        QVERIFY(journal);
        const QString temp = journal->path() + QStringLiteral(".tmp");
        // Put there by hand under the name that write() uses, while the attempt is held.
        writeFile(temp, "being written");
        // Called for its cleaning up, not for its result. The lock is what tells a write in
        // progress from a leftover: the same file goes in the second call, after the attempt was
        // let go.
        Journals::find(folder());
        QVERIFY(QFileInfo::exists(temp));
        journal.reset();
        Journals::find(folder());
        QVERIFY(!QFileInfo::exists(temp));
    }

    // Set aside, a journal keeps its bytes under a name no other takes.
    void setAside()
    {
        const JournalEntry entry = runningEntry();
        QStringList names;
        QList<QByteArray> contents;
        // The same attempt is claimed anew in each round, so the names from earlier rounds are
        // already taken when the next journal is set aside.
        for (int round = 0; round < 3; ++round) {
            auto journal = Journal::claim(folder(), entry.attempt);
            QVERIFY(journal);
            JournalEntry e = entry;
            // The page makes the contents of the three rounds differ, so an overwritten file would
            // be noticed below. It also shows that page 0 can be written.
            e.page = round;
            QCOMPARE(journal->write(e), 0);
            contents << readFile(journal->path());
            QString aside;
            QCOMPARE(journal->setAside(&aside), 0);
            names << QFileInfo(aside).fileName();
            QVERIFY(!QFileInfo::exists(journal->path()));
        }
        const QString base = entry.attempt.toString(QUuid::WithoutBraces) + QStringLiteral(".journal.discarded");
        // The first free name wins: without a number, then .1, then .2.
        QCOMPARE(names, QStringList({base, base + QStringLiteral(".1"), base + QStringLiteral(".2")}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(readFile(folder() + u'/' + names[i]), contents[i]);
        // Only the set-aside files are left, and the start-up skips them.
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 3);
        QVERIFY(Journals::find(folder()).empty());

        // An unreadable journal, which no copy holds, the same way.
        const QString stray = folder() + QStringLiteral("/31111111-2222-4333-8444-555555555555.journal");
        writeFile(stray, "garbled");
        QString aside;
        // This form takes a path and needs no claimed journal, as there is no readable entry to
        // hold. The second argument may be left out.
        QCOMPARE(Journal::setAside(stray, &aside), 0);
        QCOMPARE(aside, stray + QStringLiteral(".discarded"));
        QCOMPARE(readFile(aside), QByteArray("garbled"));
        // The file was moved away by the first call, so there is nothing left to rename.
        QCOMPARE(Journal::setAside(stray), ENOENT);
    }

    // ---- the time a test had while the program was down ----

    void elapsed_data()
    {
        // The expected values follow one rule: time had at the last write, plus the wall-clock
        // time since then, not below zero and not above the test's length. In the reboot row 2
        // minutes plus 4:30 give 6:30, which leaves 3:30 of 10.
        QTest::addColumn<int>("minutes");
        QTest::addColumn<qint64>("elapsedAtWrite");
        QTest::addColumn<qint64>("writtenAt"); // wall clock, from Begin
        QTest::addColumn<qint64>("now");       // wall clock, from Begin
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("remaining");

        QTest::newRow("restarted at once") << 10 << 3 * Minute << 3 * Minute << 3 * Minute << 3 * Minute << 7 * Minute;
        QTest::newRow("clock forward: 2 minutes down")
                << 10 << 3 * Minute << 3 * Minute << 5 * Minute << 5 * Minute << 5 * Minute;
        QTest::newRow("reboot: 4 minutes 30 down")
                << 10 << 2 * Minute << 2 * Minute << 6 * Minute + 30'000 << 6 * Minute + 30'000 << 3 * Minute + 30'000;
        QTest::newRow("time just over") << 10 << 9 * Minute << 9 * Minute << 10 * Minute << 10 * Minute << qint64(0);
        QTest::newRow("a day later") << 10 << 3 * Minute << 3 * Minute << 24 * 60 * Minute << 10 * Minute << qint64(0);
        // About 158 thousand million milliseconds, far beyond 32 bits, so the difference has to be
        // taken in 64 bits before it is capped.
        QTest::newRow("years later") << 10 << 3 * Minute << 3 * Minute << 5 * 366 * 24 * 60 * Minute
                                     << 10 * Minute << qint64(0);
        // The clock now reads a minute less than at the last write. That counts as no time passed:
        // the pupil neither gains nor loses any.
        QTest::newRow("clock back before the last write")
                << 10 << 3 * Minute << 3 * Minute << 2 * Minute << 3 * Minute << 7 * Minute;
        QTest::newRow("clock back before Begin")
                << 10 << 3 * Minute << 3 * Minute << -60 * Minute << 3 * Minute << 7 * Minute;
        // The system clock was set during the test: the forward-only clock
        // measured the test until the last write, the wall clock only the
        // time since.
        QTest::newRow("clock set an hour on during the test")
                << 10 << 3 * Minute << 63 * Minute << 65 * Minute << 5 * Minute << 5 * Minute;
        // From -57 to -55 is 2 minutes, added to the 3 already had. Counting from Begin instead
        // would give a negative time.
        QTest::newRow("clock set an hour back during the test")
                << 10 << 3 * Minute << -57 * Minute << -55 * Minute << 5 * Minute << 5 * Minute;
        QTest::newRow("90 minutes, 61 had") << 90 << 60 * Minute << 60 * Minute << 61 * Minute << 61 * Minute << 29 * Minute;
        QTest::newRow("90 minutes, over") << 90 << 60 * Minute << 60 * Minute << 91 * Minute << 90 * Minute << qint64(0);
    }
    void elapsed()
    {
        QFETCH(int, minutes);
        QFETCH(qint64, elapsedAtWrite);
        QFETCH(qint64, writtenAt);
        QFETCH(qint64, now);
        QFETCH(qint64, elapsed);
        QFETCH(qint64, remaining);
        JournalEntry e = runningEntry();
        e.minutes = minutes;
        e.elapsedMs = elapsedAtWrite;
        e.writtenUtcMs = Begin + writtenAt;
        // The present time is passed in, so the results do not depend on the clock of the machine
        // that runs the tests.
        const qint64 nowUtc = Begin + now;
        QCOMPARE(Journals::elapsedMs(e, nowUtc), elapsed);
        QCOMPARE(Journals::remainingMs(e, nowUtc), remaining);
    }

    // ---- did the finished test's record reach the results file ----

    void findRecord_data()
    {
        // The rows describe res.dt before and after the append. A record counts only as whole
        // lines added after the old size, or anywhere in the file if it was replaced or is now
        // shorter, or in the backup.
        QTest::addColumn<QByteArray>("before");       // res.dt before the append
        QTest::addColumn<QByteArray>("after");        // res.dt now
        QTest::addColumn<bool>("replaced");           // res.dt is another file now
        QTest::addColumn<QByteArray>("backup");       // res.dt.bak now; null: none
        QTest::addColumn<int>("expected");

        // Must stay equal, byte for byte, to the record that findRecord() puts into its entry.
        const QByteArray r = QByteArrayLiteral("31.12.2026\t10:07:00\tИванов, 7б\tоценки: 5, 4\r\n");
        const QByteArray other = QByteArrayLiteral("31.12.2026\t10:05:00\tПетров, 7б\tоценки: 3, 3\r\n");
        const int found = int(Journals::RecordSearch::Found);
        const int notFound = int(Journals::RecordSearch::NotFound);

        QTest::newRow("appended") << other << other + r << false << QByteArray() << found;
        QTest::newRow("appended, others after it") << other << other + r + other << false << QByteArray() << found;
        QTest::newRow("not appended") << other << other << false << QByteArray() << notFound;
        QTest::newRow("empty file, nothing appended") << QByteArray() << QByteArray() << false << QByteArray() << notFound;
        QTest::newRow("no file before, made by the append") << QByteArray() << r << true << QByteArray() << found;
        // The same pupil's same record of an earlier test, before the size:
        // not this test's.
        QTest::newRow("the same bytes only before") << r << r << false << QByteArray() << notFound;
        // chopped(2) takes off the line end. The added part then begins with a line end of its
        // own, and the record after it still has to be recognised.
        QTest::newRow("after a file that ended in no line end")
                << other.chopped(2) << other.chopped(2) + "\r\n" + r << false << QByteArray() << found;
        // Inside a line is not a record.
        QTest::newRow("only as the end of a line")
                << other << other + "x" + r << false << QByteArray() << notFound;
        // Only the final newline is missing, and that is enough for the record not to count.
        QTest::newRow("cut short") << other << other + r.chopped(1) << false << QByteArray() << notFound;
        QTest::newRow("cleared since: in the backup")
                << other << QByteArray() << false << other + r << found;
        // The file is the same and longer than before, so neither its identity nor its size shows
        // that it was cleared. The backup decides.
        QTest::newRow("cleared and refilled past the old size: in the backup")
                << other << other + other << false << other + r << found;
        // The file is now shorter than the size noted before, so a search from the old size would
        // start past its end.
        QTest::newRow("cleared before the append: in the file from its start")
                << other + other << r << false << other << found;
        QTest::newRow("cleared, not appended") << other << QByteArray() << false << other << notFound;
        QTest::newRow("file replaced: searched from the start")
                << other + other + other << r << true << QByteArray() << found;
        QTest::newRow("file replaced, not there") << other << other + other << true << QByteArray() << notFound;
    }
    void findRecord()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, replaced);
        QFETCH(QByteArray, backup);
        QFETCH(int, expected);

        const QString results = m_dir->filePath(QStringLiteral("res.dt"));
        const QString backupPath = m_dir->filePath(QStringLiteral("res.dt.bak"));
        // An empty before makes an empty file, except in a row marked replaced, where it means
        // that there was no file.
        if (!before.isEmpty() || !replaced)
            writeFile(results, before);
        JournalEntry entry = finishedEntry();
        entry.record = QByteArrayLiteral("31.12.2026\t10:07:00\tИванов, 7б\tоценки: 5, 4\r\n");
        // The mark must be taken here, between the old contents and the new, since it notes the
        // size and identity of the file before the append. It succeeds for a missing file too,
        // with size 0.
        QVERIFY(ResultsFileMark::of(results, &entry.resultsFile));
        QCOMPARE(entry.resultsFile.sizeBefore, before.size());
        if (replaced) {
            // A new file in its place: another inode, whatever its size.
            const QString keep = m_dir->filePath(QStringLiteral("old"));
            // Renamed and not deleted: while the old file exists its inode number stays in use, so
            // the new file cannot be given the same one.
            if (QFileInfo::exists(results))
                QVERIFY(QFile::rename(results, keep));
        }
        // Without the rename above this truncates the file in place, which keeps its inode.
        if (!after.isEmpty() || !replaced)
            writeFile(results, after);
        // A null array means no backup at all, which an empty array would not.
        if (!backup.isNull())
            writeFile(backupPath, backup);
        QCOMPARE(int(Journals::findRecord(entry, backupPath)), expected);
    }

    // Far into a large backup, across the pieces it is read in.
    void findRecordInALargeBackup()
    {
        const QString results = m_dir->filePath(QStringLiteral("res.dt"));
        const QString backupPath = m_dir->filePath(QStringLiteral("res.dt.bak"));
        JournalEntry entry = finishedEntry();
        // There is no results file in this test, so the answer depends on the backup alone.
        QVERIFY(ResultsFileMark::of(results, &entry.resultsFile));
        const QByteArray line = QByteArrayLiteral("01.09.2026\t09:00:00\tСидоров, 7а\tоценки: 4, 4\r\n");
        // The record straddles the 1 MiB boundary.
        QByteArray big = line.repeated((1 << 20) / line.size());
        big.chop(big.size() - ((1 << 20) - 10));
        // Ends the last line, so the record begins a line. It starts less than its own 58 bytes
        // before 1,048,576, so a search that looks at each piece separately would miss it.
        big += "\r\n";
        writeFile(backupPath, big + entry.record + line.repeated(1000));
        QCOMPARE(Journals::findRecord(entry, backupPath), Journals::RecordSearch::Found);
        // The same start without the record, followed by more than another mebibyte, so the search
        // has to reach the end before it can say no.
        writeFile(backupPath, big + line.repeated(30000));
        QCOMPARE(Journals::findRecord(entry, backupPath), Journals::RecordSearch::NotFound);
    }

    // A file that cannot be read leaves the answer open, unless the other
    // has the record.
    void findRecordUnreadable()
    {
        const QString results = m_dir->filePath(QStringLiteral("res.dt"));
        const QString backupPath = m_dir->filePath(QStringLiteral("res.dt.bak"));
        JournalEntry entry = finishedEntry();
        writeFile(results, "x\r\n");
        QVERIFY(ResultsFileMark::of(results, &entry.resultsFile));
        QVERIFY(QDir().mkdir(backupPath)); // reads fail with EISDIR, for root too
        // The results file alone would give NotFound, but the unreadable backup might hold the
        // record, so the answer must stay open.
        QCOMPARE(Journals::findRecord(entry, backupPath), Journals::RecordSearch::Unknown);
        // The noted size is 3 bytes, and the record now starts right there. A record that was
        // found settles the question, whatever the state of the backup.
        writeFile(results, "x\r\n" + entry.record);
        QCOMPARE(Journals::findRecord(entry, backupPath), Journals::RecordSearch::Found);
    }
};

// This main creates a core application without a GUI, so the tests need no display. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
