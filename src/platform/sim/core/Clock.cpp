#include "core/platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/sim/core/SimClock.h"

namespace quorvane {

namespace {

constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
constexpr std::int64_t TicksPerMillisecond = 10'000;
constexpr std::int64_t TicksPerSecond = 10'000'000;

std::int64_t RealUtcTicks() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return UnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
}

// Rounds toward negative infinity, where plain division rounds toward zero. One tick before 1970,
// -1 / 10,000,000, gives second -1, not 0.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor != 0 && (value < 0) != (divisor < 0) ? 1 : 0);
}

struct LocalReading {
    std::tm fields{};
    bool valid = false;
};

LocalReading LocalAt(std::time_t instant) {
    LocalReading reading;
    reading.valid = ::localtime_r(&instant, &reading.fields) != nullptr;
    return reading;
}

// Offset in seconds of local time at a UTC instant; 0 when the system cannot tell.
long OffsetAt(std::time_t instant) {
    const LocalReading reading = LocalAt(instant);
    return reading.valid ? reading.fields.tm_gmtoff : 0;
}

}  // namespace

std::int64_t Clock::UtcNowTicks() { return SimClock::VirtualUtcTicks().value_or(RealUtcTicks()); }

LocalDateTime Clock::LocalNow() {
    const std::int64_t utcTicks = UtcNowTicks();
    const std::int64_t unixTicks = utcTicks - UnixEpochTicks;
    const auto seconds = static_cast<std::time_t>(FloorDiv(unixTicks, TicksPerSecond));
    const LocalReading reading = LocalAt(seconds);
    LocalDateTime now;
    if (!reading.valid) return now;
    now.Year = reading.fields.tm_year + 1900;
    now.Month = reading.fields.tm_mon + 1;
    now.Day = reading.fields.tm_mday;
    now.Hour = reading.fields.tm_hour;
    now.Minute = reading.fields.tm_min;
    now.Second = reading.fields.tm_sec;
    now.Millisecond = static_cast<int>((unixTicks - std::int64_t{seconds} * TicksPerSecond) / TicksPerMillisecond);
    return now;
}

// A local time that fits both offsets around a change (it occurs twice) or neither (it
// is skipped) takes the standard-time one, that of the side outside daylight time. The
// offsets a day before and a day after bracket at most one change.
std::int32_t Clock::LocalOffsetMinutesAt(std::int64_t localClockTicks) {
    const std::int64_t localSeconds = FloorDiv(localClockTicks - UnixEpochTicks, TicksPerSecond);
    const LocalReading dayBefore = LocalAt(static_cast<std::time_t>(localSeconds - 86400));
    const LocalReading dayAfter = LocalAt(static_cast<std::time_t>(localSeconds + 86400));
    if (!dayBefore.valid || !dayAfter.valid) return 0;
    const long before = dayBefore.fields.tm_gmtoff, after = dayAfter.fields.tm_gmtoff;
    // An offset fits when the instant it leads to really has that offset. If the offset goes from
    // 3600 to 7200 at 01:00 UTC, local 02:30 is skipped: 3600 leads to 01:30 UTC, where 7200
    // holds, and 7200 leads to 00:30 UTC, where 3600 holds. Neither fits.
    const auto fits = [&](long offset) { return OffsetAt(static_cast<std::time_t>(localSeconds - offset)) == offset; };
    const bool beforeFits = fits(before), afterFits = fits(after);
    long offset;
    if (beforeFits != afterFits) {
        offset = beforeFits ? before : after;
    } else {
        // Both or neither fit. If the day before has summer time, the offset after the change is
        // the standard one; otherwise the one before is.
        offset = dayBefore.fields.tm_isdst > 0 ? after : before;
    }
    return static_cast<std::int32_t>(offset / 60);
}

std::int64_t Clock::MonotonicMilliseconds() {
    // Tests that a value is present, so a virtual time of 0 counts too. Real readings have an
    // arbitrary start, and just their differences mean something.
    if (const auto virtualNow = SimClock::VirtualMonotonicMilliseconds()) return *virtualNow;
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

void Clock::SleepMilliseconds(std::int64_t milliseconds) {
    if (SimClock::SleepVirtually(milliseconds)) return;
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace quorvane
