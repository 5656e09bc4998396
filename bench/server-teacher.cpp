// infotest-bench-server-teacher: the teacher's window reading a classroom
// server that holds 1,000,000 attempts, each figure beside a floor measured
// in the same run, round by round:
//
//   open one class   a new results window opening the server on one class
//                    (connection with TLS, listening, the class's attempts,
//                    the list of classes, the table, summary and questions)
//                    against a new connection of the same kind (the service,
//                    TLS verified, the teacher's login) and a bare SELECT of
//                    the same rows, every value read;
//   notification     a pupil's submit until its row is in the open window's
//                    table, against the same submit heard by a bare
//                    listener on a connection of its own.
//
//   infotest-bench-server-teacher [--rounds N] [--attempts N]
//
// It makes a throw-away cluster with the tests' pgcluster.sh (removed at the
// end) and fills it with one INSERT ... SELECT generate_series as the
// superuser, past the submit function: only the reading is measured.

#include "FrmResults.h"
#include "PupilSubmit.h"
#include "ResultsFilter.h"
#include "ServerLink.h"
#include "ServerSource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString Teacher = QStringLiteral("infotest_bench_teacher");
const QString ClassShown = QStringLiteral("7Б");

QString readState(const QString &state, const QString &name)
{
    QFile f(QDir(state).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("the cluster's %s is missing", qPrintable(name));
    return QString::fromUtf8(f.readAll()).trimmed();
}

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql.left(80)), qPrintable(q.lastError().text()));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Waits in the event loop until `done`, at most 60 s.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

ServerLink::Settings teacher()
{
    ServerLink::Settings s = FrmResults::teacherLogin();
    s.user = Teacher;
    return s;
}

// The window opens the server on one class: milliseconds until its rows are
// in the table and painted.
double openWindow(int expectedRows)
{
    QElapsedTimer t;
    t.start();
    FrmResults window;
    window.show();
    AttemptQuery start;
    start.className = ClassShown;
    window.openServer(teacher(), start);
    auto *table = window.findChild<QTableView *>(QStringLiteral("TblResults"));
    bool loaded = false;
    QObject::connect(window.findChild<ServerSource *>(), &ServerSource::loaded, &window,
                     [&loaded](const AttemptQuery &, const QList<ServerAttempt::Stored> &, const QStringList &,
                               const ServerError &error) {
                         if (error)
                             qFatal("load: %s", qPrintable(error.text));
                         loaded = true;
                     });
    if (!waitFor([&] { return loaded; }))
        qFatal("the window did not load");
    table->viewport()->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    if (table->model()->rowCount() != expectedRows)
        qFatal("the window shows %d rows, not %d", table->model()->rowCount(), expectedRows);
    return ms;
}

// A connection of the same kind and a bare SELECT of the same rows, every
// value read: milliseconds, and the number of rows.
double bareSelect(int *rows)
{
    QElapsedTimer t;
    t.start();
    ServerLink link(teacher());
    if (const ServerError e = link.open())
        qFatal("bare connection: %s", qPrintable(e.text));
    QSqlQuery q(link.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT * FROM infotest.attempts WHERE class = ? AND archived_at IS NULL "
                             "ORDER BY finished_at"));
    q.addBindValue(ClassShown);
    if (!q.exec())
        qFatal("bare select: %s", qPrintable(q.lastError().text()));
    const int columns = q.record().count();
    int n = 0;
    qint64 sink = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            sink += q.value(c).toString().size();
        ++n;
    }
    *rows = n;
    const double ms = t.nsecsElapsed() / 1e6;
    if (sink == 0)
        qFatal("nothing read");
    return ms;
}

ServerAttempt::Attempt newAttempt(const QString &className)
{
    ServerAttempt::Attempt a;
    a.id = QUuid::createUuid();
    a.name = QStringLiteral("Новикова");
    a.className = className;
    a.computer = QStringLiteral("pc-1");
    a.finishedAt = QDateTime::currentDateTime();
    a.startedAt = a.finishedAt.addSecs(-400);
    a.answers = {2, 2, 3, 3, 2, 4, 2, 4, 3, 4, 1, 3, 3, 1, 2};
    return a;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 7;
    int attempts = 1'000'000;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--rounds")
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == u"--attempts")
            attempts = std::max(1000, args[i + 1].toInt());
    }

    QTemporaryDir state;
    QProcess cluster;
    cluster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cluster.start(QStringLiteral("bash"), {QStringLiteral(PGCLUSTER), QStringLiteral("start"), state.path(),
                                           QStringLiteral(SETUP_PATH), QStringLiteral("--teacher"), Teacher});
    if (!cluster.waitForFinished(180000) || cluster.exitCode() != 0)
        qFatal("the cluster did not start");
    struct Stop {
        QString state;
        ~Stop() { QProcess::execute(QStringLiteral("bash"), {QStringLiteral(PGCLUSTER), QStringLiteral("stop"), state}); }
    } stop{state.path()};
    qputenv("PGSERVICEFILE", QDir(state.path()).filePath(QStringLiteral("pg_service.conf")).toLocal8Bit());
    qputenv("PGSYSCONFDIR", state.path().toLocal8Bit());

    const int port = readState(state.path(), QStringLiteral("port")).toInt();
    QSqlDatabase super = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("super"));
    super.setHostName(readState(state.path(), QStringLiteral("socket")));
    super.setPort(port);
    super.setUserName(QStringLiteral("postgres"));
    super.setDatabaseName(QStringLiteral("infotest"));
    if (!super.open())
        qFatal("superuser: %s", qPrintable(super.lastError().text()));
    exec(super, QStringLiteral("ALTER ROLE %1 PASSWORD 'bench-teacher'").arg(Teacher));
    const QString pgpass = QDir(state.path()).filePath(QStringLiteral("pgpass"));
    {
        QFile f(pgpass);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("pgpass");
        f.write(QStringLiteral("localhost:%1:infotest:%2:bench-teacher\n").arg(port).arg(Teacher).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    qputenv("PGPASSFILE", pgpass.toLocal8Bit());

    // 55 classes (1А to 11Д) over nine and a half years, one attempt every
    // five minutes; answers and grades vary from row to row.
    QElapsedTimer fill;
    fill.start();
    exec(super, QStringLiteral(
            "INSERT INTO infotest.attempts (id, name, class, computer, started_at, finished_at, minutes_allowed,"
            " time_ran_out, answers, points1, grade1, points2, grade2, final_grade, client_address)"
            " SELECT gen_random_uuid(), 'Ученик ' || (i % 20000), ((i % 11) + 1)::text || substr('АБВГД', (i / 11) % 5 + 1, 1),"
            " 'pc-' || (i % 30), ts - interval '9 minutes', ts, 10, i % 9 = 0,"
            " ARRAY[i % 5, (i / 2) % 5, (i / 3) % 5, (i / 5) % 5, (i / 7) % 5, (i / 11) % 5, (i / 13) % 5, (i / 17) % 5,"
            "       (i / 19) % 5, (i / 23) % 5, (i / 29) % 5, (i / 31) % 5, (i / 37) % 5, (i / 41) % 5, (i / 43) % 5]::smallint[],"
            " i % 8, 2 + i % 4, (i / 4) % 9, 2 + (i / 4) % 4, 2 + (i / 16) % 4, '10.0.0.1'"
            " FROM (SELECT i, timestamptz '2017-01-01' + i * interval '5 minutes' AS ts"
            "       FROM generate_series(1, %1) i) s")
                        .arg(attempts));
    exec(super, QStringLiteral("VACUUM ANALYZE infotest.attempts"));
    std::printf("filled %d attempts in %.1f s\n", attempts, fill.elapsed() / 1000.0);

    // Open one class.
    int rows = 0;
    bareSelect(&rows); // warms the server's cache for both
    openWindow(rows);
    QList<double> window;
    QList<double> floor;
    for (int r = 0; r < rounds; ++r) {
        floor.append(bareSelect(&rows));
        window.append(openWindow(rows));
    }
    std::printf("open one class (%d of %d attempts): window %.1f ms, bare SELECT %.1f ms, ratio %.2f (target <= 2)\n",
                rows, attempts, median(window), median(floor), median(window) / median(floor));

    // Notification: a submit until its row is in the table.
    {
        const QString cls = QStringLiteral("12Я");
        FrmResults win;
        win.show();
        AttemptQuery start;
        start.className = cls;
        win.openServer(teacher(), start);
        auto *table = win.findChild<QTableView *>(QStringLiteral("TblResults"));
        auto *source = win.findChild<ServerSource *>();
        int answered = 0;
        QObject::connect(source, &ServerSource::loaded, &win, [&answered] { ++answered; });
        waitFor([&] { return answered > 0; });
        ServerLink listener(teacher());
        if (const ServerError e = listener.open())
            qFatal("listener: %s", qPrintable(e.text));
        QSqlDriver *driver = listener.database().driver();
        QString heard;
        driver->subscribeToNotification(ServerLink::NotifyChannel.toString());
        QObject::connect(driver, &QSqlDriver::notification, &win,
                         [&heard](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                             heard = payload.toString();
                         });
        PupilSubmit pupil;
        QList<double> toRow;
        QList<double> toListener;
        for (int r = 0; r < rounds * 3; ++r) {
            const ServerAttempt::Attempt a = newAttempt(cls);
            ServerAttempt::Reply reply;
            const int before = table->model()->rowCount();
            QElapsedTimer t;
            t.start();
            if (const ServerError e = pupil.submit(a, reply))
                qFatal("submit: %s", qPrintable(e.text));
            bool listened = false;
            double listenedMs = 0;
            if (!waitFor([&] {
                    if (!listened && heard == a.id.toString(QUuid::WithoutBraces)) {
                        listened = true;
                        listenedMs = t.nsecsElapsed() / 1e6;
                    }
                    return listened && table->model()->rowCount() == before + 1;
                }))
                qFatal("the new attempt did not show");
            table->viewport()->repaint();
            toRow.append(t.nsecsElapsed() / 1e6);
            toListener.append(listenedMs);
        }
        std::printf("notification: submit to the row in the table %.2f ms, submit to a bare listener %.2f ms, "
                    "ratio %.2f\n",
                    median(toRow), median(toListener), median(toRow) / median(toListener));
    }
    return 0;
}
