#include "Clock.h"

int Clock::secondsOfDay() const
{
    return now().time().msecsSinceStartOfDay() / 1000;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}
