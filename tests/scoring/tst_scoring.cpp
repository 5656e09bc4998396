/*
 * Checks the scoring with no window: the points-to-grade scales, the final grade, the remark that
 * goes with it, and the texts made from a result. The _data slots hold input and expected values
 * as rows, and Qt Test runs the slot of the same name once per row. Whole results start in
 * answered(), which builds a set of choices from the question bank's own key, so the expected
 * points follow from its two arguments. The separate checks of scales, rounding and remarks show
 * which step is at fault when a whole result differs.
 */
#include "QuestionBank.h"
#include "Scoring.h"

#include <QTest>

namespace {

// Selections with the first `right1` questions of topic 1 and the first
// `right2` of topic 2 answered correctly, the others answered wrongly.
Scoring::Selections answered(int right1, int right2)
{
    Scoring::Selections s;
    for (int page = 0; page < QuestionBank::Count; ++page) {
        // The topic decides which count applies. answered(5, 6) makes pages 0 to 4 and pages 7 to
        // 12 right; page 7 is tested as 7 - 7 = 0 < 6, page 13 as 6 < 6, which fails.
        const bool topic1 = QuestionBank::question(page).topic == Topic::Algorithm;
        const bool right = topic1 ? page < right1 : page - 7 < right2; // topic 2 starts on page 7
        const int correct = QuestionBank::correctOption(page);
        // The next option, wrapping from 3 to 0, differs from the correct one and is still a real
        // option, so the answer counts as given but wrong.
        s[page] = right ? correct : (correct + 1) % 4;
    }
    return s;
}

} // namespace

class TestScoring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gradeScales_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("grade1");
        QTest::addColumn<int>("grade2");
        // Topic 1 has 7 questions, topic 2 has 8; grade 3 covers 3..4 and 3..5.
        const int g1[] = {2, 2, 2, 3, 3, 4, 4, 5, -1};
        const int g2[] = {2, 2, 2, 3, 3, 3, 4, 4, 5};
        for (int p = 0; p <= 8; ++p)
            QTest::addRow("%d points", p) << p << g1[p] << g2[p];
    }
    void gradeScales()
    {
        QFETCH(int, points);
        QFETCH(int, grade1);
        QFETCH(int, grade2);
        if (grade1 > 0)
            QCOMPARE(Scoring::grade1(points), grade1);
        QCOMPARE(Scoring::grade2(points), grade2);
    }

    // Every pair of grades, in both orders: a half rounds down.
    void finalGrade_data()
    {
        QTest::addColumn<int>("g1");
        QTest::addColumn<int>("g2");
        QTest::addColumn<int>("finalGrade");
        // The expected value is the mean in whole numbers: 2 and 5 give 7 / 2 = 3, 4 and 5 give 9
        // / 2 = 4.
        QTest::newRow("2 and 2") << 2 << 2 << 2;
        QTest::newRow("2 and 3") << 2 << 3 << 2;
        QTest::newRow("2 and 4") << 2 << 4 << 3;
        QTest::newRow("2 and 5") << 2 << 5 << 3;
        QTest::newRow("3 and 3") << 3 << 3 << 3;
        QTest::newRow("3 and 4") << 3 << 4 << 3;
        QTest::newRow("3 and 5") << 3 << 5 << 4;
        QTest::newRow("4 and 4") << 4 << 4 << 4;
        QTest::newRow("4 and 5") << 4 << 5 << 4;
        QTest::newRow("5 and 5") << 5 << 5 << 5;
    }
    void finalGrade()
    {
        QFETCH(int, g1);
        QFETCH(int, g2);
        QFETCH(int, finalGrade);
        // The cast brings the result to int, the type of the fetched column.
        QCOMPARE(int(Scoring::finalGrade(g1, g2)), finalGrade);
        QCOMPARE(int(Scoring::finalGrade(g2, g1)), finalGrade);
    }

    void comments_data()
    {
        QTest::addColumn<int>("finalGrade");
        QTest::addColumn<QString>("comment");
        QTest::newRow("2") << 2 << QStringLiteral("Очень плохо! Двоечник!");
        QTest::newRow("3") << 3 << QStringLiteral("Слабовато! Вам надо чаще заглядывать в тетрадь по информатике!");
        QTest::newRow("4") << 4 << QStringLiteral("Хорошо! Но можно и лучше!");
        QTest::newRow("5") << 5 << QStringLiteral("Молодчина! Поиграть в Counter Strike Вы вполне заслужили!");
    }
    void comments()
    {
        QFETCH(int, finalGrade);
        QFETCH(QString, comment);
        QCOMPARE(Scoring::comment(quint8(finalGrade)), comment);
    }

    // Whole results from selections, through the real answer key.
    void score_data()
    {
        QTest::addColumn<int>("right1");
        QTest::addColumn<int>("right2");
        QTest::addColumn<int>("grade1");
        QTest::addColumn<int>("grade2");
        QTest::addColumn<int>("finalGrade");
        QTest::newRow("all correct") << 7 << 8 << 5 << 5 << 5;
        // Equal points give different grades here: 5 points are a 4 in topic 1 but a 3 in topic 2,
        // and 3.5 rounds down to 3.
        QTest::newRow("5 of 7, 5 of 8") << 5 << 5 << 4 << 3 << 3;
        QTest::newRow("4 of 7, 6 of 8") << 4 << 6 << 3 << 4 << 3;
        QTest::newRow("2 of 7, 3 of 8") << 2 << 3 << 2 << 3 << 2;
        QTest::newRow("6 of 7, 8 of 8") << 6 << 8 << 4 << 5 << 4;
        QTest::newRow("0 of 7, 8 of 8") << 0 << 8 << 2 << 5 << 3;
    }
    void score()
    {
        QFETCH(int, right1);
        QFETCH(int, right2);
        QFETCH(int, grade1);
        QFETCH(int, grade2);
        QFETCH(int, finalGrade);
        const TestResult r = Scoring::score(answered(right1, right2));
        QCOMPARE(r.points1, right1);
        QCOMPARE(r.points2, right2);
        QCOMPARE(r.grade1, grade1);
        QCOMPARE(r.grade2, grade2);
        QCOMPARE(int(r.finalGrade), finalGrade);
        // The remark is compared with comment() itself, since comments() already pins the wording
        // for every grade.
        QCOMPARE(r.comment, Scoring::comment(quint8(finalGrade)));
    }

    void noAnswersAtAll()
    {
        Scoring::Selections none;
        // -1 is a page without a choice. It cannot be 0, because 0 is an option a pupil can pick.
        none.fill(-1);
        const TestResult r = Scoring::score(none);
        QCOMPARE(r.points1, 0);
        QCOMPARE(r.points2, 0);
        QCOMPARE(r.grade1, 2);
        QCOMPARE(r.grade2, 2);
        QCOMPARE(r.comment, QStringLiteral("Очень плохо! Двоечник!"));
    }

    void texts()
    {
        // 7 and 6 points give grades 5 and 4, and 9 / 2 = 4 picks the remark for a 4.
        const TestResult r = Scoring::score(answered(7, 6));
        const ResultTexts t = Scoring::resultTexts(QStringLiteral("Иванов Сергей, 7б"), r);
        QCOMPARE(t.name, QStringLiteral("Иванов Сергей, 7б, Ваш результат:"));
        QCOMPARE(t.points1, QStringLiteral("7 из 7"));
        QCOMPARE(t.points2, QStringLiteral("6 из 8"));
        QCOMPARE(t.grade1, QStringLiteral("5"));
        QCOMPARE(t.grade2, QStringLiteral("4"));
        QCOMPARE(t.comment, QStringLiteral("Хорошо! Но можно и лучше!"));
    }
};

// The guiless main makes a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestScoring)
#include "tst_scoring.moc"
