#pragma once

#include <compare>
#include <cstdint>

namespace quorvane {

// A point in time as 100 ns ticks from 0001-01-01T00:00:00 of the clock time in its own
// offset, with that offset from UTC in whole minutes. Two values compare by their instant.
class DateTimeOffset {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerDay = 1440 * TicksPerMinute;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999

    constexpr DateTimeOffset() = default;
    constexpr DateTimeOffset(std::int64_t clockTicks, std::int32_t offsetMinutes)
        : clockTicks_(clockTicks), offsetMinutes_(offsetMinutes) {}

    static constexpr DateTimeOffset FromUtcTicks(std::int64_t utcTicks) { return {utcTicks, 0}; }

    constexpr std::int64_t ClockTicks() const { return clockTicks_; }
    constexpr std::int32_t OffsetMinutes() const { return offsetMinutes_; }
    constexpr std::int64_t UtcTicks() const { return clockTicks_ - std::int64_t{offsetMinutes_} * TicksPerMinute; }

    friend constexpr bool operator==(const DateTimeOffset& a, const DateTimeOffset& b) {
        return a.UtcTicks() == b.UtcTicks();
    }
    friend constexpr std::strong_ordering operator<=>(const DateTimeOffset& a, const DateTimeOffset& b) {
        return a.UtcTicks() <=> b.UtcTicks();
    }

private:
    std::int64_t clockTicks_ = 0;
    std::int32_t offsetMinutes_ = 0;
};

}  // namespace quorvane
