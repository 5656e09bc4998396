// Handing in a test: bad data refused, any name stored as text, an attempt
// stored once however often it comes, nothing half stored when the server
// side dies mid-way, and many computers at once.

#include "PupilSubmit.h"
#include "ResultsText.h"
#include "TestServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <thread>

namespace {

// Submits attempts through PupilSubmit and reads back as superuser what the server kept. attempt()
// builds a valid attempt with a new id, and each test changes just the part it is about, so a
// refusal can be traced to that part. Most tests share one PupilSubmit, m_submit; those that
// interrupt the server or replace it make their own. The order of steps matters most where a lock
// holds a submit inside the server, and where an environment variable points the client at another
// server.
ServerAttempt::Attempt attempt(const QString &name = QStringLiteral("Иванов Сергей"))
{
    ServerAttempt::Attempt a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.className = QStringLiteral("7Б");
    a.computer = QStringLiteral("class-pc-3");
    a.finishedAt = QDateTime::currentDateTime();
    // Derived from the finish, so the times are always in order: 420 s is 7 minutes, within the 10
    // allowed.
    a.startedAt = a.finishedAt.addSecs(-420);
    a.minutesAllowed = 10;
    // One entry for each of the 15 questions: options count from 1 to 4, and 0 means no answer.
    // The last question is left blank, so the usual attempt covers that case too.
    a.answers = {2, 2, 3, 3, 2, 4, 2, 4, 3, 4, 1, 3, 3, 1, 0};
    return a;
}

// Counts the rows with this id in one of the schema's tables. The table name is put into the text,
// since SQL can't bind a name, so callers pass fixed names only; the id is bound.
int storedCount(const QString &table, const QUuid &id)
{
    return TestServer::value(QStringLiteral("SELECT count(*) FROM infotest.%1 WHERE id = CAST(? AS uuid)").arg(table),
                             {id.toString(QUuid::WithoutBraces)})
            .toInt();
}

} // namespace

class TestServerSubmit : public QObject {
    Q_OBJECT

private:
    PupilSubmit m_submit;

private Q_SLOTS:
    void hostileNameIsText_data()
    {
        QTest::addColumn<QString>("name");
        // Each row holds characters that mean something to one of the layers on the way: quotes
        // and backslashes to SQL literals, $$ to PostgreSQL's dollar quoting, and ?, :name, $1 and
        // %s to placeholders and format strings.
        QTest::newRow("quotes") << QStringLiteral("O'Brien \"Бобби\" `x`");
        QTest::newRow("backslashes") << QStringLiteral("C:\\\\temp\\ \\' \\\\'");
        QTest::newRow("injection") << QStringLiteral("'); DROP TABLE infotest.attempts; --");
        QTest::newRow("dollar quote") << QStringLiteral("$$; SELECT 1; $$ $a$");
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\rd\x01\x1b[31m\x7f");
        QTest::newRow("question marks") << QStringLiteral("? :name $1 %s");
        // Letters outside ASCII take several bytes in UTF-8, and the emoji takes two UTF-16 units
        // in a QString, so a wrong conversion or a cut in the middle would show.
        QTest::newRow("letters of the world") << QStringLiteral("Ёжиков Śćęż 王 🙂");
    }

    void hostileNameIsText()
    {
        QFETCH(QString, name);
        const ServerAttempt::Attempt a = attempt(name);
        ServerAttempt::Reply reply;
        const ServerError e = m_submit.submit(a, reply);
        QVERIFY2(!e, qPrintable(e.text));
        // Compared with the original character by character: escaping that left an extra
        // backslash, or cleaning that dropped a control character, would fail here.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT name FROM infotest.attempts WHERE id = CAST(? AS uuid)"),
                                   {a.id.toString(QUuid::WithoutBraces)}).toString(),
                 name);
        // to_regclass() gives NULL for a table that doesn't exist and raises no error, so a
        // dropped table is reported as a plain failure.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT to_regclass('infotest.attempts') IS NOT NULL")).toBool(), true);
    }

    void badDataIsRefused_data()
    {
        // field chooses what badDataIsRefused() replaces: 0 the name, 1 the class, 2 one answer,
        // anything else the minutes. Of text and number, only the one that suits the field is
        // used.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("longer than the registration allows")
                << 0 << QString(ResultsText::NameMaxUnits + 1, u'я') << 0;
        QTest::newRow("class too long") << 1 << QString(21, u'Б') << 0;
        // 5 and -1 lie just outside the range 0 to 4 on either side.
        QTest::newRow("answer 5") << 2 << QString() << 5;
        QTest::newRow("answer -1") << 2 << QString() << -1;
        QTest::newRow("no minutes") << 3 << QString() << 0;
    }

    void badDataIsRefused()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(int, number);
        ServerAttempt::Attempt a = attempt();
        switch (field) {
        case 0: a.name = text; break;
        case 1: a.className = text; break;
        // An answer in the middle of the list, so a check that looked only at the first or last
        // one would not be enough.
        case 2: a.answers[7] = number; break;
        default: a.minutesAllowed = number; break;
        }
        ServerAttempt::Reply reply;
        const ServerError e = m_submit.submit(a, reply);
        // Refused, and not Unreachable: the client must be able to tell data the server won't take
        // from a server it can't reach. 22023 is PostgreSQL's code for an invalid parameter value.
        QCOMPARE(e.kind, ServerError::Kind::Refused);
        QCOMPARE(e.sqlState, QStringLiteral("22023"));
        QCOMPARE(storedCount(QStringLiteral("attempts"), a.id), 0);
        // The link is still good for the next attempt.
        QVERIFY(!m_submit.submit(attempt(), reply));
    }

    // What the registration lets through is stored: a name at its limit
    // (200 characters, each with an accent), and an empty one (a pupil who
    // typed only blanks or only a class).
    void namesTheRegistrationAllowsAreStored_data()
    {
        QTest::addColumn<QString>("name");
        // The replacement adds a combining accent to each letter, so the string has twice
        // NameLimit UTF-16 units although a reader sees NameLimit characters. This tells a limit
        // on characters from one on units.
        QTest::newRow("at the limit, accented")
                << QString(ResultsText::NameLimit, u'я').replace(u'я', QStringLiteral("я\u0301"));
        QTest::newRow("at the limit of units") << QString(ResultsText::NameMaxUnits, u'я');
        QTest::newRow("empty") << QString();
    }
    void namesTheRegistrationAllowsAreStored()
    {
        QFETCH(QString, name);
        ServerAttempt::Reply reply;
        QVERIFY(!m_submit.submit(attempt(name), reply));
    }

    // What the function's own typed parameters let through: arrays of other
    // shapes, straight from SQL as the pupils' role.
    void answersOtherThanFifteenAreRefused_data()
    {
        QTest::addColumn<QString>("answers");
        // The rows after 16 are those that a simple count might miss. "two dimensions" and "from
        // 0" both hold 15 valid elements, but the first is nested and the second starts at
        // subscript 0, so reading element 1 would give the second answer. For "empty",
        // array_length() is NULL, and a comparison with NULL is not true.
        QTest::newRow("14") << QStringLiteral("{1,1,1,1,1,1,1,1,1,1,1,1,1,1}");
        QTest::newRow("16") << QStringLiteral("{1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1}");
        QTest::newRow("null inside") << QStringLiteral("{1,1,1,1,1,1,1,NULL,1,1,1,1,1,1,1}");
        QTest::newRow("two dimensions") << QStringLiteral("{{1,1,1,1,1,1,1,1,1,1,1,1,1,1,1}}");
        QTest::newRow("from 0") << QStringLiteral("[0:14]={1,1,1,1,1,1,1,1,1,1,1,1,1,1,1}");
        QTest::newRow("empty") << QStringLiteral("{}");
    }

    void answersOtherThanFifteenAreRefused()
    {
        QFETCH(QString, answers);
        // Goes round PupilSubmit, whose typed answers can't express these shapes, but keeps the
        // pupils' role, so the function sees the caller it is meant for.
        QSqlDatabase db = TestServer::login(QStringLiteral("pupil-raw"), QStringLiteral("infotest_pupil"),
                                            TestServer::pupilPassword());
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        // The array travels as text and is cast by the server. A text that isn't an array would
        // fail in the cast with another state, so 22023 shows that the value reached the function
        // and was refused there.
        q.prepare(QStringLiteral("SELECT * FROM infotest.submit_attempt(gen_random_uuid(), 'a', '', 'c', now(), now(), "
                                 "10, false, CAST(? AS smallint[]))"));
        q.addBindValue(answers);
        QVERIFY(!q.exec());
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("22023"));
    }

    void repeatedIdIsStoredOnce()
    {
        ServerAttempt::Attempt a = attempt();
        ServerAttempt::Reply first;
        QVERIFY(!m_submit.submit(a, first));
        QCOMPARE(first.outcome, ServerAttempt::Reply::Outcome::Stored);
        ServerAttempt::Reply again;
        // The same attempt again, as when the reply to the first was lost. It must be recognised
        // and answered with the grades already given, not with an error.
        QVERIFY(!m_submit.submit(a, again));
        QCOMPARE(again.outcome, ServerAttempt::Reply::Outcome::Repeated);
        QCOMPARE(again.grade1, first.grade1);
        QCOMPARE(again.points2, first.points2);
        QCOMPARE(storedCount(QStringLiteral("attempts"), a.id), 1);
        QCOMPARE(storedCount(QStringLiteral("attempt_conflicts"), a.id), 0);

        // Other content under the same id: kept aside and flagged, the
        // stored attempt unchanged.
        ServerAttempt::Attempt forged = a;
        forged.answers.fill(0);
        forged.name = QStringLiteral("Петров");
        ServerAttempt::Reply conflict;
        QVERIFY(!m_submit.submit(forged, conflict));
        QCOMPARE(conflict.outcome, ServerAttempt::Reply::Outcome::Conflict);
        QCOMPARE(conflict.grade1, 2);
        QCOMPARE(storedCount(QStringLiteral("attempts"), a.id), 1);
        // One row here and still one in attempts: the second version is kept beside the first and
        // doesn't replace it.
        QCOMPARE(storedCount(QStringLiteral("attempt_conflicts"), a.id), 1);
        const QString id = a.id.toString(QUuid::WithoutBraces);
        // Read from the results view, which the teachers' role can select from: it must show the
        // first name and also count the conflict.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT name FROM infotest.results WHERE id = CAST(? AS uuid)"), {id}).toString(),
                 a.name);
        QCOMPARE(TestServer::value(QStringLiteral("SELECT conflicts FROM infotest.results WHERE id = CAST(? AS uuid)"), {id}).toInt(),
                 1);
    }

    // The server keeps its own time and the client's address beside the
    // client's values.
    void serverTimeAndAddressAreKept()
    {
        ServerAttempt::Attempt a = attempt();
        // A clock that is years wrong, as on a computer with a dead battery. The attempt must be
        // accepted all the same, from 8:50 to 9:00.
        a.finishedAt = QDateTime(QDate(2001, 1, 1), QTime(9, 0));
        a.startedAt = a.finishedAt.addSecs(-600);
        ServerAttempt::Reply reply;
        QVERIFY(!m_submit.submit(a, reply));
        const QString id = a.id.toString(QUuid::WithoutBraces);
        // received_at is compared with the server's own now(), so the test computer's clock plays
        // no part.
        QVERIFY(TestServer::value(QStringLiteral("SELECT now() - received_at < interval '1 minute' FROM infotest.attempts "
                                                 "WHERE id = CAST(? AS uuid)"), {id}).toBool());
        // host() gives the address without a network mask, so it can be compared as plain text.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT host(client_address) FROM infotest.attempts WHERE id = CAST(? AS uuid)"),
                                   {id}).toString(),
                 QStringLiteral("127.0.0.1"));
        // Compared as points in time by the server. The text carries no offset, so PostgreSQL
        // reads it in the session's time zone.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT finished_at = CAST(? AS timestamptz) FROM infotest.attempts "
                                                  "WHERE id = CAST(? AS uuid)"),
                                   {a.finishedAt.toString(Qt::ISODateWithMs), id}).toBool(),
                 true);
    }

    // The server ends the pupil's backend while its submit waits inside the
    // function: nothing of it is stored, and the client's one retry on a new
    // connection stores it once.
    void backendKilledMidSubmit()
    {
        // A connection of its own, because a lock belongs to a session and lasts until its
        // transaction ends, while the ordinary superuser connection is needed for queries
        // meanwhile.
        QSqlDatabase lockHolder = TestServer::superuser(QStringLiteral("lock-holder"));
        QSqlQuery lock(lockHolder);
        QVERIFY(lock.exec(QStringLiteral("BEGIN")));
        // This mode conflicts with the lock an INSERT takes but not with that of a SELECT, so the
        // submit waits while storedCount() can still read the table.
        QVERIFY(lock.exec(QStringLiteral("LOCK TABLE infotest.attempts IN SHARE ROW EXCLUSIVE MODE")));

        const ServerAttempt::Attempt a = attempt(QStringLiteral("Прерванный"));
        ServerError error;
        ServerAttempt::Reply reply;
        // submit() blocks until the server answers, so it runs in a thread. PupilSubmit is made
        // inside it because Qt lets a database connection be used only in the thread that created
        // it.
        std::thread pupil([&] {
            PupilSubmit submit;
            error = submit.submit(a, reply);
        });
        // However the test ends, the lock goes and the pupil's thread is done.
        const auto release = qScopeGuard([&] {
            lock.exec(QStringLiteral("ROLLBACK"));
            if (pupil.joinable())
                pupil.join();
        });
        // Finds a backend of the pupils' role that is waiting for a lock, so the test acts once
        // the submit is truly inside the server and needn't guess with a sleep.
        const QString waiting = QStringLiteral(
                "SELECT pid FROM pg_stat_activity WHERE usename = 'infotest_pupil' AND wait_event_type = 'Lock' "
                "AND application_name = 'infotest'");
        QSqlQuery q(TestServer::superuser());
        // Gives 0 when nobody is waiting, which no backend has as its process id.
        const auto waitingPid = [&] { return q.exec(waiting) && q.next() ? q.value(0).toInt() : 0; };
        QTRY_VERIFY_WITH_TIMEOUT(waitingPid() != 0, 10000);
        // Kept so that the retry, which has a new backend and so another id, can be told from the
        // one that was ended.
        const int killed = waitingPid();
        QVERIFY(q.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(killed)));
        // The retry comes on a new backend and waits on the lock in turn.
        QTRY_VERIFY_WITH_TIMEOUT((waitingPid() != 0 && waitingPid() != killed) || !error.text.isEmpty(), 10000);
        QVERIFY2(error.text.isEmpty(), qPrintable(error.text));
        // Checked while the lock is still held, so the retry can't have stored anything yet: a row
        // here could only come from the backend that was ended.
        QCOMPARE(storedCount(QStringLiteral("attempts"), a.id), 0);
        // Lets the retry go on. The join after it must come before error and reply are judged,
        // since the thread writes them.
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        pupil.join();
        QVERIFY2(!error, qPrintable(error.text));
        QCOMPARE(reply.outcome, ServerAttempt::Reply::Outcome::Stored);
        QCOMPARE(storedCount(QStringLiteral("attempts"), a.id), 1);
        QCOMPARE(storedCount(QStringLiteral("attempt_conflicts"), a.id), 0);
    }

    // A server that takes the connection and then says nothing: the submit
    // gives up after the connect timeout, and so does one that is not there.
    void silentServerGivesUpInTime()
    {
        QTcpServer silent; // never accepts: the kernel's backlog takes the connection
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Listening for a moment gets a port number from the system; once closed, connections to
        // it are turned away at once. That gives the second case, a server that isn't there,
        // beside the silent one.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 closedPort = closed.serverPort();
        closed.close();
        QTemporaryDir dir;
        const QByteArray saved = qgetenv("PGSERVICEFILE");
        // The variable belongs to the whole process and is passed on to programs it starts, so it
        // is put back before later tests run.
        const auto restore = qScopeGuard([&] { qputenv("PGSERVICEFILE", saved); });
        for (const quint16 port : {silent.serverPort(), closedPort}) {
            const QString file = dir.filePath(QStringLiteral("service-%1").arg(port));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A libpq service file whose section takes the client to the port under test. The
            // password needn't be right, because neither port gets as far as a login.
            f.write(QStringLiteral("[infotest]\nhost=localhost\nhostaddr=127.0.0.1\nport=%1\ndbname=infotest\n"
                                   "user=infotest_pupil\npassword=x\nsslrootcert=%2\n")
                            .arg(port)
                            .arg(TestServer::rootCertificate())
                            .toUtf8());
            f.close();
            // Set before PupilSubmit is created, so the new client finds this file and not the
            // usual one.
            qputenv("PGSERVICEFILE", file.toLocal8Bit());
            PupilSubmit submit;
            ServerAttempt::Reply reply;
            QElapsedTimer timer;
            timer.start();
            const ServerError e = submit.submit(attempt(), reply);
            QCOMPARE(e.kind, ServerError::Kind::Unreachable);
            // Measured in milliseconds around the submit alone. Both servers have to stay under
            // the bound, so a pupil isn't left looking at a frozen program.
            QVERIFY2(timer.elapsed() < 3500, qPrintable(QString::number(timer.elapsed())));
        }
    }

    // 50 computers handing in 20 tests each at once, each test sent twice.
    void fiftyComputersAtOnce()
    {
        // Eight hexadecimal digits of a random id make the tag new for each run. It is stored as
        // the computer's name, so the counts below take in only this run's attempts.
        const QString tag = QStringLiteral("load-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        // Held by pointer because a QProcess can be neither copied nor moved, which a growing
        // vector of plain values would need.
        std::vector<std::unique_ptr<QProcess>> computers;
        for (int i = 0; i < 50; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // start() doesn't wait, so the 50 processes run side by side; the waiting is left to
            // the second loop.
            p->start(QStringLiteral(SUBMITTER_PATH), {QStringLiteral("20"), tag});
            computers.push_back(std::move(p));
        }
        for (auto &p : computers) {
            QVERIFY(p->waitForFinished(120000));
            // Checked before the exit code, which has no meaning for a process that crashed.
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        // 50 processes with 20 tests each make 1000 rows, although 2000 submits were sent; the
        // second sending of each must add nothing.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT count(*) FROM infotest.attempts WHERE computer = ?"), {tag}).toInt(),
                 1000);
        QCOMPARE(TestServer::value(QStringLiteral("SELECT count(DISTINCT id) FROM infotest.attempts WHERE computer = ?"), {tag})
                         .toInt(),
                 1000);
        // The repeats carry the same content, so even when both arrive under load none may be
        // taken for a conflict.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT count(*) FROM infotest.attempt_conflicts WHERE computer = ?"), {tag})
                         .toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestServerSubmit)
#include "tst_server_submit.moc"
