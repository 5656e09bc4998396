#include "FakeWindow.h"
#include "QuestionBank.h"
#include "ResultsLog.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstTestRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeWindow *m_window = nullptr;
    FakeClock m_clock;
    ResultsLog m_log;
    TestRun *m_run = nullptr;

    void begin(const QString &name = QStringLiteral("Иванов Сергей, 7б"))
    {
        m_window->textReply = name;
        m_run->begin();
        m_window->calls.clear();
    }
    QByteArray fileBytes() const
    {
        QFile f(ResultsLog::fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        QDir().rmdir(ResultsLog::fileName());
        QFile::remove(ResultsLog::fileName());
        m_window = new FakeWindow;
        m_run = new TestRun(*m_window, m_clock, m_log);
    }
    void cleanup()
    {
        delete m_run;
        delete m_window;
    }

    void startsOnTheTitlePage()
    {
        QCOMPARE(m_run->state(), RunState::Title);
        QCOMPARE(m_run->currentQuestion(), 0);
        QVERIFY(m_run->studentName().isEmpty());
        QVERIFY(m_window->calls.isEmpty());
    }

    void registrationDialog()
    {
        m_window->textReply.clear();
        m_run->begin();
        const QString expected = QStringLiteral("askText Регистрация|Введите свою фамилию и класс,")
                + QChar(13) + QStringLiteral("например: Иванов Сергей, 7б");
        QCOMPARE(m_window->calls, QStringList{expected});
    }

    void emptyAnswerLeavesTheTitlePage()
    {
        m_window->textReply.clear(); // nothing typed, or Cancel
        m_run->begin();
        QCOMPARE(m_run->state(), RunState::Title);
        QCOMPARE(m_window->calls.size(), 1); // the dialog only
        QCOMPARE(m_window->timerInterval, 0);
        m_window->textReply = QStringLiteral("Сидорова, 9в"); // the pupil may try again
        m_run->begin();
        QCOMPARE(m_run->state(), RunState::Running);
    }

    void blanksAreAName()
    {
        m_window->textReply = QStringLiteral("   ");
        m_run->begin();
        QCOMPARE(m_run->state(), RunState::Running);
        QCOMPARE(m_run->studentName(), QStringLiteral("   "));
    }

    void beginShowsQuestionOne()
    {
        m_window->textReply = QStringLiteral("Иванов Сергей, 7б");
        m_run->begin();
        QCOMPARE(m_window->calls.mid(1),
                 (QStringList{QStringLiteral("title 0"), QStringLiteral("page 0 1"),
                              QStringLiteral("nav 1"), QStringLiteral("time 1"),
                              QStringLiteral("timer 1000")}));
        QCOMPARE(m_run->state(), RunState::Running);
        QCOMPARE(m_run->studentName(), QStringLiteral("Иванов Сергей, 7б"));
        m_window->calls.clear();
        m_run->begin(); // only on the title page
        QVERIFY(m_window->calls.isEmpty());
    }

    void nextAndBack()
    {
        begin();
        m_run->back(); // disabled on question 1
        QVERIFY(m_window->calls.isEmpty());
        m_run->next();
        QCOMPARE(m_window->calls, (QStringList{QStringLiteral("back 1"), QStringLiteral("page 0 0"),
                                               QStringLiteral("page 1 1")}));
        m_run->next();
        QCOMPARE(m_run->currentQuestion(), 2);
        m_window->calls.clear();
        m_run->back();
        QCOMPARE(m_window->calls, (QStringList{QStringLiteral("page 2 0"), QStringLiteral("page 1 1")}));
        m_window->calls.clear();
        m_run->back();
        QCOMPARE(m_window->calls, (QStringList{QStringLiteral("page 1 0"), QStringLiteral("page 0 1"),
                                               QStringLiteral("back 0")}));
        QCOMPARE(m_run->currentQuestion(), 0);
    }

    void nextOnQuestion15Finishes()
    {
        begin();
        for (int i = 0; i < 14; ++i)
            m_run->next();
        QCOMPARE(m_run->state(), RunState::Running);
        m_window->calls.clear();
        m_run->next();
        // No question first; the finish sequence in its order.
        QCOMPARE(m_window->calls, (QStringList{QStringLiteral("back 1"), QStringLiteral("page 14 0"),
                                               QStringLiteral("page 15 1"), QStringLiteral("timer 0"),
                                               QStringLiteral("time 0"), QStringLiteral("results"),
                                               QStringLiteral("nav 0")}));
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_run->currentQuestion(), 15);
    }

    void endTestAsksFirst()
    {
        begin();
        m_run->next();
        m_run->next();
        m_window->calls.clear();
        m_window->yesReply = false;
        m_run->endTest();
        QCOMPARE(m_window->calls,
                 QStringList{QStringLiteral("askYesNo Тест|Вы уверены, что хотите завершить тест?")});
        QCOMPARE(m_run->state(), RunState::Running);
        QCOMPARE(m_run->currentQuestion(), 2);

        m_window->calls.clear();
        m_window->yesReply = true;
        m_run->endTest();
        QCOMPARE(m_window->calls.mid(1), (QStringList{QStringLiteral("page 2 0"),
                                                      QStringLiteral("page 15 1"),
                                                      QStringLiteral("timer 0"),
                                                      QStringLiteral("time 0"),
                                                      QStringLiteral("results"), QStringLiteral("nav 0")}));
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_run->currentQuestion(), 15);
    }

    void finishedAllowsOnlyLeave()
    {
        begin();
        m_window->yesReply = true;
        m_run->endTest();
        m_window->calls.clear();
        m_run->next();
        m_run->back();
        m_run->endTest();
        m_run->begin();
        m_run->tick();
        QVERIFY(m_window->calls.isEmpty());
        m_run->leave();
        QCOMPARE(m_window->calls, QStringList{QStringLiteral("close")});
        QCOMPARE(fileBytes().count('\n'), 1);
    }

    void leave_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("closes");
        QTest::newRow("title page") << false << true;
        QTest::newRow("during the test") << true << false; // the button is not reachable there
    }
    void leave()
    {
        QFETCH(bool, started);
        QFETCH(bool, closes);
        if (started)
            begin();
        m_window->calls.clear();
        m_run->leave();
        QCOMPARE(m_window->calls.contains(QStringLiteral("close")), closes);
    }

    void resultOfTheAnswers()
    {
        begin(QStringLiteral("Иванов Сергей, 7б"));
        for (int page = 0; page < 15; ++page)
            m_window->selections[page] = QuestionBank::correctOption(page);
        m_window->selections[0] = -1;                                    // unanswered
        m_window->selections[8] = (QuestionBank::correctOption(8) + 1) % 4; // wrong
        m_clock.at = QDateTime(QDate(2026, 5, 20), QTime(11, 22, 33));
        for (int i = 0; i < 15; ++i)
            m_run->next();
        QCOMPARE(m_window->results.name, QStringLiteral("Иванов Сергей, 7б, Ваш результат:"));
        QCOMPARE(m_window->results.ball1, QStringLiteral("6 из 7"));
        QCOMPARE(m_window->results.ball2, QStringLiteral("7 из 8"));
        QCOMPARE(m_window->results.ocenka1, QStringLiteral("4"));
        QCOMPARE(m_window->results.ocenka2, QStringLiteral("4"));
        QCOMPARE(m_window->results.comment, QStringLiteral("Хорошо! Но можно и лучше!"));

        const QByteArray expected =
                ResultsLog::record(m_clock.at, QStringLiteral("Иванов Сергей, 7б"), QStringLiteral("оценки: 4, 4"));
        QCOMPARE(fileBytes(), expected);
        QVERIFY(m_window->warnings.isEmpty());
    }

    // A record that cannot be written is reported; the result page stays.
    void recordThatCannotBeWritten()
    {
        QVERIFY(QDir().mkdir(ResultsLog::fileName()));
        begin();
        m_window->yesReply = true;
        m_run->endTest();
        QCOMPARE(m_run->state(), RunState::Finished);
        QCOMPARE(m_window->warnings.size(), 1);
        QVERIFY(m_window->warnings.first().contains(QStringLiteral("res.dt")));
        QVERIFY(m_window->calls.contains(QStringLiteral("results")));
        QCOMPARE(m_window->calls.last(), QStringLiteral("warning"));
        QVERIFY(!m_window->calls.contains(QStringLiteral("page 15 0")));
    }
};

QTEST_GUILESS_MAIN(TstTestRun)
#include "tst_testrun.moc"
