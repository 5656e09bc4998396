#include "Journal.h"
#include "ResultsLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// The journal's promise under a crash: a process that journals as the
// program does is killed at each step of a write, and what it leaves is read
// as the next start reads it.
class TestJournalCrash : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    const QString m_id = QStringLiteral("6f1c2b9a-0d4e-4c1f-9a7b-3e5d2c1b0a99");

    QString folder() const { return m_dir->filePath(QStringLiteral("infotest")); }
    QString journalPath() const { return folder() + u'/' + m_id + QStringLiteral(".journal"); }

    struct Run {
        bool killed = false;
        int exitCode = -1;
    };

    // The writer with the shim set to kill at `killAt` (none when empty)
    // after `skip` such calls.
    Run runWriter(const QString &what, const QString &killAt = {}, int skip = 0) const
    {
        QProcess process;
        process.setWorkingDirectory(m_dir->path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!killAt.isEmpty()) {
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILLSHIM_PATH));
            environment.insert(QStringLiteral("INFOTEST_KILL_AT"), killAt);
            environment.insert(QStringLiteral("INFOTEST_KILL_SKIP"), QString::number(skip));
        }
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(WRITER_PATH), {folder(), m_id, what});
        Run run;
        if (!process.waitForFinished(30000))
            return run;
        run.killed = process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGKILL;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return run;
    }

    QByteArray results() const
    {
        QFile file(m_dir->filePath(ResultsLog::fileName()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Killed in the middle of its third write (two went through): the
    // journal holds the second or, once renamed, the third; never a mix.
    void killedWhileJournalling_data()
    {
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("page");      // the page the journal holds; 0: no journal
        QTest::addColumn<bool>("tempLeft"); // a temporary file after the kill

        const QString temp = QStringLiteral("*/infotest/*.journal.tmp");
        QTest::newRow("open of the temporary file") << (QStringLiteral("open:") + temp) << 2 << 2 << false;
        QTest::newRow("write of the temporary file") << (QStringLiteral("write:") + temp) << 2 << 2 << true;
        QTest::newRow("flush of the temporary file") << (QStringLiteral("fsync:") + temp) << 2 << 2 << true;
        QTest::newRow("rename over the journal") << QStringLiteral("rename:*/infotest/*.journal") << 2 << 2 << true;
        QTest::newRow("flush of the folder") << QStringLiteral("fsync:*/infotest") << 2 << 3 << false;
        QTest::newRow("rename of the first write") << QStringLiteral("rename:*.journal") << 0 << 0 << true;
    }
    void killedWhileJournalling()
    {
        QFETCH(QString, killAt);
        QFETCH(int, skip);
        QFETCH(int, page);
        QFETCH(bool, tempLeft);

        const Run run = runWriter(QStringLiteral("5"), killAt, skip);
        QVERIFY2(run.killed, "the shim did not kill the writer");
        QCOMPARE(QFile::exists(journalPath() + QStringLiteral(".tmp")), tempLeft);

        const std::vector<FoundJournal> found = Journals::find(folder());
        QVERIFY(!QFile::exists(journalPath() + QStringLiteral(".tmp"))); // cleaned
        if (page == 0) {
            QVERIFY(found.empty());
            return;
        }
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].kind, FoundJournal::Kind::Running);
        QCOMPARE(found[0].entry.page, page);
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(found[0].entry.selections[size_t(p)], p <= page ? p % 4 : -1);

        // The attempt can be taken up again, and the writer goes on.
        QCOMPARE(runWriter(QStringLiteral("5")).exitCode, 0);
        QCOMPARE(Journals::find(folder()).at(0).entry.page, 5);
    }

    // Killed at each step of the finish: the journal tells whether the
    // record went in, and the search of the results file agrees.
    void killedWhileFinishing_data()
    {
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("state"); // of the journal left; -1: none
        QTest::addColumn<bool>("recordIn");

        const int finished = int(JournalEntry::State::Finished);
        QTest::newRow("before the finished journal") << QStringLiteral("rename:*.journal") << 0 << -1 << false;
        QTest::newRow("at the append") << QStringLiteral("write:res.dt") << 0 << finished << false;
        QTest::newRow("between the append and recorded")
                << QStringLiteral("rename:*.journal") << 1 << finished << true;
        QTest::newRow("at the removal") << QStringLiteral("unlink:*.journal") << 0
                                        << int(JournalEntry::State::Recorded) << true;
        QTest::newRow("not killed") << QString() << 0 << -1 << true;
    }
    void killedWhileFinishing()
    {
        QFETCH(QString, killAt);
        QFETCH(int, skip);
        QFETCH(int, state);
        QFETCH(bool, recordIn);

        const Run run = runWriter(QStringLiteral("finish"), killAt, skip);
        QCOMPARE(run.killed, !killAt.isEmpty());
        if (killAt.isEmpty())
            QCOMPARE(run.exitCode, 0);
        QCOMPARE(results().count("Петров, 8а"), recordIn ? 1 : 0);

        const std::vector<FoundJournal> found = Journals::find(folder());
        if (state < 0) {
            QVERIFY(found.empty());
            return;
        }
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(int(found[0].entry.state), state);
        const QString backup = m_dir->filePath(ResultsLog::backupName());
        QCOMPARE(Journals::findRecord(found[0].entry, backup),
                 recordIn ? Journals::RecordSearch::Found : Journals::RecordSearch::NotFound);
        if (recordIn)
            QVERIFY(results().endsWith(found[0].entry.record));
    }
};

QTEST_GUILESS_MAIN(TestJournalCrash)
#include "tst_journal_crash.moc"
