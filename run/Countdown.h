#pragma once

#include <QString>
#include <QtGlobal>

// The countdown's arithmetic, on the test run's forward-only clock. A test is
// allowed `minutes` minutes (10 unless the teacher gives more with --minutes).
namespace Countdown {

inline constexpr int TickMilliseconds = 1000;
// The minutes a test is allowed by default, and the range a teacher may set.
inline constexpr int Minutes = 10;
inline constexpr int MinMinutes = 10;
inline constexpr int MaxMinutes = 90;

// The minutes and 59 seconds: the label reads `minutes` for the first 59
// seconds and the test ends after minutes × 60 s, when the minutes left first
// read 0.
constexpr int span(int minutes) { return minutes * 60 + 59; }

// The whole seconds left of the span, `elapsedMs` after the start: the span
// minus the whole seconds that have passed.
int remaining(qint64 elapsedMs, int minutes = Minutes);

// The whole minutes shown for a remaining time: 0 below one minute (the time
// is up), and never more than the span gives. No hours are dropped.
int minutesLeft(int remainingSeconds, int minutes = Minutes);

QString caption(int minutes); // "Осталось: N мин"

// "N минута", "N минуты", "N минут": as the subject of a sentence
// ("осталось 21 минута"), or its object ("за 21 минуту").
enum class Case { Nominative, Accusative };
QString minutesText(int minutes, Case grammaticalCase);
// Which of the three Russian forms a number takes: 0 as 1 and 21
// ("минута"), 1 as 2 to 4 ("минуты"), 2 as 0, 5 to 20 and 11 to 14 ("минут").
int pluralForm(int number);

} // namespace Countdown
