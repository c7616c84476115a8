#pragma once

#include <cstdint>

namespace quorvane {

struct LocalDateTime {
    int Year = 1, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Time as the program reads it. The substitute can run on a virtual clock that sleeps
// advance, so waits of seconds cost a test nothing (SimClock).
class Clock {
public:
    // 100 ns ticks of UTC from 0001-01-01T00:00:00.
    static std::int64_t UtcNowTicks();
    static LocalDateTime LocalNow();
    // Offset in minutes of the computer's local time at the given local clock time
    // (ticks from 0001-01-01); used to read date-times written without an offset. A clock
    // time that a change of offset skips or repeats takes the zone's standard-time offset.
    static std::int32_t LocalOffsetMinutesAt(std::int64_t localClockTicks);
    // Milliseconds on a clock that changes of the wall clock cannot disturb.
    static std::int64_t MonotonicMilliseconds();
    static void SleepMilliseconds(std::int64_t milliseconds);
};

}  // namespace quorvane
