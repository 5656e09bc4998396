// The teacher's window reading the classroom server: a new attempt shows
// through the server's notification, class and dates go into the query,
// archiving hides attempts without deleting them, the questions tab and the
// CSV of the server's rows, and a server that cannot be reached is said.

#include "FakeResultsDialogs.h"
#include "FourAttemptsQuestions.h"
#include "FrmResults.h"
#include "NamedChild.h"
#include "PupilSubmit.h"
#include "ResultsFilter.h"
#include "ResultsModel.h"
#include "ServerSource.h"
#include "TestServer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The right options, as on the pages counted from the top.
const ServerAttempt::Answers Right{2, 2, 3, 3, 2, 4, 2, 4, 3, 4, 1, 3, 3, 1, 2};

ServerAttempt::Attempt attempt(const QString &name, const QString &className, const QDateTime &finished,
                               const ServerAttempt::Answers &answers = Right)
{
    ServerAttempt::Attempt a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.className = className;
    a.computer = u"pc-3"_s;
    a.finishedAt = finished;
    a.startedAt = finished.addSecs(-420);
    a.answers = answers;
    return a;
}

ServerAttempt::Reply submit(const ServerAttempt::Attempt &a)
{
    PupilSubmit pupil;
    ServerAttempt::Reply reply;
    const ServerError e = pupil.submit(a, reply);
    if (e)
        qFatal("submit: %s", qPrintable(e.text));
    return reply;
}

} // namespace

class TestServerWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    ServerLink::Settings m_teacher;
    FrmResults *m_window = nullptr;
    FakeResultsDialogs *m_dialogs = nullptr;

    template <typename T = QWidget>
    T *child(const char *name) const { return namedChild<T>(m_window, name); }
    const ResultsFilter &shown() const
    {
        return *qobject_cast<const ResultsFilter *>(child<QTableView>("TblResults")->model());
    }
    const ResultsModel &model() const { return *qobject_cast<const ResultsModel *>(shown().sourceModel()); }
    ServerSource *source() const { return m_window->findChild<ServerSource *>(); }
    QStringList shownPupils() const
    {
        QStringList names;
        for (int r = 0; r < shown().rowCount(); ++r)
            names.append(shown().index(r, ResultsModel::Pupil).data().toString());
        return names;
    }
    // A class no other test's attempts are in.
    static QString ownClass()
    {
        return u"Т%1"_s.arg(QRandomGenerator::global()->bounded(1'000'000'000));
    }
    // Opens the server at `start` and waits for its first rows.
    void openServer(const AttemptQuery &start)
    {
        m_window->openServer(m_teacher, start);
        QVERIFY(m_window->showsServer());
        // The first load's answer comes through the event loop, after this.
        connect(source(), &ServerSource::loaded, this, [this] { ++m_answered; });
        QTRY_COMPARE_WITH_TIMEOUT(m_answered, source()->loadCount(), 20000);
    }
    int m_answered = 0;

private Q_SLOTS:
    void initTestCase()
    {
        TestServer::setTeacherPassword();
        const QString pgpass = m_home.filePath(u"pgpass"_s);
        QFile f(pgpass);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(u"localhost:%1:infotest:%2:%3\n"_s.arg(TestServer::port())
                        .arg(TestServer::Teacher, TestServer::TeacherPassword)
                        .toUtf8());
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("PGPASSFILE", pgpass.toLocal8Bit());
        m_teacher = FrmResults::teacherLogin();
        m_teacher.user = TestServer::Teacher;
        QVERIFY(ServerLink::serviceConfigured());
    }

    void init()
    {
        auto dialogs = std::make_unique<FakeResultsDialogs>();
        m_dialogs = dialogs.get();
        m_window = new FrmResults(std::move(dialogs));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_answered = 0;
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void newAttemptShowsThroughTheNotification();
    void classAndDatesGoIntoTheQuery();
    void archiveHidesWithoutDeleting();
    void questionsTabAndCsvOfTheServersRows();
    void lostConnectionIsTakenUpAgain();
    void serverThatCannotBeReachedIsSaid_data();
    void serverThatCannotBeReachedIsSaid();
};

void TestServerWindow::newAttemptShowsThroughTheNotification()
{
    const QString cls = ownClass();
    AttemptQuery start;
    start.className = cls;
    openServer(start);
    QCOMPARE(model().rowCount(), 0);
    QVERIFY(m_window->windowTitle().endsWith(u" — сервер класса"_s));
    QVERIFY(child<QLabel>("LblStatus")->text().contains(u"сервер класса: localhost"_s));
    // No timer looks for changes: the server says when there are any.
    QVERIFY(!child<QTimer>("PollTimer")->isActive());
    QVERIFY(child<QCheckBox>("ChkArchived")->isVisible());

    const ServerAttempt::Attempt a = attempt(u"Новикова Ирина"_s, cls, QDateTime::currentDateTime());
    QList<AttemptQuery> asked;
    connect(source(), &ServerSource::loaded, this, [&asked](const AttemptQuery &q) { asked.append(q); });
    submit(a);
    QTRY_COMPARE_WITH_TIMEOUT(shownPupils(), QStringList{a.name}, 20000);
    // The attempt heard of was read by its id, with the class still asked
    // for (other tests' attempts are heard too, and their archives make a
    // whole load).
    QVERIFY(std::all_of(asked.cbegin(), asked.cend(), [&](const AttemptQuery &q) { return q.className == cls; }));
    QVERIFY(std::any_of(asked.cbegin(), asked.cend(), [&](const AttemptQuery &q) {
        return q.ids.contains(a.id) || q.ids.isEmpty();
    }));
    QCOMPARE(shown().index(0, ResultsModel::Class).data().toString(), cls);
    QCOMPARE(shown().index(0, ResultsModel::Date).data(ResultsModel::RawRole).toDate(), a.finishedAt.date());

    // An attempt of another class is heard too, and not shown here.
    submit(attempt(u"Чужой"_s, ownClass(), QDateTime::currentDateTime()));
    const ServerAttempt::Attempt b = attempt(u"Орлов Пётр"_s, cls, QDateTime::currentDateTime().addSecs(5));
    submit(b);
    QTRY_COMPARE_WITH_TIMEOUT(shownPupils(), (QStringList{a.name, b.name}), 20000);
    QCOMPARE(model().rowCount(), 2);
}

void TestServerWindow::classAndDatesGoIntoTheQuery()
{
    const QString cls = ownClass();
    const QString other = ownClass();
    const QDateTime now = QDateTime::currentDateTime();
    const QList<ServerAttempt::Attempt> attempts{
            attempt(u"Давний"_s, cls, now.addDays(-10)),
            attempt(u"Недавний"_s, cls, now.addDays(-3)),
            attempt(u"Сегодняшний"_s, cls, now),
            attempt(u"Другой"_s, other, now.addDays(-3)),
    };
    for (const auto &a : attempts)
        submit(a);

    openServer({});
    // Every class: all four among the rows read, both classes in the list.
    const auto fetched = [this] {
        QStringList names;
        for (int r = 0; r < model().rowCount(); ++r)
            names.append(model().row(r).record.pupil);
        return names;
    };
    for (const auto &a : attempts)
        QVERIFY2(fetched().contains(a.name), qPrintable(a.name));
    auto *classes = child<QComboBox>("CboClass");
    QVERIFY(classes->findText(cls) > 0);
    QVERIFY(classes->findText(other) > 0);

    // One class: only its rows come from the server.
    classes->setCurrentIndex(classes->findText(cls));
    QTRY_COMPARE_WITH_TIMEOUT(source()->lastQuery().className, cls, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 3, 20000);
    QCOMPARE(fetched(), (QStringList{u"Давний"_s, u"Недавний"_s, u"Сегодняшний"_s}));
    // The other classes stay in the list to choose from.
    QVERIFY(classes->findText(other) > 0);

    // From five days ago to yesterday: one row read.
    child<QDateEdit>("DtpFrom")->setDate(now.addDays(-5).date());
    child<QDateEdit>("DtpTo")->setDate(now.addDays(-1).date());
    child<QCheckBox>("ChkFrom")->setChecked(true);
    child<QCheckBox>("ChkTo")->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(source()->lastQuery().to, now.addDays(-1).date(), 20000);
    QCOMPARE(source()->lastQuery().from, now.addDays(-5).date());
    QCOMPARE(source()->lastQuery().className, cls);
    QTRY_COMPARE_WITH_TIMEOUT(fetched(), QStringList{u"Недавний"_s}, 20000);

    // «Сбросить»: every class and date again.
    child<QPushButton>("CmdReset")->click();
    QTRY_VERIFY_WITH_TIMEOUT(fetched().contains(u"Другой"_s) && fetched().contains(u"Давний"_s), 20000);
    QCOMPARE(source()->lastQuery().className, QString());
    QVERIFY(!source()->lastQuery().from.isValid());
}

void TestServerWindow::archiveHidesWithoutDeleting()
{
    const QString cls = ownClass();
    const QDateTime now = QDateTime::currentDateTime();
    const QList<ServerAttempt::Attempt> attempts{attempt(u"Белов"_s, cls, now.addSecs(-60)),
                                                 attempt(u"Белов"_s, cls, now.addSecs(-30)),
                                                 attempt(u"Зайцева"_s, cls, now)};
    for (const auto &a : attempts)
        submit(a);
    AttemptQuery start;
    start.className = cls;
    openServer(start);
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 3, 20000);
    QVERIFY(child<QAction>("ActArchive")->isVisible());
    // The table shows one row a pupil; the archive takes all their attempts.
    child<QComboBox>("CboAttempts")->setCurrentIndex(1);
    QCOMPARE(shown().rowCount(), 2);

    const auto archivedOnServer = [&cls] {
        return TestServer::value(u"SELECT count(*) FROM infotest.results WHERE class = ? AND archived_by = ?"_s,
                                 {cls, TestServer::Teacher})
                .toInt();
    };
    // «Нет»: nothing happens.
    child<QAction>("ActArchive")->trigger();
    QCOMPARE(m_dialogs->questions.size(), 1);
    QCOMPARE(m_dialogs->questions.first(),
             u"Убрать в архив попыток: 3 (класс %1, все даты)?\n\nОни исчезнут из таблицы у всех учителей, "
             "но не будут удалены: их можно снова показать флажком «Показывать архивные»."_s.arg(cls));
    QTest::qWait(300);
    QCOMPARE(archivedOnServer(), 0);
    QCOMPARE(model().rowCount(), 3);

    m_dialogs->confirmAnswer = true;
    child<QAction>("ActArchive")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 0, 20000);
    QVERIFY(m_dialogs->warnings.isEmpty());
    // Still on the server, marked with who archived them and when.
    QCOMPARE(archivedOnServer(), 3);
    QCOMPARE(TestServer::value(u"SELECT count(*) FROM infotest.attempts WHERE class = ? AND archived_at IS NOT NULL"_s,
                               {cls})
                     .toInt(),
             3);

    // Shown on request, marked in the «Файл» column.
    child<QCheckBox>("ChkArchived")->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 3, 20000);
    QVERIFY(source()->lastQuery().withArchived);
    QVERIFY(!child<QTableView>("TblResults")->isColumnHidden(ResultsModel::File));
    QCOMPARE(shown().index(0, ResultsModel::File).data().toString(), u"Сервер класса, архив"_s);
    // Archived attempts are not archived again.
    child<QAction>("ActArchive")->trigger();
    QCOMPARE(m_dialogs->warnings, QStringList{u"В таблице нет попыток, которые можно убрать в архив."_s});
}

// Four attempts of one class with known answers: the shares worked out by
// hand, as the questions tab of the files' table has them; the CSV of the
// rows read back by a spreadsheet's reader.
void TestServerWindow::questionsTabAndCsvOfTheServersRows()
{
    const QString cls = ownClass();
    ServerAttempt::Answers b = Right; // question 1 left at its preset option
    b[0] = 0;
    b[8] = 1;
    b[14] = 0;
    ServerAttempt::Answers c = Right;
    c[0] = 3;
    c[8] = 2;
    c[9] = 1;
    ServerAttempt::Answers d = Right;
    d[0] = 0;
    d[8] = 4;
    d[14] = 4;
    const QDateTime now = QDateTime::currentDateTime().addSecs(-100);
    const QList<ServerAttempt::Attempt> attempts{attempt(u"Аксёнова"_s, cls, now, Right),
                                                 attempt(u"Борисов"_s, cls, now.addSecs(10), b),
                                                 attempt(u"Власов"_s, cls, now.addSecs(20), c),
                                                 attempt(u"Гусева"_s, cls, now.addSecs(30), d)};
    QList<ServerAttempt::Reply> replies;
    for (const auto &a : attempts)
        replies.append(submit(a));
    AttemptQuery start;
    start.className = cls;
    openServer(start);
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 4, 20000);

    auto *tabs = child<QTabWidget>("TabsResults");
    tabs->setCurrentIndex(1);
    QCOMPARE(child<QLabel>("LblQuestions")->text(),
             u"Попыток с ответами: 4. Сначала вопросы, на которые чаще всего отвечали неверно."_s);
    const QAbstractItemModel &questions = *child<QTableView>("TblQuestions")->model();
    const auto rowText = [&questions](int r) { return questionsRowText(questions, r); };
    for (int r = 0; r < FourAttemptsMostMissed.size(); ++r)
        QCOMPARE(rowText(r), FourAttemptsMostMissed.at(r));
    for (int r = 4; r < 15; ++r)
        QVERIFY2(questions.index(r, 2).data().toString().startsWith(u"100 %"_s), qPrintable(rowText(r)));

    // The table's CSV: the server's rows and grades, oldest first.
    tabs->setCurrentIndex(0);
    const QString csv = m_home.filePath(u"server.csv"_s);
    m_dialogs->fileToSave = csv;
    child<QAction>("ActExport")->trigger();
    QVERIFY(m_dialogs->warnings.isEmpty());
    QProcess reader;
    reader.start(QStringLiteral(PYTHON3), {QStringLiteral(READ_CSV), csv});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    const QJsonArray table = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    QCOMPARE(table.size(), 5);
    QCOMPARE(table.at(0).toArray().toVariantList(),
             (QVariantList{u"Дата"_s, u"Время"_s, u"Ученик"_s, u"Класс"_s, u"Тема 1"_s, u"Тема 2"_s, u"Итог"_s}));
    for (int i = 0; i < 4; ++i) {
        const QJsonArray row = table.at(i + 1).toArray();
        QCOMPARE(row.at(0).toString(), attempts[i].finishedAt.date().toString(Qt::ISODate));
        QCOMPARE(row.at(1).toString(), attempts[i].finishedAt.time().toString(u"HH:mm:ss"_s));
        QCOMPARE(row.at(2).toString(), attempts[i].name);
        QCOMPARE(row.at(3).toString(), cls);
        QCOMPARE(row.at(4).toString().toInt(), replies[i].grade1);
        QCOMPARE(row.at(5).toString().toInt(), replies[i].grade2);
        QCOMPARE(row.at(6).toString().toInt(), replies[i].finalGrade);
    }
    // All right: 5 and 5.
    QCOMPARE(table.at(1).toArray().at(6).toString(), u"5"_s);
}

// The server drops the window's connection (restarted, or its backend
// ended): the window takes it up again and hears new attempts.
void TestServerWindow::lostConnectionIsTakenUpAgain()
{
    // A teacher's login of this test alone, whose connections it may end.
    const QString login = u"infotest_window_teacher"_s;
    {
        QSqlQuery q(TestServer::superuser());
        q.exec(u"SELECT pg_advisory_lock(20)"_s);
        q.exec(u"DO $$ BEGIN CREATE ROLE %1 LOGIN IN ROLE infotest_teacher; EXCEPTION WHEN duplicate_object THEN NULL; END $$"_s.arg(login));
        QVERIFY2(q.exec(u"ALTER ROLE %1 PASSWORD '%2'"_s.arg(login, TestServer::TeacherPassword)), qPrintable(q.lastError().text()));
        q.exec(u"SELECT pg_advisory_unlock(20)"_s);
        QFile f(qEnvironmentVariable("PGPASSFILE"));
        QVERIFY(f.open(QIODevice::Append));
        f.write(u"localhost:%1:infotest:%2:%3\n"_s.arg(TestServer::port()).arg(login, TestServer::TeacherPassword).toUtf8());
    }
    const ServerLink::Settings saved = m_teacher;
    m_teacher.user = login;
    const auto restore = qScopeGuard([&] { m_teacher = saved; });
    const QString cls = ownClass();
    AttemptQuery start;
    start.className = cls;
    openServer(start);
    QCOMPARE(TestServer::value(u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = ?"_s, {login}).toInt(), 1);
    QTest::qWait(500);
    const ServerAttempt::Attempt a = attempt(u"После обрыва"_s, cls, QDateTime::currentDateTime());
    submit(a);
    QTRY_COMPARE_WITH_TIMEOUT(shownPupils(), QStringList{a.name}, 30000);
}

void TestServerWindow::serverThatCannotBeReachedIsSaid_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing at the address") << false << u"Не удалось связаться с сервером класса: "_s;
    QTest::newRow("teacher's password unknown") << true << u"Сервер класса не пустил учётную запись "
                                                           "«infotest_test_teacher»: "_s;
}

void TestServerWindow::serverThatCannotBeReachedIsSaid()
{
    QFETCH(bool, listening);
    QFETCH(QString, message);
    const QByteArray serviceFile = qgetenv("PGSERVICEFILE");
    const QByteArray passFile = qgetenv("PGPASSFILE");
    const auto restore = qScopeGuard([&] {
        qputenv("PGSERVICEFILE", serviceFile);
        qputenv("PGPASSFILE", passFile);
    });
    QTcpServer closed; // a port that was free: nothing answers there
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    if (listening) {
        qputenv("PGPASSFILE", m_home.filePath(u"no-such-pgpass"_s).toLocal8Bit());
    } else {
        const QString service = m_home.filePath(u"unreachable.conf"_s);
        QFile f(service);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(u"[infotest]\nhost=localhost\nhostaddr=127.0.0.1\nport=%1\ndbname=infotest\nsslrootcert=%2\n"_s
                        .arg(port)
                        .arg(TestServer::rootCertificate())
                        .toUtf8());
        f.close();
        qputenv("PGSERVICEFILE", service.toLocal8Bit());
    }
    QDir::setCurrent(m_home.path());
    QElapsedTimer clock;
    clock.start();
    m_window->openServer(m_teacher);
    // The window does not wait for the server.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->warnings.size(), 1, 20000);
    QVERIFY2(m_dialogs->warnings.first().startsWith(message), qPrintable(m_dialogs->warnings.first()));
    QVERIFY(m_dialogs->warnings.first().contains(u"Показаны файлы результатов"_s));
    // The files of the current folder show, as without a server.
    QVERIFY(!m_window->showsServer());
    QCOMPARE(m_window->windowTitle(), u"Результаты теста по информатике"_s);
    QVERIFY(child<QTimer>("PollTimer")->isActive());
    QVERIFY(child<QLabel>("LblStatus")->text().contains(QDir(m_home.path()).filePath(u"res.dt"_s)));
    QVERIFY(!child<QAction>("ActArchive")->isVisible());
}

QTEST_MAIN(TestServerWindow)
#include "tst_server_window.moc"
