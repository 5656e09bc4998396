// The server scores what it is given with the program's own key and scales:
// its grades equal Scoring's on every kind of answer set.

#include "PupilSubmit.h"
#include "Scoring.h"
#include "TestServer.h"

#include <QRandomGenerator>
#include <QtTest>

// Submits sets of selections to the server and compares the points and grades it returns with
// those that Scoring computes locally. It first checks that the stored answer key matches
// QuestionBank, so a wrong key is found before the grades are compared. The tests then build
// selections by hand or at random and pass each to compareWithScoring(), which sends it under a
// new id. Selections count pages and options from 0 and mark no answer as -1, while the database
// counts both from 1.
class TestServerScoring : public QObject {
    Q_OBJECT

private:
    PupilSubmit m_submit;

    void compareWithScoring(const Scoring::Selections &selections, const char *label)
    {
        ServerAttempt::Attempt a;
        // A fresh id each time, because a known one would come back as Repeated or Conflict and
        // not as Stored.
        a.id = QUuid::createUuid();
        a.name = QString::fromLatin1(label);
        a.className = QStringLiteral("7Б");
        a.computer = QStringLiteral("scoring");
        a.startedAt = QDateTime::currentDateTime().addSecs(-300);
        a.finishedAt = QDateTime::currentDateTime();
        a.answers = ServerAttempt::answersFromSelections(selections);
        ServerAttempt::Reply reply;
        const ServerError e = m_submit.submit(a, reply);
        // The checks return only from this helper, not from the test that called it. A caller that
        // wants to stop at the first difference has to ask QTest::currentTestFailed().
        QVERIFY2(!e, qPrintable(e.text));
        const TestResult expected = Scoring::score(selections);
        QCOMPARE(reply.outcome, ServerAttempt::Reply::Outcome::Stored);
        QCOMPARE(reply.points1, expected.points1);
        QCOMPARE(reply.grade1, expected.grade1);
        QCOMPARE(reply.points2, expected.points2);
        QCOMPARE(reply.grade2, expected.grade2);
        QCOMPARE(reply.finalGrade, int(expected.finalGrade));
    }

    static Scoring::Selections allCorrect()
    {
        Scoring::Selections s{};
        for (int page = 0; page < QuestionBank::Count; ++page)
            s[page] = QuestionBank::correctOption(page);
        return s;
    }

private Q_SLOTS:
    // The key as stored is the question bank's, in the schema's numbering.
    void keyIsTheQuestionBanks()
    {
        for (int page = 0; page < QuestionBank::Count; ++page) {
            // Page 0 is question 1, and option 0 is stored as 1, hence both +1. The topic below is
            // compared without a shift, so the enum's values must equal the stored numbers.
            QCOMPARE(TestServer::value(QStringLiteral("SELECT correct_option FROM infotest.answer_key WHERE question = ?"),
                                       {page + 1}).toInt(),
                     QuestionBank::correctOption(page) + 1);
            QCOMPARE(TestServer::value(QStringLiteral("SELECT topic FROM infotest.answer_key WHERE question = ?"),
                                       {page + 1}).toInt(),
                     int(QuestionBank::question(page).topic));
        }
    }

    void namedSets()
    {
        Scoring::Selections none;
        none.fill(-1);
        compareWithScoring(none, "none answered");
        compareWithScoring(allCorrect(), "all right");
        Scoring::Selections wrong = allCorrect();
        for (int &s : wrong)
            s = (s + 1) % 4;
        compareWithScoring(wrong, "all wrong");
        // Tries each question alone, so a question counted under the wrong topic shows up even if
        // the totals of larger sets happen to agree.
        for (int only = 0; only < QuestionBank::Count; ++only) {
            Scoring::Selections one = wrong;
            one[only] = QuestionBank::correctOption(only);
            compareWithScoring(one, "only one right");
        }
    }

    void randomSets()
    {
        // A fixed seed gives the same sets in each run, so the set number printed on failure can
        // be found again.
        QRandomGenerator random(20261231);
        for (int i = 0; i < 3000; ++i) {
            Scoring::Selections s;
            // bounded(5) gives 0 to 4, so v is -1 to 3: no answer or one of the four options,
            // equally likely.
            for (int &v : s)
                v = int(random.bounded(5)) - 1;
            compareWithScoring(s, "random");
            // Stops at the first set that differs and prints it; otherwise one mistake could be
            // reported up to 3000 times.
            if (QTest::currentTestFailed()) {
                qWarning() << "set" << i << QList<int>(s.begin(), s.end());
                return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestServerScoring)
#include "tst_server_scoring.moc"
