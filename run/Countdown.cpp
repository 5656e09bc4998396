#include "Countdown.h"

#include "RunTexts.h"

#include <algorithm>

namespace Countdown {

int remaining(qint64 elapsedMs)
{
    return Span - int(std::clamp<qint64>(elapsedMs, 0, qint64(Span) * 1000) / 1000);
}

quint8 minutesLeft(int remainingSeconds)
{
    if (remainingSeconds < 60)
        return 0;
    return quint8(std::min(remainingSeconds, Span) / 60);
}

QString caption(quint8 minutes)
{
    return RunTexts::TimeCaption.arg(QString::number(minutes));
}

} // namespace Countdown
