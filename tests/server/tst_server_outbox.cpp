// The pupil's finish on a classroom with a server, against a real server of
// its own: a test finished in the real window reaches the server with the
// page's grades; with the server stopped the attempt waits in the outbox and
// the page says so, and it arrives exactly once when the server is back, also
// when the delivery is killed between the server's commit and the removal of
// the file; a refused attempt is moved aside. The pupil's program loads no
// database client, and without a service it is the program it always was.

#include "FrmMain.h"
#include "NamedChild.h"
#include "Outbox.h"
#include "PupilAtTheWindow.h"
#include "ResultsLog.h"
#include "ServerResultsStore.h"
#include "ServiceFile.h"
#include "TestServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The state folder of this test's own server. It is passed to the cluster script and later put
// into INFOTEST_TEST_SERVER, so both sides must use the same value.
const QString State = QStringLiteral(OUTBOX_STATE);

// Runs one command of the cluster script, its output going to the test's own. A script that does
// not start, crashes or takes over two minutes gives -1, so comparing with 0 catches these as well
// as a failing exit code.
int cluster(const QString &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(PGCLUSTER), command, State, QStringLiteral(SETUP_PATH)});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The defaults stay when the program did not start or did not finish in time: code -1 with crashed
// false. After a crash look at crashed, as the exit code means nothing then.
struct Run {
    int code = -1;
    bool crashed = false;
    QString errors;
};

// Runs the delivery program to its end and collects its outcome. It starts from the test's current
// environment, so it sees the service file set in initTestCase(); extraEnvironment adds NAME=VALUE
// items on top.
Run deliver(const QStringList &arguments, const QStringList &extraEnvironment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the first equals sign splits an item: "A=b=c" sets A to "b=c".
    for (const QString &item : extraEnvironment)
        env.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DELIVER_PATH), arguments);
    Run run;
    if (!p.waitForFinished(30000))
        return run;
    run.crashed = p.exitStatus() == QProcess::CrashExit;
    run.code = p.exitCode();
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Tells whether an attempt arrived, and how often. count(*) gives a row even when nothing matches,
// so a missing attempt is 0 and not the fatal error TestServer::value() raises for an empty
// result.
int storedCount(const QUuid &id)
{
    return TestServer::value(QStringLiteral("SELECT count(*) FROM infotest.attempts WHERE id = CAST(? AS uuid)"),
                             {id.toString(QUuid::WithoutBraces)}).toInt();
}

// The same lookup among the conflicts, to tell a plain repeat of an attempt from a clash under one
// id.
int conflictCount(const QUuid &id)
{
    return TestServer::value(
                   QStringLiteral("SELECT count(*) FROM infotest.attempt_conflicts WHERE id = CAST(? AS uuid)"),
                   {id.toString(QUuid::WithoutBraces)}).toInt();
}

// A valid attempt with a new id at every call, so tests sharing the database do not meet each
// other's rows. Tests that need a bad one spoil a single field of it.
ServerAttempt::Attempt attempt()
{
    ServerAttempt::Attempt a;
    a.id = QUuid::createUuid();
    a.name = QStringLiteral("Сидоров Пётр");
    a.className = QStringLiteral("8А");
    a.computer = QStringLiteral("class-pc-1");
    a.finishedAt = QDateTime::currentDateTime();
    a.startedAt = a.finishedAt.addSecs(-300);
    a.answers = {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0};
    return a;
}

QString text(QWidget *window, const char *name)
{
    return namedChild<QLabel>(window, name)->text();
}

// The number a result label begins with ("5 из 7").
QString number(QWidget *window, const char *name)
{
    // A text without a space comes back whole, so this serves the grade labels as well as the
    // points.
    return text(window, name).section(u' ', 0, 0);
}

// After an outage the superuser's connection is a dead one.
void reconnect()
{
    // The connection object still reports itself open after the server went away, and
    // TestServer::superuser() opens only a closed one. Closing it here makes the next query
    // connect anew; the false keeps database() from opening it first.
    QSqlDatabase::database(QStringLiteral("superuser"), false).close();
}

} // namespace

// All tests share one server, started in initTestCase(), and its database is not emptied between
// them, so they look up rows by a fresh id or name. Results file and outbox are emptied before
// each test by init(). A test that stops the server or changes the environment must put it back,
// also when it fails halfway.
class TestServerOutbox : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder; // the current directory: res.dt
    // The outbox most tests share. Those that look at files moved aside make their own folder, so
    // nothing else is in it.
    QTemporaryDir m_outbox;

    // A test finished in the real window over the server's store: the
    // answers of topic 1 right, of topic 2 none. The time the finish took
    // and how often the event loop ran meanwhile in `waitedMs`, `ticks`.
    void finishInTheWindow(FrmMain &window, const QString &name, qint64 *waitedMs = nullptr, int *ticks = nullptr)
    {
        PupilAtTheWindow::show(window);
        window.ensurePagesBuilt();
        PupilAtTheWindow::begin(window, name);
        for (int page = 0; page < 7; ++page)
            namedChild<QRadioButton>(&window, QStringLiteral("Opt_%1").arg(page).toLatin1().constData())->click();
        namedChild<QRadioButton>(&window, "Opt_0")->setChecked(true);
        int count = 0;
        // Counts how often the event loop got to run. A finish that blocked the window would leave
        // the count near zero, however long it took.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&count] { ++count; });
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();
        PupilAtTheWindow::endTest(window);
        // The note appearing is the sign that the store has answered. Until then this macro keeps
        // events running, which the ticker and the store's answer depend on. On a timeout it
        // leaves this helper only, and waitedMs and ticks keep the caller's values.
        QTRY_VERIFY_WITH_TIMEOUT(namedChild<QLabel>(&window, "LblNote")->isVisible(), 10000);
        if (waitedMs)
            *waitedMs = clock.elapsed();
        if (ticks)
            *ticks = count;
        QVERIFY(namedChild<QPushButton>(&window, "CmdClose1")->isEnabled());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_outbox.isValid());
        PupilAtTheWindow::useFolder(m_folder);
        QCOMPARE(cluster(QStringLiteral("start")), 0);
        // TestServer reads this variable at every call, so from here on its port, socket and
        // certificate are those of the server started above. The server must be this test's own,
        // because one test stops it.
        qputenv("INFOTEST_TEST_SERVER", State.toUtf8());
        // Both variables are set, as libpq looks in PGSERVICEFILE and then for a system-wide file
        // in PGSYSCONFDIR. Programs started later inherit them.
        qputenv("PGSERVICEFILE", (State + QStringLiteral("/pg_service.conf")).toUtf8());
        qputenv("PGSYSCONFDIR", State.toUtf8());
    }

    void cleanupTestCase()
    {
        // The connection is dropped while the server is still up.
        QSqlDatabase::removeDatabase(QStringLiteral("superuser"));
        cluster(QStringLiteral("stop"));
    }

    void init()
    {
        // Runs before every test and every data row. An attempt left waiting by one test would
        // otherwise be sent by the next run with --spool and upset the counts of pending files.
        PupilAtTheWindow::removeResults();
        for (const QString &f : Outbox::pending(m_outbox.path()))
            QFile::remove(f);
    }

    void windowResultReachesTheServer()
    {
        // The window keeps using the store it is given, so the store is declared first and
        // destroyed last.
        ServerResultsStore store(QStringLiteral(DELIVER_PATH), m_outbox.path());
        FrmMain window(nullptr, nullptr, &store);
        // The window makes the attempt's id itself and the test does not know it. Eight random hex
        // digits in the name let the query find this one row instead.
        const QString name = QStringLiteral("Петров Иван %1, 7б").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        finishInTheWindow(window, name);
        QCOMPARE(text(&window, "LblNote"), ServerStoreTexts::Delivered);

        QSqlQuery q(TestServer::superuser());
        q.prepare(QStringLiteral("SELECT points1, grade1, points2, grade2, class, computer, minutes_allowed "
                                 "FROM infotest.attempts WHERE name = ?"));
        q.addBindValue(name.section(u',', 0, 0));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY2(q.next(), "the attempt is not on the server");
        // The row is compared with what the page shows, not with fixed numbers: pupil and teacher
        // must see the same points and grades.
        QCOMPARE(q.value(0).toString(), number(&window, "LblBall1"));
        QCOMPARE(q.value(1).toString(), number(&window, "LblOcenka1"));
        QCOMPARE(q.value(2).toString(), number(&window, "LblBall2"));
        QCOMPARE(q.value(3).toString(), number(&window, "LblOcenka2"));
        // The typed text is split at the comma, and the class arrives in capitals: "7б" becomes
        // "7Б".
        QCOMPARE(q.value(4).toString(), QStringLiteral("7Б"));
        QCOMPARE(q.value(5).toString(), QSysInfo::machineHostName());
        QCOMPARE(q.value(6).toInt(), 10);
        QVERIFY(!q.next());
        QVERIFY(Outbox::pending(m_outbox.path()).isEmpty());
        // res.dt exactly as without a server.
        QFile results(ResultsLog::fileName());
        QVERIFY(results.open(QIODevice::ReadOnly));
        QCOMPARE(results.readAll().count('\n'), 1);
    }

    void serverStoppedAtTheFinish()
    {
        QCOMPARE(cluster(QStringLiteral("pause")), 0);
        // A failing check returns from the test at once. The guard then brings the server back for
        // the tests that follow.
        auto resume = qScopeGuard([] { cluster(QStringLiteral("resume")); });
        ServerResultsStore store(QStringLiteral(DELIVER_PATH), m_outbox.path());
        FrmMain window(nullptr, nullptr, &store);
        finishInTheWindow(window, QStringLiteral("Кузнецова Анна, 9в"));
        QCOMPARE(text(&window, "LblNote"), ServerStoreTexts::Queued);
        const QStringList waiting = Outbox::pending(m_outbox.path());
        QCOMPARE(waiting.size(), 1);
        QFile file(waiting.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The waiting file is read back to get the id the window made, by which the rows are
        // counted below.
        const std::optional<ServerAttempt::Attempt> kept = Outbox::parse(file.readAll());
        QVERIFY(kept);
        QCOMPARE(kept->name, QStringLiteral("Кузнецова Анна"));

        // Still away: the delivery job keeps it.
        QCOMPARE(deliver({QStringLiteral("--spool"), m_outbox.path()}).code, 75);
        QCOMPARE(Outbox::pending(m_outbox.path()).size(), 1);

        // From here the server is resumed by hand so that the exit code can be checked; without
        // the dismissal the guard would resume it a second time.
        resume.dismiss();
        QCOMPARE(cluster(QStringLiteral("resume")), 0);
        reconnect();
        const Run run = deliver({QStringLiteral("--spool"), m_outbox.path()});
        QCOMPARE(run.code, 0);
        QVERIFY(Outbox::pending(m_outbox.path()).isEmpty());
        QCOMPARE(storedCount(kept->id), 1);
        // A second run finds nothing to send, which counts as success and adds no row.
        QCOMPARE(deliver({QStringLiteral("--spool"), m_outbox.path()}).code, 0);
        QCOMPARE(storedCount(kept->id), 1);
    }

    // A delivery that gives no answer: the finish waits about 3 s, the
    // window's events going on meanwhile, and says the result is kept.
    void silentDeliveryIsWaitedForAtMostThreeSeconds()
    {
        QTemporaryDir bin;
        const QString hanging = bin.filePath(QStringLiteral("infotest-deliver"));
        QFile script(hanging);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Stands in for the delivery program. With exec the sleep is the started process itself,
        // not a child of the shell that could outlive it.
        script.write("#!/bin/sh\nexec sleep 30\n");
        // Closing writes the buffered text out, and Linux may refuse to run a file that is still
        // open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(ServerResultsStore::deliverProgramFor(bin.path()), hanging);

        ServerResultsStore store(hanging, m_outbox.path());
        FrmMain window(nullptr, nullptr, &store);
        qint64 waited = 0;
        int ticks = 0;
        finishInTheWindow(window, QStringLiteral("Тихонов Тимур, 10а"), &waited, &ticks);
        QCOMPARE(text(&window, "LblNote"), ServerStoreTexts::Queued);
        // Three seconds with room for a slow machine: half a second less, one and a half more.
        QVERIFY2(waited >= 2500 && waited < 4500, qPrintable(QString::number(waited)));
        // At 50 ms a tick, three seconds hold about 60; half of them is enough to show that the
        // window was not frozen.
        QVERIFY2(ticks >= 30, qPrintable(QString::number(ticks)));
        QCOMPARE(Outbox::pending(m_outbox.path()).size(), 1);
    }

    void killedBetweenCommitAndRemoval()
    {
        const ServerAttempt::Attempt a = attempt();
        QString path;
        QCOMPARE(Outbox::put(m_outbox.path(), a, &path), 0);
        const QString id = a.id.toString(QUuid::WithoutBraces);
        // The preloaded library is told to kill the program at the unlink of a path containing
        // this attempt's id. Naming the id keeps the removal of other files from setting it off.
        const Run killed = deliver({path}, {QStringLiteral("LD_PRELOAD=") + QStringLiteral(KILLSHIM_PATH),
                                            QStringLiteral("INFOTEST_KILL_AT=unlink:*%1*").arg(id)});
        QVERIFY(killed.crashed);
        QCOMPARE(storedCount(a.id), 1); // the server's commit came first
        QVERIFY(QFile::exists(path));   // and the file is still there

        const Run again = deliver({QStringLiteral("--spool"), m_outbox.path()});
        QCOMPARE(again.code, 0);
        // The second delivery sends the same id with the same content. The server knows it, so the
        // program may remove the file, with no second row and no conflict.
        QVERIFY2(again.errors.contains(QLatin1StringView("stored before")), qPrintable(again.errors));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(storedCount(a.id), 1);
        QCOMPARE(conflictCount(a.id), 0);
    }

    void refusedIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Whether the outbox has a "refused" folder. Refusals by the server and unreadable files
        // both occur with and without it.
        QTest::addColumn<bool>("refusedFolder");
        ServerAttempt::Attempt noName = attempt();
        noName.name.clear();
        ServerAttempt::Attempt badAnswer = attempt();
        badAnswer.answers[3] = 7;
        ServerAttempt::Attempt zeroMinutes = attempt();
        zeroMinutes.minutesAllowed = 0;
        QByteArray garbled = Outbox::serialize(attempt());
        // Flips one bit in the middle, so the file keeps its length and nearly all of its content.
        garbled[garbled.size() / 2] ^= 1;
        QTest::newRow("no name, refused by the server") << Outbox::serialize(noName) << true;
        QTest::newRow("an answer of 7, refused by the server") << Outbox::serialize(badAnswer) << false;
        QTest::newRow("no minutes, refused by the server") << Outbox::serialize(zeroMinutes) << true;
        QTest::newRow("garbled file") << garbled << true;
        QTest::newRow("not an attempt file") << QByteArray("hello\n") << false;
    }

    void refusedIsMovedAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refusedFolder);
        QTemporaryDir outbox;
        if (refusedFolder)
            QVERIFY(QDir(outbox.path()).mkdir(QStringLiteral("refused")));
        // Only the name makes this a waiting attempt: a UUID with the ending .attempt. It need not
        // match the id inside, which here is a different one.
        const QString path = outbox.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)
                                             + QStringLiteral(".attempt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const Run run = deliver({QStringLiteral("--spool"), outbox.path()});
        QCOMPARE(run.code, 65);
        QVERIFY2(run.errors.contains(QLatin1StringView("refused")), qPrintable(run.errors));
        QVERIFY(!QFile::exists(path));
        // "<uuid>.attempt" becomes "<uuid>.refused", inside the folder when there is one and next
        // to the old place when not. The new ending keeps it out of the next run.
        const QString base = QFileInfo(path).completeBaseName() + QStringLiteral(".refused");
        QVERIFY(QFile::exists(refusedFolder ? outbox.filePath(QStringLiteral("refused/") + base)
                                            : outbox.filePath(base)));
        // Never sent again.
        QCOMPARE(deliver({QStringLiteral("--spool"), outbox.path()}).code, 0);
    }

    // What a pupil may plant in the shared spool under an attempt's name: a
    // link (to a file only the job may read) or a pipe is never read, never
    // sent, and goes aside, so the job does not stop at it every minute.
    void plantedNonFilesGoAside()
    {
        QTemporaryDir outbox;
        QVERIFY(QDir(outbox.path()).mkdir(QStringLiteral("refused")));
        QString target;
        // A genuine attempt, kept outside the outbox being delivered. Had the link been followed,
        // its row would be on the server, which the count at the end rules out.
        QCOMPARE(Outbox::put(m_outbox.path(), attempt(), &target), 0);
        const QString link = outbox.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".attempt"));
        QVERIFY(QFile::link(target, link));
        const QString pipe = outbox.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".attempt"));
        // Opening a pipe for reading normally waits for a writer, and there is none. A delivery
        // that did so would hang until deliver() gives up, and the code would be -1 instead of 65.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const Run run = deliver({QStringLiteral("--spool"), outbox.path()});
        QCOMPARE(run.code, 65);
        QVERIFY(Outbox::pending(outbox.path()).isEmpty());
        // QDir::System is needed for the listing to include the pipe; the two entries are the link
        // and the pipe.
        QCOMPARE(QDir(outbox.filePath(QStringLiteral("refused"))).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 2);
        const std::optional<ServerAttempt::Attempt> planted = [&] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? Outbox::parse(f.readAll()) : std::nullopt;
        }();
        QVERIFY(planted);
        QCOMPARE(storedCount(planted->id), 0);
        QFile::remove(target);
    }

    // The page's line for a refusal, through the real window.
    void refusalIsToldOnThePage()
    {
        // 601 minutes are beyond what the server takes.
        struct Refusing : ResultsStore {
            // The real store does the work. Only the minutes are changed on the way, so the
            // refusal comes from the server and travels back through the usual callback.
            ServerResultsStore inner;
            explicit Refusing(const QString &outbox) : inner(QStringLiteral(DELIVER_PATH), outbox) {}
            void store(const FinishedTest &test, Done done) override
            {
                FinishedTest bad = test;
                bad.minutesAllowed = 601;
                inner.store(bad, std::move(done));
            }
            void read(Done done) override { inner.read(std::move(done)); }
            void clear(Done done) override { inner.clear(std::move(done)); }
        } store(m_outbox.path());
        FrmMain window(nullptr, nullptr, &store);
        finishInTheWindow(window, QStringLiteral("Орлов Олег, 5а"));
        QCOMPARE(text(&window, "LblNote"), ServerStoreTexts::Refused);
        QVERIFY(Outbox::pending(m_outbox.path()).isEmpty());
    }

    // Without a service: no line on the page, no outbox, res.dt only.
    void withoutAServiceAsAlways()
    {
        QTemporaryDir empty;
        const QByteArray serviceFile = qgetenv("PGSERVICEFILE");
        const QByteArray sysconf = qgetenv("PGSYSCONFDIR");
        // Restores both variables if a check below returns early; the other tests need the
        // service.
        auto back = qScopeGuard([&] {
            qputenv("PGSERVICEFILE", serviceFile);
            qputenv("PGSYSCONFDIR", sysconf);
        });
        QFile other(empty.filePath(QStringLiteral("pg_service.conf")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // A service of another name and a commented-out heading: neither may count as the
        // configured one.
        other.write("[another]\nhost=elsewhere\n# [infotest]\n");
        other.close();
        qputenv("PGSERVICEFILE", other.fileName().toUtf8());
        qputenv("PGSYSCONFDIR", empty.path().toUtf8());
        QVERIFY(!ServiceFile::configured());
        // The restoring is done by hand here, as the next check needs the variables back before
        // the function ends.
        back.dismiss();
        qputenv("PGSERVICEFILE", serviceFile);
        qputenv("PGSYSCONFDIR", sysconf);
        QVERIFY(ServiceFile::configured());

        FrmMain window; // the store main() gives a computer without a service
        PupilAtTheWindow::show(window);
        window.ensurePagesBuilt();
        PupilAtTheWindow::begin(window, QStringLiteral("Белов Борис, 6б"));
        PupilAtTheWindow::endTest(window);
        // finishInTheWindow() cannot be used here: it waits for the note, which must not appear.
        // The close button becoming enabled marks the end instead.
        QTRY_VERIFY(namedChild<QPushButton>(&window, "CmdClose1")->isEnabled());
        QVERIFY(!namedChild<QLabel>(&window, "LblNote")->isVisible());
        QVERIFY(namedChild<QLabel>(&window, "LblNote")->text().isEmpty());
        QVERIFY(Outbox::pending(m_outbox.path()).isEmpty());
        // init() removed the results file, so a size above zero means this test wrote it.
        QVERIFY(QFileInfo(ResultsLog::fileName()).size() > 0);
    }

    // The started pupil's program, with a service configured, has nothing of
    // Qt SQL or libpq in its memory on the title page.
    void programLoadsNoDatabaseClient()
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("INFOTEST_SPOOL"), m_outbox.path());
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(m_folder.path());
        program.start(QStringLiteral(PROGRAM_PATH));
        QVERIFY(program.waitForStarted());
        // Ends the program on every way out of the test, and waits for it so that the QProcess is
        // not destroyed while it runs.
        auto stop = qScopeGuard([&] {
            program.kill();
            program.waitForFinished();
        });
        // Linux lists here the files mapped into the process, including plugins loaded while it
        // runs, which a look at the linked libraries would miss.
        const QString maps = QStringLiteral("/proc/%1/maps").arg(program.processId());
        QByteArray mapped;
        // Up to the pages built after the first paint.
        QTRY_VERIFY_WITH_TIMEOUT((mapped = [&] {
                                      // Read afresh at each try. Just after the start the
                                      // libraries are not mapped yet, and a check then would find
                                      // no database client whatever the program does.
                                      QFile f(maps);
                                      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                                  }()).contains("libQt6Widgets"),
                                 10000);
        // Leaves time for anything loaded after the widgets library.
        QTest::qWait(1500);
        QFile f(maps);
        QVERIFY(f.open(QIODevice::ReadOnly));
        mapped = f.readAll();
        // Shows that the list is a real one. An empty read would pass the three checks below
        // without proving anything.
        QVERIFY(mapped.contains("libQt6Widgets"));
        QVERIFY2(!mapped.contains("libQt6Sql"), "Qt SQL is loaded");
        QVERIFY2(!mapped.contains("libpq"), "libpq is loaded");
        QVERIFY2(!mapped.contains("qsqlpsql"), "the PostgreSQL driver is loaded");
    }
};

// This main makes a QApplication, which the real windows need.
QTEST_MAIN(TestServerOutbox)
#include "tst_server_outbox.moc"
