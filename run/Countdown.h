#pragma once

#include <QString>
#include <QtGlobal>

// The ten-minute countdown's arithmetic, on the test run's forward-only clock.
namespace Countdown {

inline constexpr int TickMilliseconds = 1000;
// The minutes a test is allowed.
inline constexpr int Minutes = 10;
// 10 minutes 59 seconds: the label reads 10 for the first 59 seconds and the
// test ends after 600 seconds, when the minutes left first read 0.
inline constexpr int Span = Minutes * 60 + 59;

// The whole seconds left of the Span, `elapsedMs` after the start: Span
// minus the whole seconds that have passed.
int remaining(qint64 elapsedMs);

// The minutes shown for a remaining time: 0 below one minute (the time is
// up), and never more than the Span gives.
quint8 minutesLeft(int remainingSeconds);

QString caption(quint8 minutes); // "Осталось: N мин"

} // namespace Countdown
