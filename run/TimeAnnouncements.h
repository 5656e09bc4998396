#pragma once

#include <QString>
#include <QtGlobal>

// What a screen reader says of the time left, and when it says it unasked.
// A sighted pupil glances at the time label; a pupil who listens hears the
// time at these points, and on the time key at any moment.
namespace TimeAnnouncements {

// True for the minutes left at which the time is announced unasked: 5, 2 and 1.
bool isAnnounced(int minutesLeft);

// The spoken sentence, with the Russian plural: «Осталось 5 минут»,
// «Осталось 2 минуты», «Осталась 1 минута».
QString text(int minutesLeft);

} // namespace TimeAnnouncements
