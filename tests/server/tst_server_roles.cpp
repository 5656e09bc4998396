// What each role of the classroom server may not do, tried by logging in as
// it: the pupils' role only submits, the teachers' role reads and archives,
// any other login does not even connect.

#include "PupilSubmit.h"
#include "TestServer.h"

#include <QSqlDriver>
#include <QtTest>

namespace {

// Logs into a running PostgreSQL server as the pupils' role, the teachers' role and a stranger,
// and checks that the server itself turns down what each may not do. The SQL checks go through
// stateOf(), which runs one statement in a transaction it rolls back and returns the SQLSTATE, and
// refused(), which says whether that state counts as a refusal. Relation names come from the
// catalog, so a table added to the schema is tested without touching this code. initTestCase()
// must come first, since it sets the teacher's password before teacher() logs in. Named
// connections are shared by the test methods, while the superuser's connection prepares roles and
// reads the catalog.
const QString Pupil = QStringLiteral("infotest_pupil");
const QString Teacher = TestServer::Teacher;
const QString TeacherPassword = TestServer::TeacherPassword;

// The SQLSTATE of running `sql` on `db`; empty when it succeeded.
// Each in a transaction of its own, rolled back: a statement that a role
// may run changes nothing for the next.
QString stateOf(QSqlDatabase db, const QString &sql)
{
    // Takes the handle by value: QSqlDatabase copies share one connection, so the BEGIN, the
    // statement and the ROLLBACK reach the same session.
    QSqlQuery q(db);
    q.exec(QStringLiteral("BEGIN"));
    const bool ok = q.exec(sql);
    // The error must be read here, before the ROLLBACK, because the next exec() on the same query
    // replaces lastError(). A failure that carries no code gives "?", so it can't be mistaken for
    // the empty string that means success.
    const QString state = ok ? QString()
                       : q.lastError().nativeErrorCode().isEmpty() ? QStringLiteral("?")
                                                                   : q.lastError().nativeErrorCode();
    // Needed after a failure too: PostgreSQL refuses further statements in an aborted transaction
    // until it is ended, so the next call on this connection would fail for the wrong reason.
    q.exec(QStringLiteral("ROLLBACK"));
    return state;
}

// Refused for want of the right (42501); a view cannot be truncated or
// locked at all (42809, wrong object type).
bool refused(const QString &state, const QString &relation)
{
    // The second state is accepted for the results view alone. On a table, 42809 would mean the
    // statement was badly aimed and proved nothing about rights, so it has to fail the test.
    return state == u"42501" || (state == u"42809" && relation == u"infotest.results");
}

// Lists the schema's ordinary tables, views, materialized views and partitioned tables (relkind r,
// v, m, p) with the schema prefixed, ready to be put into a statement. It asks as superuser, so
// the list doesn't depend on what the tested role may see.
QStringList relations()
{
    QSqlQuery q(TestServer::superuser());
    q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = 'infotest' AND c.relkind IN ('r', 'v', 'm', 'p') ORDER BY 1"));
    QStringList names;
    // A failed query yields no rows and so an empty list, with which the loops over relations()
    // would pass without testing anything. The minimum size checked in initTestCase() guards
    // against that.
    while (q.next())
        names << QStringLiteral("infotest.") + q.value(0).toString();
    return names;
}

} // namespace

class TestServerRoles : public QObject {
    Q_OBJECT

private:
    // Logs in on the first call and hands out the same named connection afterwards. A failed login
    // is not reported here; initTestCase() checks isOpen() once for the later tests.
    QSqlDatabase pupil()
    {
        if (!QSqlDatabase::contains(QStringLiteral("pupil")))
            TestServer::login(QStringLiteral("pupil"), Pupil, TestServer::pupilPassword());
        return QSqlDatabase::database(QStringLiteral("pupil"));
    }
    // Works like pupil(), but the login succeeds only after setTeacherPassword() has run, so
    // initTestCase() calls that first.
    QSqlDatabase teacher()
    {
        if (!QSqlDatabase::contains(QStringLiteral("teacher")))
            TestServer::login(QStringLiteral("teacher"), Teacher, TeacherPassword);
        return QSqlDatabase::database(QStringLiteral("teacher"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QSqlQuery q(TestServer::superuser());
        TestServer::setTeacherPassword();
        // Roles belong to the whole cluster and outlive a test run, so one left from an earlier
        // run is dropped before it is created again.
        QVERIFY(q.exec(QStringLiteral("DROP ROLE IF EXISTS infotest_stranger")));
        QVERIFY(q.exec(QStringLiteral("CREATE ROLE infotest_stranger LOGIN PASSWORD 'stranger'")));
        QVERIFY2(pupil().isOpen(), qPrintable(pupil().lastError().text()));
        QVERIFY2(teacher().isOpen(), qPrintable(teacher().lastError().text()));
        // A lower bound, not an exact count: it proves that the catalog query finds the schema,
        // and still holds when tables are added.
        QVERIFY(relations().size() >= 6);
    }

    // Every table and view, every kind of access, as the pupils' role.
    void pupilTouchesNoTableOrView()
    {
        const QSqlDatabase db = pupil();
        for (const QString &rel : relations()) {
            // Each statement needs a different right or takes a different path to the data: COPY
            // reads like SELECT, and LOCK TABLE could block others without reading a row. %1 is
            // replaced by the relation, which can't be a bound value in SQL.
            const QStringList statements = {
                QStringLiteral("SELECT * FROM %1 LIMIT 1"),
                QStringLiteral("INSERT INTO %1 DEFAULT VALUES"),
                QStringLiteral("UPDATE %1 SET name = 'x'"),
                QStringLiteral("DELETE FROM %1"),
                QStringLiteral("TRUNCATE %1"),
                QStringLiteral("COPY %1 TO STDOUT"),
                QStringLiteral("LOCK TABLE %1"),
            };
            for (const QString &s : statements) {
                const QString sql = s.arg(rel);
                const QString state = stateOf(db, sql);
                // 42501 insufficient privilege; 42703: the column is checked
                // before the right on tables without "name" — then try without.
                if (state == u"42703")
                    QCOMPARE(stateOf(db, s.arg(rel).replace(QStringLiteral("name = 'x'"), QStringLiteral("x = 1"))).left(2), u"42");
                else
                    QVERIFY2(refused(state, rel), qPrintable(sql + QStringLiteral(" gave ") + state));
            }
        }
        // The catalog's own answer, for every right on every relation.
        QCOMPARE(TestServer::value(QStringLiteral(
                         "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace, "
                         "unnest(ARRAY['SELECT','INSERT','UPDATE','DELETE','TRUNCATE','REFERENCES','TRIGGER']) p "
                         "WHERE n.nspname = 'infotest' AND c.relkind IN ('r','v','m','p') "
                         "AND has_table_privilege(?, c.oid, p)"),
                                     {Pupil})
                         .toInt(),
                 0);
        // The same for sequences, where a comma-separated list asks whether at least one of the
        // rights is held. The CASE keeps has_sequence_privilege() from being called on something
        // that isn't a sequence, which would be an error; for other kinds it gives NULL, and WHERE
        // drops the row.
        QCOMPARE(TestServer::value(QStringLiteral(
                         "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE n.nspname = 'infotest' "
                         "AND CASE WHEN c.relkind = 'S' THEN has_sequence_privilege(?, c.oid, 'USAGE,SELECT,UPDATE') END"),
                                     {Pupil})
                         .toInt(),
                 0);
    }

    // Nothing of its own where the key could be shadowed, nor anywhere else.
    void pupilCreatesNothing()
    {
        const QSqlDatabase db = pupil();
        // Three groups: temporary objects named like the schema's own, which a session could
        // otherwise find before the real ones; permanent objects in infotest, in public and in a
        // new schema; and attempts to become another role.
        const QStringList statements = {
            QStringLiteral("CREATE TEMP TABLE answer_key (question smallint, topic smallint, correct_option smallint)"),
            QStringLiteral("CREATE TEMP VIEW grade_scale AS SELECT 1 AS topic, 0 AS points, 5 AS grade"),
            QStringLiteral("CREATE TABLE infotest.answer_key2 (x int)"),
            QStringLiteral("CREATE TABLE public.x (x int)"),
            QStringLiteral("CREATE FUNCTION infotest.f() RETURNS int LANGUAGE sql AS 'SELECT 1'"),
            QStringLiteral("CREATE SCHEMA mine"),
            QStringLiteral("SET ROLE infotest_owner"),
            QStringLiteral("SET ROLE infotest_teacher"),
            QStringLiteral("SET SESSION AUTHORIZATION infotest_owner"),
        };
        // 42501 is demanded, not just any failure, so a syntax error or a missing role would show
        // up as a failed test and not pass as a refusal.
        for (const QString &sql : statements)
            QVERIFY2(stateOf(db, sql) == u"42501", qPrintable(sql + QStringLiteral(" gave ") + stateOf(db, sql)));
    }

    // Of all the schema's functions, the pupils may run one.
    void pupilCallsOnlySubmit()
    {
        // One row for each function: its name, whether the pupils' role may run it, whether PUBLIC
        // may, whether it runs with its owner's rights (prosecdef), and its own settings. PUBLIC
        // matters because PostgreSQL grants EXECUTE to it on new functions by default.
        QSqlQuery q(TestServer::superuser());
        QVERIFY(q.exec(QStringLiteral(
                "SELECT p.proname, has_function_privilege('infotest_pupil', p.oid, 'EXECUTE'), "
                "has_function_privilege('public', p.oid, 'EXECUTE'), p.prosecdef, "
                "array_to_string(p.proconfig, ',') FROM pg_proc p "
                "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'infotest'")));
        int functions = 0;
        while (q.next()) {
            ++functions;
            const QString name = q.value(0).toString();
            // Compared for equality in both directions: submit_attempt must be allowed, and a
            // function of another name must not be.
            QCOMPARE(q.value(1).toBool(), name == u"submit_attempt");
            QVERIFY2(!q.value(2).toBool(), qPrintable(name));
            // A function that runs with its owner's rights must fix its own search_path, or the
            // caller's would decide which tables its unqualified names mean. pg_temp stands last
            // because, when it isn't named, PostgreSQL searches the temporary schema first for
            // tables.
            if (q.value(3).toBool())
                QCOMPARE(q.value(4).toString(), QStringLiteral("search_path=infotest, pg_temp"));
        }
        // Without a lower bound the loop above would also pass on an empty result.
        QVERIFY(functions >= 3);
        const QSqlDatabase db = pupil();
        // Tries in practice what the catalog said above. The random id matches no attempt, so a
        // state other than 42501 would show that the call got past the rights check.
        QCOMPARE(stateOf(db, QStringLiteral("SELECT infotest.archive_attempts(ARRAY[gen_random_uuid()])")),
                 QStringLiteral("42501"));
    }

    // Over TLS with the classroom's root only: no plain connection, and a
    // server whose certificate another root signed is not believed.
    void pupilConnectsOnlyToTheVerifiedServer()
    {
        {
            QSqlDatabase db = pupil();
            QSqlQuery q(db);
            // pg_stat_ssl has a row for each backend; filtering by pg_backend_pid() picks this
            // very connection, so the answer is the server's view of it.
            QVERIFY(q.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")) && q.next());
            QVERIFY(q.value(0).toBool());
        }
        // The same role, password and root as the connection that works; only sslmode differs, so
        // the refusal can be due to nothing else.
        QSqlDatabase plain = TestServer::login(QStringLiteral("plain"), Pupil, TestServer::pupilPassword(),
                                               TestServer::rootCertificate(), QStringLiteral("disable"));
        QVERIFY(!plain.isOpen());
        // The message is checked as well as the failure: it shows that pg_hba.conf has no rule for
        // an unencrypted login, which a wrong password or port would not give.
        QVERIFY2(plain.lastError().databaseText().contains(QLatin1String("no pg_hba.conf entry")),
                 qPrintable(plain.lastError().text()));

        // Another classroom's root certificate, made by the same set-up.
        QTemporaryDir other;
        // Runs the set-up program only to make certificates, in a temporary directory that is
        // removed when the test ends. The name is localhost here too, so that later the root is
        // what differs and not the host name.
        QProcess setup;
        setup.start(QStringLiteral(SETUP_PATH), {QStringLiteral("--certificates"), other.path(),
                                                 QStringLiteral("--server-name"), QStringLiteral("localhost")});
        QVERIFY(setup.waitForFinished(60000) && setup.exitCode() == 0);
        // The right root, but the server is not the one asked for.
        QSqlDatabase misnamed = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("misnamed"));
        // With hostaddr given in the options, libpq connects to that address and uses the host
        // name only for checking the certificate. The made-up name therefore never has to resolve,
        // and the connection gets as far as the name check of verify-full.
        misnamed.setHostName(QStringLiteral("results.example.invalid"));
        misnamed.setPort(TestServer::port());
        misnamed.setUserName(Pupil);
        misnamed.setPassword(TestServer::pupilPassword());
        misnamed.setDatabaseName(QStringLiteral("infotest"));
        misnamed.setConnectOptions(QStringLiteral("hostaddr=127.0.0.1 sslmode=verify-full sslrootcert=%1")
                                           .arg(TestServer::rootCertificate()));
        QVERIFY(!misnamed.open());
        QVERIFY2(misnamed.lastError().databaseText().contains(QLatin1String("does not match host name")),
                 qPrintable(misnamed.lastError().text()));

        // The opposite case: the name is right, but the client trusts the other root, so the chain
        // can't be verified. The file root.crt was written by the set-up run above.
        QSqlDatabase fake = TestServer::login(QStringLiteral("fake"), Pupil, TestServer::pupilPassword(),
                                              other.filePath(QStringLiteral("root.crt")));
        QVERIFY(!fake.isOpen());
        QVERIFY2(fake.lastError().databaseText().contains(QLatin1String("certificate verify failed")),
                 qPrintable(fake.lastError().text()));
    }

    void pupilLimits()
    {
        // A limit on simultaneous connections for this one role; the load test in
        // tst_server_submit.cpp runs 50 submitting processes under it.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = ?"), {Pupil}).toInt(), 80);
        const QString config = TestServer::value(QStringLiteral(
                "SELECT array_to_string(rolconfig, ',') FROM pg_roles WHERE rolname = ?"), {Pupil}).toString();
        QVERIFY2(config.contains(QLatin1String("statement_timeout=5s")), qPrintable(config));
        // The setting is also tried out: a sleep of 6 s is longer than the 5 s allowed, so the
        // server must cancel it. Role settings take effect at login, so this also shows that the
        // pupil's session received them.
        QSqlQuery q(pupil());
        QVERIFY(q.exec(QStringLiteral("SELECT pg_sleep(6)")) == false);
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("57014")); // query canceled: statement timeout
    }

    // The teachers read everything and change nothing but by archiving.
    void teacherReadsAndCannotChange()
    {
        const QSqlDatabase db = teacher();
        for (const QString &rel : relations()) {
            // An empty state means the SELECT succeeded; each relation must be readable, views
            // included.
            QVERIFY2(stateOf(db, QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(rel)).isEmpty(), qPrintable(rel));
            for (const QString &s : {QStringLiteral("INSERT INTO %1 DEFAULT VALUES"),
                                     QStringLiteral("DELETE FROM %1"), QStringLiteral("TRUNCATE %1")}) {
                // The state is kept in a variable so that the message reports the answer that was
                // judged, without running the statement again.
                const QString state = stateOf(db, s.arg(rel));
                QVERIFY2(refused(state, rel),
                         qPrintable(s.arg(rel) + QStringLiteral(" gave ") + state));
            }
        }
        // The second UPDATE sets the very columns that archiving is about: the teacher must not
        // reach them directly, even though archiving is allowed. The last two show that this role
        // can neither make temporary tables nor become the owner.
        for (const QString &sql : {QStringLiteral("UPDATE infotest.attempts SET name = 'x'"),
                                   QStringLiteral("UPDATE infotest.attempts SET archived_at = now(), archived_by = 'x'"),
                                   QStringLiteral("CREATE TEMP TABLE t (x int)"),
                                   QStringLiteral("SET ROLE infotest_owner")})
            QCOMPARE(stateOf(db, sql), QStringLiteral("42501"));
        // The arguments are well formed, with 15 answers, so what stops the call is the missing
        // EXECUTE right and not a check inside the function.
        QCOMPARE(stateOf(db, QStringLiteral("SELECT * FROM infotest.submit_attempt(gen_random_uuid(), 'a', '', 'c', "
                                            "now(), now(), 10, false, '{0,0,0,0,0,0,0,0,0,0,0,0,0,0,0}')")),
                 QStringLiteral("42501"));
    }

    // A login that is neither does not get into the database at all.
    void otherLoginsCannotConnect()
    {
        // Uses the server's local socket and a correct password, so the login itself is in order.
        // The refusal then comes from the missing CONNECT right on the database, which is what the
        // error text has to say.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("stranger"));
        db.setHostName(TestServer::socket());
        db.setPort(TestServer::port());
        db.setUserName(QStringLiteral("infotest_stranger"));
        db.setPassword(QStringLiteral("stranger"));
        db.setDatabaseName(QStringLiteral("infotest"));
        QVERIFY(!db.open());
        QVERIFY2(db.lastError().databaseText().contains(QLatin1String("permission denied for database")),
                 qPrintable(db.lastError().text()));
    }

    // Not even the owner rewrites or removes a stored attempt.
    void storedAttemptsAreNeverChanged()
    {
        // The attempt is stored the way a pupil's program does it, so there is a real row to
        // attack. The answers are left as the struct has them, because only the row's survival
        // matters here.
        PupilSubmit submit;
        ServerAttempt::Attempt a;
        a.id = QUuid::createUuid();
        a.name = QStringLiteral("Неизменный");
        a.computer = QStringLiteral("pc");
        a.startedAt = a.finishedAt = QDateTime::currentDateTime();
        ServerAttempt::Reply reply;
        const ServerError e = submit.submit(a, reply);
        QVERIFY2(!e, qPrintable(e.text));
        QSqlQuery q(TestServer::superuser());
        // Set outside a transaction on purpose: the ROLLBACK in stateOf() would undo a SET ROLE
        // made after its BEGIN. It works for the calls below because superuser() without a name
        // gives the same connection as the one under q.
        QVERIFY(q.exec(QStringLiteral("SET ROLE infotest_owner")));
        const QString id = a.id.toString(QUuid::WithoutBraces);
        QCOMPARE(stateOf(TestServer::superuser(), QStringLiteral("UPDATE infotest.attempts SET grade1 = 5 WHERE id = '%1'").arg(id)),
                 QStringLiteral("42501"));
        QCOMPARE(stateOf(TestServer::superuser(), QStringLiteral("DELETE FROM infotest.attempts WHERE id = '%1'").arg(id)),
                 QStringLiteral("42501"));
        // CASCADE extends the TRUNCATE to tables that refer to this one, so a foreign key can't be
        // what stops it.
        QCOMPARE(stateOf(TestServer::superuser(), QStringLiteral("TRUNCATE infotest.attempts CASCADE")),
                 QStringLiteral("42501"));
        // The connection is shared, so the superuser's rights must be back before value() and
        // other tests use it.
        QVERIFY(q.exec(QStringLiteral("RESET ROLE")));
        // Compares the stored grade with the one the pupil was told, which shows the row is still
        // there and still as it was submitted.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT grade1 FROM infotest.attempts WHERE id = CAST(? AS uuid)"), {id}).toInt(),
                 reply.grade1);
    }
};

// The generated main() creates a QCoreApplication, so no display is needed, and runs the private
// slots in the order they are declared.
QTEST_GUILESS_MAIN(TestServerRoles)
#include "tst_server_roles.moc"
