/*
 * Brings a PostgreSQL server to the state the classroom needs, in steps that can be repeated.
 * run() checks the teachers' names, then works over two connections: the first, to the postgres
 * database, sets up the roles and the database; the second, to infotest itself, sets up the
 * schema, tables, answer key and other objects in one transaction. The steps share a Step, which
 * carries the connection and a reference to the caller's error text, and a step that fails returns
 * false so that the later ones do not run. The order matters: the roles must exist before the
 * database that one of them owns, and the tables before the key that fills them.
 */
#include "SchemaSetup.h"

#include "ResultsText.h"

#include "QuestionBank.h"
#include "Scoring.h"
#include "SqlScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextStream>
#include <QVariant>

#include <libpq-fe.h>

#include <optional>

namespace SchemaSetup {

namespace {

// What went wrong, with the server's own message; thrown nowhere, returned
// up through every step.
struct Step {
    // A handle that shares the connection rather than opening one. It must be gone before
    // removeDatabase() is called for that connection.
    QSqlDatabase db;
    QString &error;

    bool exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db);
        return run(q, sql, values);
    }

    bool run(QSqlQuery &q, const QString &sql, const QVariantList &values = {}) const
    {
        q.setForwardOnly(true);
        bool ok;
        // Without values the text goes to the server directly, since PostgreSQL cannot prepare
        // statements such as CREATE ROLE or ALTER DATABASE. Those that need a name from outside go
        // through execFormatted() instead.
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            // After a failed prepare the values are still bound, but the query is not run, so
            // lastError() keeps the reason for the failure.
            ok = ok && q.exec();
        }
        if (!ok)
            error = QStringLiteral("сервер отказал: %1\nзапрос: %2")
                            .arg(q.lastError().databaseText().trimmed(), sql.simplified().left(300));
        return ok;
    }

    // Gives the first column of the first row, with three outcomes to tell apart: nullopt when the
    // query failed (the error is set), an invalid QVariant when it ran but found no row, and
    // otherwise the value. Callers test for failure first and then use isValid() as "a row
    // exists".
    std::optional<QVariant> value(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db);
        if (!run(q, sql, values))
            return std::nullopt;
        return q.next() ? q.value(0) : QVariant();
    }

    bool script(const QString &resource) const
    {
        QFile file(resource);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("нет файла %1 в программе").arg(resource);
            return false;
        }
        // The name's limit is the registration's own.
        const QString text = QString::fromUtf8(file.readAll())
                                     .replace(QStringLiteral("@NAME_LIMIT@"), QString::number(ResultsText::NameLimit))
                                     .replace(QStringLiteral("@NAME_MAX_UNITS@"),
                                              QString::number(ResultsText::NameMaxUnits));
        // Statements run one at a time and stop at the first failure. There is no transaction
        // here; undoing the earlier ones is left to the transaction that setUpSchema() opens.
        for (const QString &statement : SqlScript::statements(text))
            if (!exec(statement))
                return false;
        return true;
    }
};

// Runs `sql` with %I and %L in it filled in by the server's own format(), so
// that names and literals are quoted by the server, never by hand.
bool execFormatted(const Step &step, const QString &formatSql, const QVariantList &values)
{
    const std::optional<QVariant> text = step.value(QStringLiteral("SELECT format(%1)").arg(formatSql), values);
    return text && step.exec(text->toString());
}

// The result says whether the question could be asked, `exists` what the answer was. After a
// failure `exists` is false as well, so the result has to be checked first.
bool roleExists(const Step &step, QStringView role, bool &exists)
{
    const auto v = step.value(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {role.toString()});
    exists = v && v->isValid();
    return v.has_value();
}

// Every attribute is set again on each run, so that one changed by hand is
// put back.
bool ensureRole(const Step &step, QStringView role, const QString &attributes)
{
    bool exists = false;
    if (!roleExists(step, role, exists))
        return false;
    // A new role starts as NOLOGIN and gets its login right, if it has one, from the ALTER below,
    // together with its limits. New and existing roles thus end up with the same attributes.
    if (!exists && !step.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role)))
        return false;
    return step.exec(QStringLiteral("ALTER ROLE %1 NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION "
                                    "NOBYPASSRLS %2")
                             .arg(role, attributes));
}

QString generatedPassword()
{
    // Leaves out l, I, O, 0 and 1, which are easily mistaken for one another when copied by hand.
    // That leaves 57 characters; sizeof also counts the closing zero byte, hence the minus one,
    // and bounded(57) gives 0 to 56.
    static constexpr char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 24; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return password;
}

// The password kept in `path`, read or made there. Empty when the file does
// not exist and the role already has a password that is to be kept.
bool pupilPassword(const Step &step, const QString &path, QString &password, QTextStream &out)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            step.error = QStringLiteral("не удалось прочитать пароль учеников из %1: %2").arg(path, file.errorString());
            return false;
        }
        // Only the first line counts, without the white space around it, so the newline that is
        // written below does not become part of the password.
        password = QString::fromUtf8(file.readLine()).trimmed();
        for (QChar c : password) {
            if (c.isSpace() || !c.isPrint() || c == u'\\' || c == u'\'') {
                step.error = QStringLiteral("пароль учеников в %1 содержит пробел, кавычку, "
                                            "обратную косую черту или управляющий знак").arg(path);
                return false;
            }
        }
        if (password.isEmpty()) {
            step.error = QStringLiteral("файл %1 пуст: в нём нет пароля учеников").arg(path);
            return false;
        }
        out << QStringLiteral("Пароль учеников взят из %1.").arg(path) << Qt::endl;
        return true;
    }

    // pg_authid can be read only by superusers, which runConnected() has checked for. The role is
    // there already, as setUpRoles() creates it before asking for its password.
    const auto has = step.value(QStringLiteral("SELECT rolpassword IS NOT NULL FROM pg_authid WHERE rolname = ?"),
                                {PupilRole.toString()});
    if (!has)
        return false;
    if (has->toBool()) {
        out << QStringLiteral("Пароль учеников не изменён (файла %1 нет; чтобы задать новый, "
                              "запишите его в этот файл и запустите настройку снова).")
                        .arg(path)
            << Qt::endl;
        return true;
    }

    password = generatedPassword();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        step.error = QStringLiteral("не удалось создать папку для %1").arg(path);
        return false;
    }
    // The file is written before the server is given the password. If setting it then fails, the
    // next run finds the file and applies the same password. The permissions are narrowed before
    // the password is written, and the file appears under its real name only at commit().
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly)
        || !save.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || save.write(password.toUtf8() + '\n') < 0 || !save.commit()) {
        step.error = QStringLiteral("не удалось записать пароль учеников в %1: %2").arg(path, save.errorString());
        return false;
    }
    out << QStringLiteral("Пароль учеников создан и сохранён в %1.").arg(path) << Qt::endl;
    return true;
}

// The password goes to the server only as a SCRAM verifier made here, as
// psql's \password does, so that it never appears in the server's logs.
bool setPassword(const Step &step, QStringView role, const QString &password)
{
    const QVariant handle = step.db.driver()->handle();
    // The driver's handle is a QVariant that holds a PGconn pointer, so constData() points at that
    // pointer and has to be dereferenced once. The connection stays the driver's and must not be
    // closed here.
    PGconn *conn = handle.isValid() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
    if (!conn) {
        step.error = QStringLiteral("нет соединения с сервером");
        return false;
    }
    char *verifier = PQencryptPasswordConn(conn, password.toUtf8().constData(),
                                           role.toUtf8().constData(), "scram-sha-256");
    if (!verifier) {
        step.error = QStringLiteral("не удалось зашифровать пароль: %1").arg(QString::fromUtf8(PQerrorMessage(conn)));
        return false;
    }
    // Copied into a QString first, because libpq allocated the verifier and it has to be given
    // back with PQfreemem().
    const QString text = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return execFormatted(step, QStringLiteral("'ALTER ROLE %I PASSWORD %L', ?::text, ?::text"),
                         {role.toString(), text});
}

bool setUpRoles(const Step &step, const Options &options, QTextStream &out)
{
    if (!ensureRole(step, OwnerRole, QStringLiteral("NOLOGIN NOINHERIT"))
        || !ensureRole(step, TeacherRole, QStringLiteral("NOLOGIN"))
        || !ensureRole(step, PupilRole,
                       QStringLiteral("LOGIN NOINHERIT CONNECTION LIMIT %1").arg(options.pupilConnections)))
        return false;

    // The pupils' role is a member of nothing: no role to SET ROLE to.
    QSqlQuery memberships(step.db);
    if (!step.run(memberships, QStringLiteral("SELECT g.rolname FROM pg_auth_members m "
                                              "JOIN pg_roles g ON g.oid = m.roleid "
                                              "JOIN pg_roles r ON r.oid = m.member WHERE r.rolname = ?"),
                  {PupilRole.toString()}))
        return false;
    // The names are collected before the first REVOKE runs: the query is forward-only, and another
    // statement on the same connection would lose the rows not read yet.
    QStringList groups;
    while (memberships.next())
        groups << memberships.value(0).toString();
    for (const QString &group : groups)
        if (!execFormatted(step, QStringLiteral("'REVOKE %I FROM %I', ?::text, ?::text"), {group, PupilRole.toString()}))
            return false;

    // A statement of the pupils' role cannot hold the server: a submit takes
    // milliseconds.
    if (!step.exec(QStringLiteral("ALTER ROLE %1 SET statement_timeout = '5s'").arg(PupilRole))
        || !step.exec(QStringLiteral("ALTER ROLE %1 SET idle_in_transaction_session_timeout = '10s'").arg(PupilRole)))
        return false;

    QString password;
    if (!pupilPassword(step, options.pupilPasswordFile, password, out))
        return false;
    // A password that came from the file is set again on each run, so what the file says replaces
    // what the server had.
    if (!password.isEmpty() && !setPassword(step, PupilRole, password))
        return false;

    for (const QString &teacher : options.teachers) {
        bool exists = false;
        if (!roleExists(step, teacher, exists))
            return false;
        // A role that already exists keeps its attributes and only gains the membership. A new one
        // is created without a password, so it can log in only by a method that needs none, such
        // as peer authentication.
        if (!exists && !execFormatted(step, QStringLiteral("'CREATE ROLE %I LOGIN', ?::text"), {teacher}))
            return false;
        if (!execFormatted(step, QStringLiteral("'GRANT %I TO %I', ?::text, ?::text"), {TeacherRole.toString(), teacher}))
            return false;
        out << QStringLiteral("Учитель %1 может читать результаты.").arg(teacher) << Qt::endl;
    }
    return true;
}

bool setUpDatabase(const Step &step)
{
    // PostgreSQL refuses CREATE DATABASE inside a transaction, so these statements take effect one
    // by one. After a failure halfway, the next run finds the database and repeats the rest.
    const auto exists = step.value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {Database.toString()});
    if (!exists)
        return false;
    // template0 is the template that allows an encoding different from the server's default.
    if (!exists->isValid()
        && !step.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' TEMPLATE template0")
                              .arg(Database, OwnerRole)))
        return false;
    // PostgreSQL lets PUBLIC connect to a new database and make temporary tables in it. Both
    // rights are withdrawn, then whatever the two roles held directly, and CONNECT is granted last
    // so that it is the one right left to them here.
    return step.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(Database, OwnerRole))
            && step.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(Database))
            && step.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM %2, %3").arg(Database, PupilRole, TeacherRole))
            && step.exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2, %3").arg(Database, PupilRole, TeacherRole));
}

// The key and the scales, from the program's own question bank and scoring.
bool writeKey(const Step &step)
{
    // The tables are emptied and filled again inside the transaction of setUpSchema(), so other
    // sessions see the old key until the commit and never an empty one.
    if (!step.exec(QStringLiteral("DELETE FROM infotest.answer_key"))
        || !step.exec(QStringLiteral("DELETE FROM infotest.grade_scale"))
        || !step.exec(QStringLiteral("DELETE FROM infotest.final_grade")))
        return false;
    // Counts questions by topic number. The scales below use indexes 1 and 2; index 0 has no
    // scale.
    int questions[3] = {0, 0, 0};
    for (int page = 0; page < QuestionBank::Count; ++page) {
        const int topic = int(QuestionBank::question(page).topic);
        ++questions[topic];
        // Pages and options count from 0 in the program and from 1 in the table: page 0 with
        // correct option 2 is stored as question 1, option 3.
        if (!step.exec(QStringLiteral("INSERT INTO infotest.answer_key (question, topic, correct_option) "
                                      "VALUES (?, ?, ?)"),
                       {page + 1, topic, QuestionBank::correctOption(page) + 1}))
            return false;
    }
    // A topic with n questions needs n + 1 rows, for 0 to n points. With 10 and 12 questions the
    // loop runs from 0 to 12 and writes 11 rows for topic 1 and 13 for topic 2.
    for (int points = 0; points <= questions[1] || points <= questions[2]; ++points) {
        if (points <= questions[1]
            && !step.exec(QStringLiteral("INSERT INTO infotest.grade_scale VALUES (1, ?, ?)"),
                          {points, Scoring::grade1(points)}))
            return false;
        if (points <= questions[2]
            && !step.exec(QStringLiteral("INSERT INTO infotest.grade_scale VALUES (2, ?, ?)"),
                          {points, Scoring::grade2(points)}))
            return false;
    }
    // One row for each pair of grades from 2 to 5, 16 in all.
    for (int g1 = 2; g1 <= 5; ++g1)
        for (int g2 = 2; g2 <= 5; ++g2)
            if (!step.exec(QStringLiteral("INSERT INTO infotest.final_grade VALUES (?, ?, ?)"),
                           {g1, g2, int(Scoring::finalGrade(g1, g2))}))
                return false;
    return true;
}

bool setUpSchema(const Step &step, QTextStream &out)
{
    // One transaction covers everything up to COMMIT; after an early return the server rolls it
    // back when the connection closes. The advisory lock makes a second set-up wait until this one
    // ends. The schema statements run as the superuser, and SET LOCAL ROLE then makes the owner's
    // role the owner of what is created next, until the transaction ends. session_user is not
    // changed by that, so installed_by records the login that ran the set-up.
    if (!step.exec(QStringLiteral("BEGIN"))
        || !step.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('infotest set-up'))"))
        || !step.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS infotest AUTHORIZATION %1").arg(OwnerRole))
        || !step.exec(QStringLiteral("ALTER SCHEMA infotest OWNER TO %1").arg(OwnerRole))
        || !step.exec(QStringLiteral("REVOKE ALL ON SCHEMA public FROM PUBLIC"))
        || !step.exec(QStringLiteral("SET LOCAL ROLE %1").arg(OwnerRole))
        || !step.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS infotest.schema_version ("
                                     "version integer PRIMARY KEY, "
                                     "installed_at timestamptz NOT NULL DEFAULT now(), "
                                     "installed_by name NOT NULL DEFAULT session_user)")))
        return false;
    // max() over an empty table is NULL, which coalesce turns into 0, the version of a database
    // with no tables installed yet.
    const auto found = step.value(QStringLiteral("SELECT coalesce(max(version), 0) FROM infotest.schema_version"));
    if (!found)
        return false;
    const int version = found->toInt();
    // Checked before the key and the objects are touched, so an older program does not overwrite
    // what a newer one installed.
    if (version > CurrentVersion) {
        step.error = QStringLiteral("база infotest версии %1 новее этой программы настройки (версия %2): "
                                    "обновите программу")
                             .arg(version)
                             .arg(CurrentVersion);
        return false;
    }
    // Applies one script for each missing version, in order, and records it. With version 0 and
    // CurrentVersion 1 this runs tables-1.sql and stores 1; an up-to-date database skips the loop.
    for (int v = version + 1; v <= CurrentVersion; ++v) {
        if (!step.script(QStringLiteral(":/infotest/server/tables-%1.sql").arg(v))
            || !step.exec(QStringLiteral("INSERT INTO infotest.schema_version (version) VALUES (?)"), {v}))
            return false;
    }
    // These run whatever the version was, so the key and the objects follow the program even when
    // the tables are unchanged.
    if (!writeKey(step) || !step.script(QStringLiteral(":/infotest/server/objects.sql"))
        || !step.exec(QStringLiteral("COMMIT")))
        return false;
    if (version == 0)
        out << QStringLiteral("Схема infotest создана (версия %1).").arg(CurrentVersion) << Qt::endl;
    else if (version < CurrentVersion)
        out << QStringLiteral("Схема infotest обновлена с версии %1 до %2.").arg(version).arg(CurrentVersion) << Qt::endl;
    else
        out << QStringLiteral("Схема infotest уже версии %1: права и ключ ответов обновлены.").arg(CurrentVersion)
            << Qt::endl;
    return true;
}

// A connection as libpq's environment says, to `database`.
QSqlDatabase connect(const QString &name, const QString &database, QString &error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("application_name=infotest-server-setup options='-c client_min_messages=warning'"));
    if (!db.open())
        error = QStringLiteral("не удалось подключиться к серверу PostgreSQL (база %1): %2")
                        .arg(database, db.lastError().databaseText().trimmed());
    return db;
}

// A PostgreSQL connection belongs to one database, and infotest may not exist before the first
// block has run, hence two connections in turn. The block also ends the first handle's life before
// the second is opened.
bool runConnected(const Options &options, QTextStream &out, QString &error)
{
    {
        QSqlDatabase admin = connect(QStringLiteral("infotest-setup-admin"), QStringLiteral("postgres"), error);
        if (!admin.isOpen())
            return false;
        const Step step{admin, error};
        // Asked before anything is changed, so that an ordinary account is turned away with a
        // clear message instead of failing partway through the roles.
        const auto super = step.value(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"));
        if (!super)
            return false;
        if (!super->toBool()) {
            error = QStringLiteral("настройку нужно запускать от имени суперпользователя PostgreSQL "
                                   "(например: sudo -u postgres infotest-server-setup)");
            return false;
        }
        if (!setUpRoles(step, options, out) || !setUpDatabase(step))
            return false;
    }
    QSqlDatabase db = connect(QStringLiteral("infotest-setup"), Database.toString(), error);
    if (!db.isOpen())
        return false;
    return setUpSchema(Step{db, error}, out);
}

} // namespace

QString defaultPasswordFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("infotest/pupil-password"));
}

bool run(const Options &options, QTextStream &out, QString &error)
{
    for (const QString &teacher : options.teachers) {
        // PostgreSQL cuts names to 63 bytes, and the length is counted in UTF-8: 31 Cyrillic
        // letters take 62 bytes and pass, 32 take 64 and are refused. Names starting with pg_ are
        // reserved by the server. The set-up's own roles are refused too, as naming the pupils'
        // role would give pupils the teachers' rights.
        if (teacher.isEmpty() || teacher.toUtf8().size() > 63 || teacher.startsWith(QLatin1String("pg_"))
            || teacher == OwnerRole || teacher == PupilRole || teacher == TeacherRole) {
            error = QStringLiteral("недопустимое имя учителя: \"%1\"").arg(teacher);
            return false;
        }
    }
    // runConnected() is a function of its own so that its QSqlDatabase handles and queries are
    // destroyed before removeDatabase(), which needs the connections to be out of use. Both names
    // are removed after success and failure alike, so run() can be called again.
    const bool ok = runConnected(options, out, error);
    for (const QString &name : {QStringLiteral("infotest-setup-admin"), QStringLiteral("infotest-setup")})
        QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace SchemaSetup
