/*
 * Turns the option chosen on each question page into points, grades and the wording of the result
 * page. score() drives the rest: it counts correct answers per topic, grades each topic on its own
 * scale, then derives the final grade and its remark. The text functions only format a finished
 * TestResult. Nothing here keeps state.
 */
#include "Scoring.h"

#include "QuestionBank.h"

namespace Scoring {

int grade1(int points)
{
    if (points <= 2)
        return 2;
    if (points <= 4)
        return 3;
    if (points <= 6)
        return 4;
    return 5;
}

// One more point is allowed per step than in grade1 from grade 3 up: 5 points give 3 here but 4
// there.
int grade2(int points)
{
    if (points <= 2)
        return 2;
    if (points <= 5)
        return 3;
    if (points <= 7)
        return 4;
    return 5;
}

quint8 finalGrade(int g1, int g2)
{
    // Integer division drops the half: 4 and 5 give 4, so a final 5 needs both grades to be 5.
    return quint8((g1 + g2) / 2);
}

QString comment(quint8 finalGrade)
{
    switch (finalGrade) {
    case 2: return QStringLiteral("Очень плохо! Двоечник!");
    case 3: return QStringLiteral("Слабовато! Вам надо чаще заглядывать в тетрадь по информатике!");
    case 4: return QStringLiteral("Хорошо! Но можно и лучше!");
    default: return QStringLiteral("Молодчина! Поиграть в Counter Strike Вы вполне заслужили!");
    }
}

TestResult score(const Selections &selections)
{
    TestResult r;
    for (int page = 0; page < QuestionBank::Count; ++page) {
        if (selections[page] != QuestionBank::correctOption(page))
            continue;
        if (QuestionBank::question(page).topic == Topic::Algorithm)
            ++r.points1;
        else
            ++r.points2;
    }
    r.grade1 = grade1(r.points1);
    r.grade2 = grade2(r.points2);
    r.final = finalGrade(r.grade1, r.grade2);
    r.comment = comment(r.final);
    return r;
}

ResultTexts resultTexts(const QString &studentName, const TestResult &r)
{
    // Positional initialisers: the order must follow the fields of ResultTexts.
    return {
        studentName + QStringLiteral(", Ваш результат:"),
        QString::number(r.points1) + QStringLiteral(" из 7"),
        QString::number(r.points2) + QStringLiteral(" из 8"),
        QString::number(r.grade1),
        QString::number(r.grade2),
        r.comment,
    };
}

QString gradesText(const TestResult &r)
{
    return QStringLiteral("оценки: %1, %2").arg(r.grade1).arg(r.grade2);
}

} // namespace Scoring
