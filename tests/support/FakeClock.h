#pragma once

#include "Clock.h"

// A clock set by hand: a date and a time of day.
class FakeClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2026, 12, 31), QTime(10, 0, 0));
    QDateTime now() const override { return at; }
    void set(int h, int m, int s) { at.setTime(QTime(h, m, s)); }
    void advance(int seconds) { at = at.addSecs(seconds); }
};
