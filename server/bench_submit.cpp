// infotest-server-bench: what the server's submit costs beside a bare INSERT
// of the same row into a table of the same shape (same columns, checks and
// indexes), over the same connection, alternating round by round.
//
//   infotest-server-bench [ROUNDS]     (default 2000)
//
// Connects as a superuser wherever libpq's environment points, to the
// database the set-up made; server/bench.sh runs it on a throw-away cluster.

#include "ServerAttempt.h"
#include "ServerValues.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlDriver>
#include <QTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Reads a clock that never steps back, so a change of the system time cannot spoil a measurement.
// Its zero point means nothing by itself: use the difference of two readings.
double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes a copy, since sorting reorders the values. An even count gives the upper of the two middle
// values: of 1, 2, 3 and 4 it is v[2] = 3. No values give 0, which the ratios printed at the end
// check before dividing.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Prints a failed statement with the server's message and returns false, so that calls can be
// chained with || and the first failure ends the set-up.
bool exec(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is no number counts as 0: the warm-up still runs, but no submit or insert
    // is measured.
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
    db.setDatabaseName(QStringLiteral("infotest"));
    if (!db.open()) {
        std::fprintf(stderr, "infotest-server-bench: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    QSqlQuery setup(db);
    // A schema left by an earlier run goes first, or CREATE SCHEMA would fail. LIKE with INCLUDING
    // ALL takes over the columns, defaults, checks and indexes; foreign keys and triggers are not
    // copied that way.
    if (!exec(setup, QStringLiteral("DROP SCHEMA IF EXISTS infotest_bench CASCADE"))
        || !exec(setup, QStringLiteral("CREATE SCHEMA infotest_bench"))
        || !exec(setup, QStringLiteral("CREATE TABLE infotest_bench.bare (LIKE infotest.attempts INCLUDING ALL)")))
        return 1;

    // Prepared once, outside the timed part. The casts give the values bound as text their types.
    QSqlQuery submit(db);
    submit.prepare(QStringLiteral("SELECT outcome, points1, grade1, points2, grade2, final_grade "
                                  "FROM infotest.submit_attempt(CAST(? AS uuid), ?, ?, ?, CAST(? AS timestamptz), "
                                  "CAST(? AS timestamptz), ?, ?, CAST(? AS smallint[]))"));
    // The first nine placeholders match those of the submit, so bindAttempt() serves both; the
    // five grades follow them, and the server fills in the address itself.
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO infotest_bench.bare (id, name, class, computer, started_at, finished_at, "
                                  "minutes_allowed, time_ran_out, answers, points1, grade1, points2, grade2, final_grade, "
                                  "client_address) VALUES (CAST(? AS uuid), ?, ?, ?, CAST(? AS timestamptz), "
                                  "CAST(? AS timestamptz), ?, ?, CAST(? AS smallint[]), ?, ?, ?, ?, ?, inet_client_addr())"));

    // Binding goes by position, so the order here must stay that of both statements. Each call
    // makes a new id, so that no row repeats an earlier one, and answers from 0 to 4.
    const auto bindAttempt = [](QSqlQuery &q) {
        ServerAttempt::Answers answers{};
        for (int &a : answers)
            a = int(QRandomGenerator::global()->bounded(5));
        const QDateTime finished = QDateTime::currentDateTime();
        q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
        q.addBindValue(QStringLiteral("Иванов Сергей"));
        q.addBindValue(QStringLiteral("7Б"));
        q.addBindValue(QStringLiteral("class-pc-12"));
        // Started 540 seconds, or 9 minutes, before the finish: inside the 10 minutes allowed,
        // which agrees with time_ran_out being false.
        q.addBindValue(ServerValues::timestamp(finished.addSecs(-540)));
        q.addBindValue(ServerValues::timestamp(finished));
        q.addBindValue(10);
        q.addBindValue(false);
        q.addBindValue(ServerValues::answersArray(answers));
    };

    std::vector<double> submitMs, insertMs;
    // Rounds -50 to -1 run in full, but their times are dropped below.
    for (int round = -50; round < rounds; ++round) { // 50 rounds of warming up
        bindAttempt(submit);
        const double t0 = nowMs();
        // Fetching the row belongs to the submit's time, binding the values does not.
        const bool ok1 = submit.exec() && submit.next();
        const double t1 = nowMs();
        submit.finish();
        bindAttempt(insert);
        // Fixed values in the places of points1, grade1, points2, grade2 and final_grade: the bare
        // insert does no scoring, while submit_attempt is sent none of them.
        for (int v : {4, 3, 5, 3, 3})
            insert.addBindValue(v);
        const double t2 = nowMs();
        const bool ok2 = insert.exec();
        const double t3 = nowMs();
        // Looked at after both timings; the statement that worked adds an empty text to the
        // message.
        if (!ok1 || !ok2) {
            std::fprintf(stderr, "infotest-server-bench: %s%s\n", qPrintable(submit.lastError().text()),
                         qPrintable(insert.lastError().text()));
            return 1;
        }
        if (round >= 0) {
            submitMs.push_back(t1 - t0);
            insertMs.push_back(t3 - t2);
        }
    }
    exec(setup, QStringLiteral("DROP SCHEMA infotest_bench CASCADE"));

    // How soon a listening teacher hears of an attempt: from the submit's
    // start to the notification on a second connection, against a bare
    // pg_notify sent the same way.
    QSqlDatabase listener = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("listener"));
    listener.setDatabaseName(QStringLiteral("infotest"));
    // Listening must begin before the first submit below, since PostgreSQL keeps no notification
    // for a session that subscribes later.
    if (!listener.open() || !listener.driver()->subscribeToNotification(QStringLiteral("infotest_attempts"))) {
        std::fprintf(stderr, "infotest-server-bench: cannot listen: %s\n", qPrintable(listener.lastError().text()));
        return 1;
    }
    QEventLoop loop;
    double heardAt = 0;
    QObject::connect(listener.driver(), &QSqlDriver::notification, &loop, [&] {
        heardAt = nowMs();
        loop.quit();
    });
    QSqlQuery bareNotify(db);
    bareNotify.prepare(QStringLiteral("SELECT pg_notify('infotest_attempts', ?)"));
    std::vector<double> heardMs, bareHeardMs;
    // Runs the event loop until the notification or the timer quits it; heardAt still 0 then means
    // that nothing came. Clearing it after the statement was sent loses nothing, because the
    // listener's signal needs the running loop to arrive.
    const auto waitHeard = [&](double since, std::vector<double> &into, bool measure) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        heardAt = 0;
        loop.exec();
        if (heardAt > 0 && measure)
            into.push_back(heardAt - since);
        return heardAt > 0;
    };
    // 2000 rounds give 200 here, and 100 rounds give the least, 20.
    const int listenRounds = std::max(20, rounds / 10);
    for (int round = -10; round < listenRounds; ++round) {
        bindAttempt(submit);
        const double t0 = nowMs();
        if (!submit.exec() || !waitHeard(t0, heardMs, round >= 0))
            return 1;
        submit.finish();
        // The payload is a fresh id, of the same length as an attempt's.
        bareNotify.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
        const double t1 = nowMs();
        if (!bareNotify.exec() || !waitHeard(t1, bareHeardMs, round >= 0))
            return 1;
        bareNotify.finish();
    }

    const double s = median(submitMs);
    const double i = median(insertMs);
    std::printf("%-44s %10s %10s %8s\n", "server, same connection", "median ms", "floor ms", "ratio");
    // A submit of 1.2 ms against an insert of 1.0 ms prints 1.20x. The target is printed for the
    // reader and does not change the exit status.
    std::printf("%-44s %10.3f %10.3f %7.2fx  (target <= 1.5x, %d rounds)\n",
                "submit (scored, stored, notified) vs INSERT", s, i, i > 0 ? s / i : 0.0, rounds);
    const double h = median(heardMs);
    const double b = median(bareHeardMs);
    std::printf("%-44s %10.3f %10.3f %7.2fx  (%d rounds)\n", "teacher hears a submit vs a bare pg_notify", h, b,
                b > 0 ? h / b : 0.0, listenRounds);
    return 0;
}
