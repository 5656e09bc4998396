#pragma once

#include <QDateTime>

// The time of day as the test run reads it; tests replace it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Whole seconds since midnight.
    int secondsOfDay() const;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};
