#pragma once

#include <QString>
#include <QtGlobal>

// The ten-minute countdown's arithmetic, in whole seconds of the day.
namespace Countdown {

inline constexpr int TickMilliseconds = 1000;
// 10 minutes 59 seconds: the label reads 10 for the first 59 seconds and the
// test ends after 600 seconds, when the minutes left first read 0.
inline constexpr int Span = 659;
inline constexpr int Day = 24 * 60 * 60;

constexpr int deadline(int startSecondsOfDay) { return startSecondsOfDay + Span; }

// Deadline minus now, modulo a day, read as a signed value in (-12 h, +12 h]:
// a clock that moved past the deadline gives a negative value.
int remaining(int deadline, int nowSecondsOfDay);

// The minutes shown for a remaining time: 0 below one minute (the time is up,
// also when negative), at most 10 when the clock moved back.
quint8 minutesLeft(int remainingSeconds);

QString caption(quint8 minutes); // "Осталось: N мин"

} // namespace Countdown
