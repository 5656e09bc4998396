// A test outlives a crash. The pupil's window runs in a process of its own (this
// program, started again as "child SCENARIO"), driven there through its real
// widgets, and is killed with SIGKILL at a named point: by the kill shim at a
// named system call on a named file, or by itself while the End test question
// is open. The next start then runs here, on the folders the killed one left:
// the test goes on on its page with its answers and the time that is left, or
// its record is in the results file, once.
#include "DialogAnswer.h"
#include "FakeClock.h"
#include "FrmMain.h"
#include "Journal.h"
#include "OptionButton.h"
#include "QuestionBank.h"
#include "QuestionPage.h"
#include "ResultsLog.h"
#include "ResultsRecord.h"
#include "Scoring.h"
#include "Startup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

const QString Name = QStringLiteral("Кузнецов Пётр, 9в");
using Selections = std::array<int, QuestionBank::Count>;

Selections none()
{
    Selections s;
    s.fill(-1);
    return s;
}

// ---- the child: a pupil at the window until the kill ----

void waitFor(const std::function<bool()> &condition)
{
    for (int i = 0; i < 2000 && !condition(); ++i)
        QTest::qWait(5);
}

void click(QWidget *window, const char *name)
{
    QTest::mouseClick(window->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
}

void choose(QWidget *window, int page, int option)
{
    auto *group = window->findChild<QButtonGroup *>(QStringLiteral("OptGroup_%1").arg(page));
    auto *button = qobject_cast<OptionButton *>(group->button(option));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->indicatorRect().center());
}

void answerEndTest(bool kill)
{
    answerNextDialog([kill](QWidget *w) {
        if (kill)
            ::raise(SIGKILL); // with the question open
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
    });
}

int child(const QString &scenario)
{
    FrmMain window;
    window.show();
    waitFor([&] { return window.findChild<QWidget *>(QStringLiteral("FraVopros_0")) != nullptr; });
    answerNextDialog([](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        dialog->setTextValue(Name);
        dialog->accept();
    });
    click(&window, "CmdBegin");
    // Each choice and each page change writes the journal once.
    if (scenario == QLatin1String("begin")) {
        choose(&window, 0, 2);
    } else if (scenario == QLatin1String("answers")) {
        choose(&window, 0, 2);
        click(&window, "CmdNext");
        choose(&window, 1, 1);
        click(&window, "CmdNext");
        choose(&window, 2, 3);
        click(&window, "CmdBack");
        choose(&window, 1, 0); // the eighth write
    } else if (scenario == QLatin1String("confirm")) {
        choose(&window, 0, 1);
        click(&window, "CmdNext");
        choose(&window, 1, 2);
        answerEndTest(true);
        click(&window, "CmdEndTest");
    } else if (scenario == QLatin1String("finish")) {
        choose(&window, 0, 3);
        answerEndTest(false);
        click(&window, "CmdEndTest");
    }
    return 3; // not killed
}

} // namespace

class TestCrashRestart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString stateFolder() const { return m_dir->filePath(QStringLiteral("state")); }
    QString journalFolder() const { return stateFolder() + QStringLiteral("/infotest"); }
    QStringList journals() const
    {
        return QDir(journalFolder()).entryList({QStringLiteral("*.journal")}, QDir::Files);
    }
    QByteArray results() const
    {
        QFile f(m_dir->filePath(ResultsLog::fileName()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    // The line the record of these selections holds, but for its date and time.
    static QByteArray recordEnd(const Selections &selections)
    {
        const TestResult result = Scoring::score(selections);
        return (u'\t' + Name + u'\t' + ResultsRecord::gradesText(result.grade1, result.grade2)).toUtf8() + "\r\n";
    }
    // «Да» to the offer to continue an interrupted test; `text` gets what it said.
    static void answerOffer(QString *text)
    {
        answerNextDialog([text](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            *text = box->text();
            box->button(QMessageBox::Yes)->click();
        });
    }
    // A journal an earlier run left.
    void leave(const JournalEntry &entry)
    {
        auto journal = Journal::claim(journalFolder(), entry.attempt);
        QVERIFY(journal);
        QCOMPARE(journal->write(entry), 0);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder()));
    }

    void killedAndRestarted_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("killAt"); // for the shim; empty: the child kills itself
        QTest::addColumn<int>("skip");
        QTest::addColumn<bool>("running");   // the test goes on after the restart
        QTest::addColumn<int>("page");
        QTest::addColumn<Selections>("selections");
        QTest::addColumn<bool>("recordBefore"); // in res.dt before the restart

        const QString journal = QStringLiteral("rename:*/infotest/*.journal");
        Selections begun = none();
        begun[0] = QuestionBank::question(0).initialSelection;
        Selections answered = none();
        answered[0] = 2;
        answered[1] = 1;
        answered[2] = 3;
        Selections asked = none();
        asked[0] = 1;
        asked[1] = 2;
        Selections finished = none();
        finished[0] = 3;
        QTest::newRow("after Begin") << QStringLiteral("begin") << journal << 1 << true << 0 << begun << false;
        QTest::newRow("after answers") << QStringLiteral("answers") << journal << 7 << true << 1 << answered << false;
        QTest::newRow("during the confirm box") << QStringLiteral("confirm") << QString() << 0 << true << 1 << asked
                                                << false;
        QTest::newRow("before the append") << QStringLiteral("finish") << QStringLiteral("write:res.dt") << 0
                                           << false << 15 << finished << false;
        QTest::newRow("between the append and recorded")
                << QStringLiteral("finish") << QStringLiteral("fdatasync:res.dt") << 0 << false << 15 << finished
                << true;
    }
    void killedAndRestarted()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, killAt);
        QFETCH(int, skip);
        QFETCH(bool, running);
        QFETCH(int, page);
        QFETCH(Selections, selections);
        QFETCH(bool, recordBefore);

        QProcess process;
        process.setWorkingDirectory(m_dir->path());
        QProcessEnvironment env = environment();
        if (!killAt.isEmpty()) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILLSHIM_PATH));
            env.insert(QStringLiteral("INFOTEST_KILL_AT"), killAt);
            env.insert(QStringLiteral("INFOTEST_KILL_SKIP"), QString::number(skip));
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child"), scenario});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), SIGKILL);
        QCOMPARE(journals().size(), 1);
        QCOMPARE(results().endsWith(recordEnd(selections)), recordBefore);

        // The next start, three minutes later.
        FakeClock clock;
        clock.wall = QDateTime::currentDateTime().addSecs(180);
        QString offer;
        if (running)
            answerOffer(&offer);
        FrmMain window(&clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!running) {
            // Nothing asked: the record is there once, the journal gone.
            QTRY_VERIFY(journals().isEmpty());
            QCOMPARE(results().count('\n'), 1);
            QVERIFY(results().endsWith(recordEnd(selections)));
            QCOMPARE(window.run().state(), RunState::Title);
            return;
        }
        QTRY_COMPARE(window.run().state(), RunState::Running);
        QCOMPARE(offer, QStringLiteral("Прерванный тест: «%1».\nДо конца теста осталось 7 минут.\n"
                                       "Продолжить этот тест?").arg(Name));
        QCOMPARE(window.run().currentQuestion(), page);
        for (int p = 0; p < QuestionBank::Count; ++p) {
            auto *questionPage = window.findChild<QuestionPage *>(QStringLiteral("FraVopros_%1").arg(p));
            QCOMPARE(questionPage->isVisible(), p == page);
            QCOMPARE(questionPage->selectedOption(), selections[size_t(p)]);
        }
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("CmdNext"))->isVisible());
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("CmdBack"))->isEnabled(), page > 0);
        auto *time = window.findChild<QLabel *>(QStringLiteral("LblTime"));
        QVERIFY(time->isVisible());
        QCOMPARE(time->text(), QStringLiteral("Осталось: 7 мин"));
        QCOMPARE(results(), QByteArray());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A pupil on the keyboard goes on where the page begins.
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->parentWidget()->objectName(), QStringLiteral("FraVopros_%1").arg(page));

        // The time that was left runs out: a time-up, its one record.
        clock.advance(420);
        window.Timer1_Timer();
        QTRY_COMPARE(window.run().state(), RunState::Finished);
        QCOMPARE(results().count('\n'), 1);
        QVERIFY(results().endsWith(recordEnd(selections)));
        QVERIFY(journals().isEmpty());
    }

    // Left running the day before: on «Да» the test finishes at once with the
    // saved answers, as a time-up; its record carries the moment the time
    // was over.
    void theDayBefore()
    {
        const QDateTime now = QDateTime::currentDateTime();
        JournalEntry e;
        e.attempt = QUuid::createUuid();
        e.nameTyped = Name;
        e.nameRecorded = Name;
        e.beginUtcMs = now.addDays(-1).toMSecsSinceEpoch();
        e.elapsedMs = 240'000;
        e.writtenUtcMs = e.beginUtcMs + e.elapsedMs;
        e.minutes = 15;
        e.page = 5;
        e.selections = none();
        e.selections[3] = 1;
        leave(e);

        FakeClock clock;
        clock.wall = now;
        QString offer;
        answerOffer(&offer);
        FrmMain window(&clock);
        window.show();
        QTRY_COMPARE(window.run().state(), RunState::Finished);
        QCOMPARE(offer, QStringLiteral("Прерванный тест: «%1».\nВремя теста уже вышло.\n"
                                       "Завершить тест с сохранёнными ответами?").arg(Name));
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("FraVopros_15"))->isVisible());
        const TestResult result = Scoring::score(e.selections);
        QCOMPARE(results(), ResultsRecord::format(QDateTime::fromMSecsSinceEpoch(e.beginUtcMs + 15 * 60'000), Name,
                                                  ResultsRecord::gradesText(result.grade1, result.grade2)));
        QVERIFY(journals().isEmpty());
    }

    // The pupil's own close box ends the test without a record, as always,
    // and its journal goes with it: the next start offers nothing.
    void closeBoxDropsTheJournal()
    {
        {
            FrmMain window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(window.findChild<QWidget *>(QStringLiteral("FraVopros_0")));
            answerNextDialog([](QWidget *w) {
                auto *dialog = qobject_cast<QInputDialog *>(w);
                QVERIFY(dialog);
                dialog->setTextValue(Name);
                dialog->accept();
            });
            QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("CmdBegin")), Qt::LeftButton);
            QCOMPARE(window.run().state(), RunState::Running);
            choose(&window, 0, 1);
            QCOMPARE(journals().size(), 1);
            QVERIFY(window.close());
            QVERIFY(journals().isEmpty());
        }
        QCOMPARE(results(), QByteArray());
    }

    // The program itself, as a pupil starts it: a record that a crash kept
    // from the results file is appended at the start, before anyone acts.
    void theProgramAppendsAKeptRecord()
    {
        const QByteArray other = "01.02.2026\t10:00:00\tПетров\tоценки: 5, 5\r\n";
        {
            QFile f(ResultsLog::fileName());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(other);
        }
        JournalEntry e;
        e.state = JournalEntry::State::Finished;
        e.attempt = QUuid::createUuid();
        e.nameTyped = e.nameRecorded = Name;
        e.writtenUtcMs = QDateTime::currentMSecsSinceEpoch();
        e.beginUtcMs = e.writtenUtcMs - 300'000;
        e.elapsedMs = 300'000;
        e.page = 15;
        e.record = "31.12.2026\t12:00:00\t" + Name.toUtf8() + "\tоценки: 3, 4\r\n";
        QVERIFY(ResultsFileMark::of(ResultsLog::pathOf(ResultsLog::fileName()), &e.resultsFile));
        leave(e);

        QProcess program;
        program.setWorkingDirectory(m_dir->path());
        program.setProcessEnvironment(environment());
        program.start(QStringLiteral(PROGRAM_PATH), QStringList());
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(journals().isEmpty(), 20000);
        program.kill();
        program.waitForFinished();
        QCOMPARE(results(), other + e.record);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::setUp(app);
    if (argc == 3 && qstrcmp(argv[1], "child") == 0)
        return child(QString::fromLocal8Bit(argv[2]));
    TestCrashRestart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_restart.moc"
