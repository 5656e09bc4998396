#pragma once

#include <QDateTime>
#include <QtGlobal>

// The two clocks of a test run; tests replace them.
class Clock {
public:
    virtual ~Clock() = default;
    // The wall clock: the date and time written into the record.
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that only moves forward and goes on while the
    // computer sleeps: the test's ten minutes are measured on it, so neither
    // a corrected system clock nor a suspend changes how long a test lasts.
    virtual qint64 elapsedMs() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 elapsedMs() const override; // CLOCK_BOOTTIME
};
