#pragma once

#include "QuestionBank.h"
#include "TestResult.h"

#include <array>

namespace Scoring {

// On-screen index of the selected option per question page, -1 for none.
using Selections = std::array<int, QuestionBank::Count>;

int grade1(int points1); // topic 1, 0..7 points
int grade2(int points2); // topic 2, 0..8 points
quint8 finalGrade(int grade1, int grade2);
QString comment(quint8 finalGrade);

TestResult score(const Selections &selections);

ResultTexts resultTexts(const QString &studentName, const TestResult &result);

} // namespace Scoring
