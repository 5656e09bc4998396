/*
 * Decides at which minutes the remaining time is spoken, and builds the spoken sentence.
 */
#include "TimeAnnouncements.h"

#include "Countdown.h"
#include "RunTexts.h"

namespace TimeAnnouncements {

bool isAnnounced(int minutesLeft)
{
    return minutesLeft == 5 || minutesLeft == 2 || minutesLeft == 1;
}

QString text(int minutesLeft)
{
    // The verb agrees with the number: «Осталась» for 1, «Осталось» for 5.
    const QString &verb = Countdown::pluralForm(minutesLeft) == 0 ? RunTexts::TimeLeftSpokenOne
                                                                   : RunTexts::TimeLeftSpoken;
    return verb + Countdown::minutesText(minutesLeft, Countdown::Case::Nominative);
}

} // namespace TimeAnnouncements
