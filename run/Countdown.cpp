/*
 * Turns elapsed milliseconds into the seconds and minutes left, and numbers into Russian plural
 * forms.
 */
#include "Countdown.h"

#include "RunTexts.h"

#include <algorithm>

namespace Countdown {

int remaining(qint64 elapsedMs, int minutes)
{
    // Clamped before the cast, so the result stays within 0 and the span: for 10 minutes, 61 500
    // ms gives 659 - 61 = 598.
    return span(minutes) - int(std::clamp<qint64>(elapsedMs, 0, qint64(span(minutes)) * 1000) / 1000);
}

int minutesLeft(int remainingSeconds, int minutes)
{
    if (remainingSeconds < 60)
        return 0;
    return std::min(remainingSeconds, span(minutes)) / 60;
}

QString caption(int minutes)
{
    return RunTexts::TimeCaption.arg(QString::number(minutes));
}

int pluralForm(int number)
{
    const int lastTwo = number % 100;
    const int last = number % 10;
    // The teens go first: 11 takes form 2, though 21 takes form 0.
    return lastTwo >= 11 && lastTwo <= 14 ? 2 : last == 1 ? 0 : last >= 2 && last <= 4 ? 1 : 2;
}

QString minutesText(int minutes, Case grammaticalCase)
{
    const int form = pluralForm(minutes);
    const QString *forms = grammaticalCase == Case::Nominative ? RunTexts::MinutesNominative
                                                               : RunTexts::MinutesAccusative;
    return forms[form].arg(minutes);
}

} // namespace Countdown
