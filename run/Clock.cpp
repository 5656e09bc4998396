/*
 * Reads the wall time from Qt and the elapsed time from the kernel's boot-time clock.
 */
#include "Clock.h"

#include <ctime>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::elapsedMs() const
{
    timespec t {};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
