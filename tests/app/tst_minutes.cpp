// Extra time set by the teacher (--minutes N): the title page says it, the
// countdown starts from it and ends the test after it; a bad value is refused
// by the program before any test.
#include "DialogAnswer.h"
#include "FakeClock.h"
#include "FrmMain.h"
#include "NamedChild.h"
#include "ResultsLog.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestMinutes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Moves the process into a temporary folder before any window exists and points XDG_STATE_HOME
    // below it, so results and state written by the rows stay out of the user's own folders.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    }

    void titleAndCountdown_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("time"); // in the title's sentence
        // The Russian noun changes with the number: 21 takes "минуту", 22 takes "минуты", and 10,
        // 15 and 90 take "минут", so the rows cover the three forms.
        QTest::newRow("10, as always") << 10 << QStringLiteral("10 минут");
        QTest::newRow("15") << 15 << QStringLiteral("15 минут");
        QTest::newRow("21") << 21 << QStringLiteral("21 минуту");
        QTest::newRow("22") << 22 << QStringLiteral("22 минуты");
        QTest::newRow("90") << 90 << QStringLiteral("90 минут");
    }
    void titleAndCountdown()
    {
        QFETCH(int, minutes);
        QFETCH(QString, time);
        // The rows share one folder, and the last check counts exactly one record, so a record
        // left by the row before has to go first.
        QFile::remove(ResultsLog::fileName());
        FakeClock clock;
        FrmMain window(&clock);
        // The row with 10 skips setMinutes(), which makes it a check of the window's own default.
        if (minutes != 10)
            window.setMinutes(minutes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *rules = namedChild<QLabel>(&window, "Label3");
        QCOMPARE(rules->text(), QStringLiteral("Вы должны ответить на 15 вопросов за %1. Вам дается только одна "
                                               "попытка. Результаты фиксируются в памяти компьютера. Будьте "
                                               "внимательны!").arg(time));
        // Wrapped in its box, the sentence is not cut off.
        const QRect needed = QFontMetrics(rules->font()).boundingRect(
                QRect(0, 0, rules->contentsRect().width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, rules->text());
        QVERIFY2(needed.height() <= rules->contentsRect().height(), qPrintable(QString::number(needed.height())));

        // The answer is arranged before the click that opens the dialog; as soon as that click
        // returns, the run must already be going.
        answerNextDialog([](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            dialog->setTextValue(QStringLiteral("Иванов Сергей, 7б"));
            dialog->accept();
        });
        QTest::mouseClick(namedChild<QPushButton>(&window, "CmdBegin"), Qt::LeftButton);
        QCOMPARE(window.run().state(), RunState::Running);
        auto *label = namedChild<QLabel>(&window, "LblTime");
        // Minutes are rounded up. With 15 minutes, 1 second gone leaves 899 seconds, still shown
        // as 15. Another 15 * 60 - 2 = 898 seconds leave a single second, shown as 1 with the test
        // still running, and the next second ends it. Timer1_Timer() is called by hand after each
        // step so that the window reads the moved clock.
        clock.advance(1);
        window.Timer1_Timer();
        QCOMPARE(label->text(), QStringLiteral("Осталось: %1 мин").arg(minutes));
        clock.advance(minutes * 60 - 2);
        window.Timer1_Timer();
        QCOMPARE(label->text(), QStringLiteral("Осталось: 1 мин"));
        QCOMPARE(window.run().state(), RunState::Running);
        clock.advance(1);
        window.Timer1_Timer();
        // Waited for, not compared at once: the run can stand in RunState::Recording while the
        // record is being written.
        QTRY_COMPARE(window.run().state(), RunState::Finished);
        QFile results(ResultsLog::fileName());
        QVERIFY(results.open(QIODevice::ReadOnly));
        QCOMPARE(results.readAll().count('\n'), 1);
    }

    // The program refuses a bad value at once: said on stderr (and in a
    // message box, which stays open until it is closed), nothing written.
    void badValueRefused_data()
    {
        QTest::addColumn<QString>("value");
        // One number below the range, one word that is no number, and 91, the first value above
        // the upper limit of 90.
        QTest::newRow("5") << QStringLiteral("5");
        QTest::newRow("abc") << QStringLiteral("abc");
        QTest::newRow("91") << QStringLiteral("91");
    }
    // Starts the program as a process of its own, with a working folder and state folder that
    // nothing else uses, so whatever turns up in them was written by this run.
    void badValueRefused()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        QProcess program;
        program.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PROGRAM_PATH), {QStringLiteral("--minutes"), value});
        QVERIFY(program.waitForStarted());
        const QString said = QStringLiteral("Неверное время теста «%1»: укажите в параметре --minutes целое число "
                                            "минут от 10 до 90.").arg(value);
        QByteArray stderrText;
        // Each read takes away what has arrived so far, and the message may come in pieces, so
        // every poll appends to the text before searching it.
        QTRY_VERIFY_WITH_TIMEOUT((stderrText += program.readAllStandardError()).contains(said.toUtf8()), 10000);
        // The box waits for the pupil or the teacher; no test began.
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(!QFile::exists(dir.filePath(ResultsLog::fileName())));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("state"))));
        // The open box would keep the process alive. It is ended and waited for here, before the
        // temporary folder is removed.
        program.kill();
        program.waitForFinished();
    }
};

QTEST_MAIN(TestMinutes)
#include "tst_minutes.moc"
