/*
 * Counts a test's right answers by topic, grades each topic on its own scale, takes the mean of
 * both grades for the comment, and formats the outcome for the result page.
 */
#include "Scoring.h"

#include "ScoringTexts.h"

namespace Scoring {

int grade1(int points1)
{
    if (points1 <= 2)
        return 2;
    if (points1 <= 4)
        return 3;
    if (points1 <= 6)
        return 4;
    return 5;
}

// Stricter than topic 1, which has one point less: 5 points are a 3 here but a 4 there.
int grade2(int points2)
{
    if (points2 <= 2)
        return 2;
    if (points2 <= 5)
        return 3;
    if (points2 <= 7)
        return 4;
    return 5;
}

quint8 finalGrade(int grade1, int grade2)
{
    // Integer division rounds down: grades 4 and 5 give 4.
    return quint8((grade1 + grade2) / 2);
}

QString comment(quint8 finalGrade)
{
    switch (finalGrade) {
    case 2: return ScoringTexts::Comment2;
    case 3: return ScoringTexts::Comment3;
    case 4: return ScoringTexts::Comment4;
    default: return ScoringTexts::Comment5;
    }
}

TestResult score(const Selections &selections)
{
    TestResult result;
    for (int page = 0; page < QuestionBank::Count; ++page) {
        // -1, no option selected, counts as a wrong answer.
        if (selections[page] != QuestionBank::correctOption(page))
            continue;
        if (QuestionBank::question(page).topic == Topic::Algorithm)
            ++result.points1;
        else
            ++result.points2;
    }
    result.grade1 = grade1(result.points1);
    result.grade2 = grade2(result.points2);
    result.finalGrade = finalGrade(result.grade1, result.grade2);
    result.comment = comment(result.finalGrade);
    return result;
}

ResultTexts resultTexts(const QString &studentName, const TestResult &result)
{
    // Filled by position: the order must stay that of ResultTexts' fields.
    return {
        ScoringTexts::NameCaption.arg(studentName),
        ScoringTexts::Points1Caption.arg(QString::number(result.points1)),
        ScoringTexts::Points2Caption.arg(QString::number(result.points2)),
        QString::number(result.grade1),
        QString::number(result.grade2),
        result.comment,
    };
}

} // namespace Scoring
