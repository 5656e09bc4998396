#pragma once

#include "Clock.h"

// Both clocks set by hand. Time passing moves them together; a change of the
// system clock (a correction, a teacher setting it) moves the wall clock alone.
class FakeClock : public Clock {
public:
    QDateTime wall = QDateTime(QDate(2026, 12, 31), QTime(10, 0, 0));
    qint64 elapsed = 3'600'000; // an hour since the computer started

    QDateTime now() const override { return wall; }
    qint64 elapsedMs() const override { return elapsed; }

    // Time passes.
    void advance(int seconds) { advanceMs(qint64(seconds) * 1000); }
    void advanceMs(qint64 ms)
    {
        wall = wall.addMSecs(ms);
        elapsed += ms;
    }
    // Time passes until the wall clock next reads h:m:s (across midnight if need be).
    void set(int h, int m, int s)
    {
        const int day = 24 * 60 * 60;
        const int delta = (QTime(h, m, s).msecsSinceStartOfDay() / 1000
                           - wall.time().msecsSinceStartOfDay() / 1000 + day) % day;
        advance(delta);
    }
    // The system clock is set to another time; no time passes.
    void shiftWall(int seconds) { wall = wall.addSecs(seconds); }
};
