#pragma once

#include "RunTypes.h"

#include <array>

namespace Scoring {

using Selections = std::array<int, 15>; // on-screen index per question page, -1 for none

int grade1(int points1); // topic 1, 0..7 points
int grade2(int points2); // topic 2, 0..8 points
quint8 finalGrade(int grade1, int grade2);
QString comment(quint8 finalGrade);

TestResult score(const Selections &selections);

ResultTexts resultTexts(const QString &studentName, const TestResult &result);
QString gradesText(const TestResult &result); // "оценки: G1, G2"

} // namespace Scoring
