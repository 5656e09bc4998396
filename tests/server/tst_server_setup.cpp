// The set-up run again on a server in use: the stored attempts and the
// pupils' password stay, grants changed by hand are put back, the schema's
// version is recorded once; and it refuses to run as anyone but a superuser.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Starts a PostgreSQL cluster of its own through a shell script, then runs the set-up program on
// it again under different conditions and looks at what changed. The script's state directory
// holds the socket, port and pupils' password, which stateFile() reads. connectAs() opens or
// reuses named connections to the cluster, value() reads single values as superuser, and setup()
// runs the program with its target passed in the environment. The cluster has to be up before the
// other helpers are of use, and it is stopped after the last test.
QString stateFile(const QString &name)
{
    QFile f(QDir(QStringLiteral(SETUP_STATE)).filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Gives the connection of that name, creating it on first use and opening it if it is closed. On
// one that is already open, new credentials change nothing, so a test that wants to try a password
// must use a new name or close the old connection first. A failed login is left for the caller to
// see through isOpen().
QSqlDatabase connectAs(const QString &name, const QString &user, const QString &password = {})
{
    // The false keeps database() from opening the connection itself, before the settings below are
    // in place.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(stateFile(QStringLiteral("socket")));
    db.setPort(stateFile(QStringLiteral("port")).toInt());
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(QStringLiteral("infotest"));
    if (!db.isOpen())
        db.open();
    return db;
}

// For queries that must give a row: an error or an empty result ends the whole test program
// through qFatal(), so callers need no check of their own.
QVariant value(const QString &sql)
{
    QSqlQuery q(connectAs(QStringLiteral("super"), QStringLiteral("postgres")));
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// Runs the set-up against the cluster as `user`; gives its exit code.
int setup(const QStringList &arguments, QString *output = nullptr, const QString &user = QStringLiteral("postgres"),
          const QString &password = {})
{
    QProcess p;
    // Starts from the test's own environment, so PATH and the like remain, and replaces only the
    // variables from which libpq takes its defaults. That way the program reaches the test's
    // cluster and not another server on the machine.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), stateFile(QStringLiteral("socket")));
    env.insert(QStringLiteral("PGPORT"), stateFile(QStringLiteral("port")));
    env.insert(QStringLiteral("PGUSER"), user);
    // Left out when no password is given, as for the superuser, who connects over the local
    // socket.
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    // Joins error output to normal output, so callers can look for a message without knowing which
    // channel it came by.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(SETUP_PATH), arguments);
    // -1 stands for a program that did not finish within a minute or did not start; the tests
    // compare with 0 or 1, so it always fails them.
    if (!p.waitForFinished(60000))
        return -1;
    const QString text = QString::fromUtf8(p.readAll());
    if (output)
        *output = text;
    // Printed for refusals that a test expects as well, so such text in the log is not by itself a
    // sign of trouble.
    if (p.exitCode() != 0)
        qWarning("%s", qPrintable(text));
    return p.exitCode();
}

} // namespace

class TestServerSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QProcess start;
        // The script's output goes straight to the test's log, where a failed start can be read.
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        // The script is given the set-up program and its arguments, so the cluster already has the
        // schema and the teacher petrova when the tests begin. The runs inside the tests are
        // therefore repeated ones.
        start.start(QStringLiteral("bash"), {QStringLiteral(PGCLUSTER), QStringLiteral("start"), QStringLiteral(SETUP_STATE),
                                             QStringLiteral(SETUP_PATH), QStringLiteral("--teacher"), QStringLiteral("petrova")});
        QVERIFY(start.waitForFinished(120000));
        QCOMPARE(start.exitCode(), 0);
    }

    void cleanupTestCase()
    {
        // Connections are removed before the server stops. connectionNames() returns a list of its
        // own, so removing entries while going through it is fine.
        for (const QString &name : QSqlDatabase::connectionNames())
            QSqlDatabase::removeDatabase(name);
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(PGCLUSTER), QStringLiteral("stop"), QStringLiteral(SETUP_STATE)});
    }

    void rerunKeepsDataAndPasswordAndRepairsGrants()
    {
        const QString password = stateFile(QStringLiteral("pupil-password"));
        QCOMPARE(password.size(), 24);
        // Proves that the password from the file works before the second run; the same value is
        // tried again after it.
        QSqlDatabase pupil = connectAs(QStringLiteral("pupil"), QStringLiteral("infotest_pupil"), password);
        QVERIFY2(pupil.isOpen(), qPrintable(pupil.lastError().text()));
        QSqlQuery q(pupil);
        // Stores an attempt as the pupils' role would, under a name that is counted after the
        // second run to show that the data survived.
        QVERIFY(q.exec(QStringLiteral("SELECT outcome FROM infotest.submit_attempt(gen_random_uuid(), 'Старый', '5А', 'pc', "
                                      "now(), now(), 10, true, '{2,2,3,3,2,4,2,4,3,4,1,3,3,1,2}')")));
        pupil.close();

        // Changed by hand since: a right given away, an attribute changed.
        QSqlQuery super(connectAs(QStringLiteral("super"), QStringLiteral("postgres")));
        // Four changes of different kinds: a right on a table for the role itself, two rights for
        // PUBLIC, which each role shares, and an attribute of a role. Each is checked below after
        // the run.
        QVERIFY(super.exec(QStringLiteral("GRANT SELECT ON infotest.answer_key TO infotest_pupil")));
        QVERIFY(super.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION infotest.archive_attempts(uuid[]) TO PUBLIC")));
        QVERIFY(super.exec(QStringLiteral("GRANT TEMPORARY ON DATABASE infotest TO PUBLIC")));
        QVERIFY(super.exec(QStringLiteral("ALTER ROLE infotest_owner LOGIN")));

        // Run again, without the password file: the password is kept as it is.
        QString output;
        // Names a teacher who is already there and a new one, so the run must cope with an
        // existing member and still add the other.
        QCOMPARE(setup({QStringLiteral("--pupil-password-file"), QDir(QStringLiteral(SETUP_STATE)).filePath(QStringLiteral("absent")),
                        QStringLiteral("--teacher"), QStringLiteral("petrova"), QStringLiteral("--teacher"), QStringLiteral("sidorov")},
                       &output),
                 0);
        QVERIFY2(output.contains(QStringLiteral("уже версии 1")), qPrintable(output));
        // With no file to read, the run must not create one either, since a new file would suggest
        // that the password had been changed.
        QVERIFY(!QFile::exists(QDir(QStringLiteral(SETUP_STATE)).filePath(QStringLiteral("absent"))));

        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM infotest.attempts WHERE name = 'Старый'")).toInt(), 1);
        // One row, not two: the second run found the version in place and must not record it
        // again.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM infotest.schema_version")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT has_table_privilege('infotest_pupil', 'infotest.answer_key', 'SELECT')")).toBool(), false);
        QCOMPARE(value(QStringLiteral("SELECT has_function_privilege('public', 'infotest.archive_attempts(uuid[])', 'EXECUTE')")).toBool(),
                 false);
        // Asked for the pupils' role although the right was given to PUBLIC: the function also
        // counts rights that come through PUBLIC, so false shows that neither way is left.
        QCOMPARE(value(QStringLiteral("SELECT has_database_privilege('infotest_pupil', 'infotest', 'TEMPORARY')")).toBool(), false);
        QCOMPARE(value(QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'infotest_owner'")).toBool(), false);
        // One membership for each of the two teachers; a missing sidorov would give 1.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                      "JOIN pg_roles r ON r.oid = m.member WHERE g.rolname = 'infotest_teacher' "
                                      "AND r.rolname IN ('petrova', 'sidorov')")).toInt(),
                 2);
        // A connection name not used before, so this is a real login with the old password and not
        // a session that was already open.
        QVERIFY(connectAs(QStringLiteral("pupil-again"), QStringLiteral("infotest_pupil"), password).isOpen());

        // A new password written to the file is taken on the next run.
        const QString newFile = QDir(QStringLiteral(SETUP_STATE)).filePath(QStringLiteral("new-password"));
        QFile f(newFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The newline ends the line as an editor would leave it. It must not become part of the
        // password: the login below leaves it out.
        f.write("Fresh-Pass-42\n");
        f.close();
        QCOMPARE(setup({QStringLiteral("--pupil-password-file"), newFile}), 0);
        QSqlDatabase::removeDatabase(QStringLiteral("pupil-again"));
        // Logs in anew, because PostgreSQL checks a password only at login and a session opened
        // earlier would prove nothing.
        QVERIFY(connectAs(QStringLiteral("pupil-new"), QStringLiteral("infotest_pupil"), QStringLiteral("Fresh-Pass-42")).isOpen());
    }

    void onlyASuperuserSetsUp()
    {
        QSqlQuery super(connectAs(QStringLiteral("super"), QStringLiteral("postgres")));
        QVERIFY(super.exec(QStringLiteral("DROP ROLE IF EXISTS plain_admin")));
        // Has the right to create databases and roles, so it could do part of the work; the
        // refusal must therefore depend on being a superuser and not on the first statement that
        // fails.
        QVERIFY(super.exec(QStringLiteral("CREATE ROLE plain_admin LOGIN CREATEDB CREATEROLE PASSWORD 'plain'")));
        QString output;
        // Checks for exactly 1, which tells a refusal by the program from the -1 that setup()
        // gives for a timeout. The text below then tells it from other errors.
        QCOMPARE(setup({QStringLiteral("--pupil-password-file"), QDir(QStringLiteral(SETUP_STATE)).filePath(QStringLiteral("x"))},
                       &output, QStringLiteral("plain_admin"), QStringLiteral("plain")),
                 1);
        QVERIFY2(output.contains(QStringLiteral("суперпользователя")), qPrintable(output));
    }

    // A schema newer than the program is left alone.
    void newerSchemaIsLeftAlone()
    {
        QSqlQuery super(connectAs(QStringLiteral("super"), QStringLiteral("postgres")));
        // Pretends that a later program has already upgraded the schema by recording a version
        // higher than this program knows.
        QVERIFY(super.exec(QStringLiteral("INSERT INTO infotest.schema_version (version) VALUES (99)")));
        // Takes the row away even when a check below returns early, since the cluster is shared
        // with the other tests. Declared after super, so it runs while that query still exists.
        const auto restore = qScopeGuard([&] { super.exec(QStringLiteral("DELETE FROM infotest.schema_version WHERE version = 99")); });
        QString output;
        QCOMPARE(setup({QStringLiteral("--pupil-password-file"), QDir(QStringLiteral(SETUP_STATE)).filePath(QStringLiteral("x"))},
                       &output),
                 1);
        // The message has to name the version found, which shows that the run stopped because of
        // it.
        QVERIFY2(output.contains(QStringLiteral("версии 99")), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestServerSetup)
#include "tst_server_setup.moc"
