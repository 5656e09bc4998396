#include "Countdown.h"

#include <algorithm>

namespace Countdown {

int remaining(int deadline, int nowSecondsOfDay)
{
    int r = (deadline - nowSecondsOfDay) % Day;
    if (r < 0)
        r += Day;
    if (r > Day / 2)
        r -= Day;
    return r;
}

quint8 minutesLeft(int remainingSeconds)
{
    if (remainingSeconds < 60)
        return 0;
    const int r = std::min(remainingSeconds, Span);
    return quint8(r % 3600 / 60);
}

QString caption(quint8 minutes)
{
    return QStringLiteral("Осталось: %1 мин").arg(minutes);
}

} // namespace Countdown
