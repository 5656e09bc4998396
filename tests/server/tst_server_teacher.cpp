// The teacher's side: the teacher's own login through the pupils' service,
// the filters in the query, a new attempt heard through the server's
// notification, and archiving that hides without deleting.

#include "PupilSubmit.h"
#include "TeacherReader.h"
#include "TestServer.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each call draws a fresh UUID, so attempts of equal class and time are still different attempts.
// The start is counted back from the finish: one finished at 10:00:00 started at 09:51:40.
ServerAttempt::Attempt attempt(const QString &className, const QDateTime &finished)
{
    ServerAttempt::Attempt a;
    a.id = QUuid::createUuid();
    a.name = QStringLiteral("Сидорова");
    a.className = className;
    a.computer = QStringLiteral("pc-7");
    a.finishedAt = finished;
    a.startedAt = finished.addSecs(-500);
    a.answers = {2, 2, 3, 3, 2, 4, 2, 4, 3, 4, 1, 3, 3, 1, 2};
    return a;
}

// Keeps the order of the list, so comparing the result with expected ids checks the number and
// order of the rows too.
QList<QUuid> idsOf(const QList<ServerAttempt::Stored> &list)
{
    QList<QUuid> ids;
    for (const auto &s : list)
        ids << s.attempt.id;
    return ids;
}

} // namespace

class TestServerTeacher : public QObject {
    Q_OBJECT

private:
    // Must last as long as the tests: PGPASSFILE points to a file in this folder, which goes when
    // the object does.
    QTemporaryDir m_home;
    ServerLink::Settings m_teacher;
    // A class of its own, so that other tests' attempts do not count here.
    QString m_class = QStringLiteral("1%1").arg(QChar(u'А' + QRandomGenerator::global()->bounded(32)));

private Q_SLOTS:
    void initTestCase()
    {
        TestServer::setTeacherPassword();
        // The teacher's password lives in the teacher's own ~/.pgpass.
        const QString pgpass = m_home.filePath(QStringLiteral("pgpass"));
        QFile f(pgpass);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The two-string arg fills %2 and %3 in one pass, so a percent sign in the user's name is
        // not taken for a place to put the password.
        f.write(QStringLiteral("localhost:%1:infotest:%2:%3\n")
                        .arg(TestServer::port())
                        .arg(TestServer::Teacher, TestServer::TeacherPassword)
                        .toUtf8());
        f.close();
        // On Unix libpq ignores a password file that the group or others can read.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("PGPASSFILE", pgpass.toLocal8Bit());
        m_teacher.user = TestServer::Teacher;
        QVERIFY(ServerLink::serviceConfigured());
    }

    // The service holds the pupils' user and password; the teacher's link
    // uses neither.
    void teacherLogsInAsTheTeacher()
    {
        TeacherReader reader(m_teacher);
        QVERIFY2(!reader.link().open(), qPrintable(reader.link().open().text));
        QSqlQuery q(reader.link().database());
        // session_user is the role that logged in, whatever role is set later; the pid condition
        // picks this connection's own row.
        QVERIFY(q.exec(QStringLiteral("SELECT session_user, ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")) && q.next());
        QCOMPARE(q.value(0).toString(), TestServer::Teacher);
        QVERIFY(q.value(1).toBool());

        ServerLink::Settings nobody = m_teacher;
        nobody.user = QStringLiteral("infotest_pupil");
        // With no password file to read, the login has to fail. The variable is put back straight
        // after open(), before the checks, because a failing QVERIFY2 returns from the method and
        // would leave later tests without the password.
        qputenv("PGPASSFILE", "/nonexistent");
        TeacherReader asPupil(nobody);
        const ServerError e = asPupil.link().open();
        qputenv("PGPASSFILE", m_home.filePath(QStringLiteral("pgpass")).toLocal8Bit());
        QVERIFY2(e.kind == ServerError::Kind::NotAllowed || e.kind == ServerError::Kind::Unreachable, qPrintable(e.text));
        QVERIFY(bool(e));
    }

    void newAttemptIsHeardAndArchived()
    {
        TeacherReader reader(m_teacher);
        QSignalSpy changed(&reader, &TeacherReader::changed);
        // Subscribed before the attempt is submitted, since PostgreSQL does not keep notifications
        // for sessions that start listening later.
        QVERIFY2(!reader.subscribe(), "subscribe");

        const ServerAttempt::Attempt a = attempt(m_class, QDateTime::currentDateTime());
        PupilSubmit submit;
        ServerAttempt::Reply reply;
        QVERIFY(!submit.submit(a, reply));
        // Other computers' attempts may be heard too (tests run at once).
        const auto heard = [&] {
            for (const QList<QVariant> &signal : changed)
                if (signal.at(0).toString() == a.id.toString(QUuid::WithoutBraces))
                    return true;
            return false;
        };
        // Runs the event loop while it waits, looking through the collected signals again each
        // time.
        QTRY_VERIFY_WITH_TIMEOUT(heard(), 20000);

        QList<ServerAttempt::Stored> list;
        AttemptQuery query;
        query.className = m_class;
        QVERIFY(!reader.attempts(query, list));
        QCOMPARE(idsOf(list), QList<QUuid>{a.id});
        // Refers into the list, so the checks through it stand before the next attempts() call
        // fills the list anew.
        const ServerAttempt::Stored &s = list.first();
        QCOMPARE(s.attempt.name, a.name);
        QCOMPARE(s.attempt.className, m_class);
        QCOMPARE(s.attempt.answers, a.answers);
        // QDateTime compares to the millisecond, so the time has to come back from the server
        // unrounded.
        QCOMPARE(s.attempt.finishedAt, a.finishedAt);
        QCOMPARE(s.grades.grade1, reply.grade1);
        QCOMPARE(s.grades.points2, reply.points2);
        QCOMPARE(s.clientAddress, QStringLiteral("127.0.0.1"));
        QVERIFY(!s.archivedAt.isValid());

        // No count of rows can be -1, so the 1 below must have been written by archive().
        int count = -1;
        QVERIFY(!reader.archive({a.id}, count));
        QCOMPARE(count, 1);
        QVERIFY(!reader.attempts(query, list));
        QVERIFY(list.isEmpty());
        query.withArchived = true;
        QVERIFY(!reader.attempts(query, list));
        QCOMPARE(idsOf(list), QList<QUuid>{a.id});
        QCOMPARE(list.first().archivedBy, TestServer::Teacher);
        QVERIFY(list.first().archivedAt.isValid());
        // Archiving again is no error; the count takes in only attempts newly archived, so it
        // falls from 1 to 0.
        QVERIFY(!reader.archive({a.id}, count));
        QCOMPARE(count, 0);
        // Counted in the table itself, past the reader and its filter.
        QCOMPARE(TestServer::value(QStringLiteral("SELECT count(*) FROM infotest.attempts WHERE id = CAST(? AS uuid)"),
                                   {a.id.toString(QUuid::WithoutBraces)}).toInt(),
                 1);
    }

    // Other content under a stored attempt's id is there for the teacher to see.
    void conflictingCopiesAreShown()
    {
        // The added letter makes another class, so this attempt stays out of the queries for
        // m_class, where exactly one row is expected.
        const ServerAttempt::Attempt a = attempt(m_class + QStringLiteral("к"), QDateTime::currentDateTime());
        // The copy keeps the id, class and times; only the name and answers change below.
        ServerAttempt::Attempt forged = a;
        forged.name = QStringLiteral("Подменённый");
        forged.answers.fill(1);
        PupilSubmit submit;
        ServerAttempt::Reply reply;
        QVERIFY(!submit.submit(a, reply));
        // A conflicting copy is accepted without an error, and reply now holds the grades of this
        // second submission, which the last check relies on.
        QVERIFY(!submit.submit(forged, reply));
        TeacherReader reader(m_teacher);
        QList<ServerAttempt::Stored> list;
        AttemptQuery query;
        query.className = a.className;
        QVERIFY(!reader.attempts(query, list));
        // The first copy stays the attempt; the second only raises its conflict count to 1.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().attempt.name, a.name);
        QCOMPARE(list.first().conflicts, 1);
        // Refills the same list, now with the differing copies instead of the attempt.
        QVERIFY(!reader.conflicts(a.id, list));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().attempt.name, forged.name);
        QCOMPARE(list.first().attempt.answers, forged.answers);
        QCOMPARE(list.first().grades.grade1, reply.grade1);
    }

    // As the teacher's program will run it: on a worker thread of its own,
    // its notifications reaching the window's thread.
    void readerOnAWorkerThread()
    {
        QThread worker;
        worker.start();
        // Destroying a QThread that still runs ends the program, so the worker is stopped on early
        // returns too.
        const auto stop = qScopeGuard([&] {
            worker.quit();
            worker.wait();
        });
        QObject context; // lives on the worker, deletes the reader there
        context.moveToThread(&worker);
        QStringList heard;
        QString error;
        QSemaphore ready;
        // The context lives on the worker, so the call is queued and the reader is created there,
        // with its parent in the same thread.
        QMetaObject::invokeMethod(&context, [&] {
            auto *reader = new TeacherReader(m_teacher, &context);
            // The receiver is the test object, so the payload is queued to its thread and heard is
            // touched by that thread alone.
            connect(reader, &TeacherReader::changed, this, [&](const QString &payload) { heard << payload; });
            error = reader->subscribe().text;
            ready.release();
        });
        // Waits until the worker has subscribed; error is written before the release, so it can be
        // read after this.
        ready.acquire();
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const ServerAttempt::Attempt a = attempt(m_class + QStringLiteral("п"), QDateTime::currentDateTime());
        PupilSubmit submit;
        ServerAttempt::Reply reply;
        QVERIFY(!submit.submit(a, reply));
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(a.id.toString(QUuid::WithoutBraces)), 20000);
        // Blocks until the reader is deleted on its own thread, while that thread's event loop
        // still runs; the guard stops the loop only afterwards.
        QMetaObject::invokeMethod(&context, [&] { qDeleteAll(context.children()); }, Qt::BlockingQueuedConnection);
    }

    // Class and dates are conditions of the query.
    void filtersSelectOnTheServer()
    {
        // Taken once, so the attempts and the query's dates are counted from the same moment even
        // if midnight passes.
        const QDateTime now = QDateTime::currentDateTime();
        const QString ownClass = m_class + QStringLiteral("ф");
        const QString otherClass = m_class + QStringLiteral("х");
        const QList<ServerAttempt::Attempt> attempts = {
            attempt(ownClass, now.addDays(-10)),
            attempt(ownClass, now.addDays(-3)),
            attempt(otherClass, now.addDays(-3)),
            attempt(ownClass, now),
        };
        PupilSubmit submit;
        for (const auto &a : attempts) {
            ServerAttempt::Reply reply;
            QVERIFY(!submit.submit(a, reply));
        }
        TeacherReader reader(m_teacher);
        QList<ServerAttempt::Stored> list;
        AttemptQuery query;
        query.className = ownClass;
        // If today is the 20th, the attempts finished on the 10th, 17th, 17th and 20th, and the
        // query asks for the 15th to the 19th: in ownClass only the second fits.
        query.from = now.addDays(-5).date();
        query.to = now.addDays(-1).date();
        QVERIFY(!reader.attempts(query, list));
        QCOMPARE(idsOf(list), QList<QUuid>{attempts[1].id});
        // An invalid date lifts the upper bound, so today's attempt joins, after the older one.
        query.to = QDate();
        QVERIFY(!reader.attempts(query, list));
        QCOMPARE(idsOf(list), (QList<QUuid>{attempts[1].id, attempts[3].id}));
        // An empty name asks for all classes. Other tests' attempts may come too, so single ids
        // are looked for; the ten-day-old one is still kept out by the lower date.
        query.className.clear();
        QVERIFY(!reader.attempts(query, list));
        QVERIFY(idsOf(list).contains(attempts[2].id));
        QVERIFY(!idsOf(list).contains(attempts[0].id));
    }
};

QTEST_GUILESS_MAIN(TestServerTeacher)
#include "tst_server_teacher.moc"
