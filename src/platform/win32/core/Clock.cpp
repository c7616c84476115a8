#include "core/platform/Clock.h"

#include <windows.h>

#include <optional>

namespace quorvane {

namespace {

constexpr std::int64_t TicksFrom0001To1601 = 504'911'232'000'000'000;
constexpr std::int64_t TicksPerMinute = 600'000'000;
constexpr std::int64_t TicksPerDay = 1440 * TicksPerMinute;

std::int64_t TicksOf(const FILETIME& time) {
    return TicksFrom0001To1601 +
           static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

FILETIME FileTimeOf(std::int64_t ticks) {
    const auto value = static_cast<std::uint64_t>(ticks - TicksFrom0001To1601);
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

// The offset now, for times that Windows cannot convert (before 1601).
std::int32_t CurrentOffsetMinutes() {
    FILETIME utc{};
    ::GetSystemTimeAsFileTime(&utc);
    FILETIME local{};
    if (!::FileTimeToLocalFileTime(&utc, &local)) return 0;
    return static_cast<std::int32_t>((TicksOf(local) - TicksOf(utc)) / TicksPerMinute);
}

int DaysInMonth(int year, int month) {
    constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return Days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The local clock time at which a change of offset happens in the given year: an
// absolute date, or without a year the n-th weekday of the month, where the fifth
// means the last.
std::optional<std::int64_t> ChangeTicks(const SYSTEMTIME& rule, WORD year) {
    SYSTEMTIME date = rule;
    if (rule.wYear == 0) {
        date.wYear = year;
        date.wDay = 1;
        FILETIME first{};
        if (!::SystemTimeToFileTime(&date, &first)) return std::nullopt;
        const int firstWeekday = static_cast<int>((TicksOf(first) / TicksPerDay + 1) % 7);  // 0001-01-01 was a Monday
        int day = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7 + (rule.wDay - 1) * 7;
        if (day > DaysInMonth(year, rule.wMonth)) day -= 7;
        date.wDay = static_cast<WORD>(day);
    }
    FILETIME time{};
    if (!::SystemTimeToFileTime(&date, &time)) return std::nullopt;
    return TicksOf(time);
}

// South of the equator daylight time spans the new year: it begins late in the year
// and ends early in it.
bool InDaylightTime(std::int64_t standardClockTicks, std::int64_t begins, std::int64_t ends) {
    if (begins <= ends) return begins <= standardClockTicks && standardClockTicks < ends;
    return standardClockTicks >= begins || standardClockTicks < ends;
}

// Built from the zone's biases and dates, not from TzSpecificLocalTimeToSystemTime,
// which answers a skipped or repeated hour by a rule of its own.
std::int32_t OffsetMinutesIn(const TIME_ZONE_INFORMATION& zone, WORD year, std::int64_t localClockTicks) {
    const std::int32_t standard = -(zone.Bias + zone.StandardBias);
    const std::int32_t daylight = -(zone.Bias + zone.DaylightBias);
    if (zone.StandardDate.wMonth == 0 || zone.DaylightDate.wMonth == 0) return standard;
    // The daylight date is a time on the standard clock, the standard date one on the
    // daylight clock; both readings of the local time are compared on the standard clock.
    const std::optional<std::int64_t> daylightBegins = ChangeTicks(zone.DaylightDate, year);
    const std::optional<std::int64_t> standardBegins = ChangeTicks(zone.StandardDate, year);
    if (!daylightBegins || !standardBegins) return standard;
    const std::int64_t shift = std::int64_t{daylight - standard} * TicksPerMinute;
    const std::int64_t daylightEnds = *standardBegins - shift;
    const bool existsInStandardTime = !InDaylightTime(localClockTicks, *daylightBegins, daylightEnds);
    const bool existsInDaylightTime = InDaylightTime(localClockTicks - shift, *daylightBegins, daylightEnds);
    return existsInDaylightTime && !existsInStandardTime ? daylight : standard;
}

}  // namespace

std::int64_t Clock::UtcNowTicks() {
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    return TicksOf(now);
}

LocalDateTime Clock::LocalNow() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

// The zone's rules for the year of the given time, with its historic changes.
std::int32_t Clock::LocalOffsetMinutesAt(std::int64_t localClockTicks) {
    if (localClockTicks < TicksFrom0001To1601) return CurrentOffsetMinutes();
    const FILETIME localFileTime = FileTimeOf(localClockTicks);
    SYSTEMTIME local{};
    if (!::FileTimeToSystemTime(&localFileTime, &local)) return CurrentOffsetMinutes();
    TIME_ZONE_INFORMATION zone{};
    if (!::GetTimeZoneInformationForYear(local.wYear, nullptr, &zone)) return CurrentOffsetMinutes();
    return OffsetMinutesIn(zone, local.wYear, localClockTicks);
}

// The performance counter, not the tick count: its resolution does not round a short
// wait down to the last tick.
std::int64_t Clock::MonotonicMilliseconds() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        ::QueryPerformanceFrequency(&value);
        return static_cast<std::int64_t>(value.QuadPart);
    }();
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::int64_t counts = now.QuadPart;
    return counts / frequency * 1000 + counts % frequency * 1000 / frequency;
}

void Clock::SleepMilliseconds(std::int64_t milliseconds) {
    constexpr std::int64_t LongestSleep = 0x7FFFFFFF;
    if (milliseconds <= 0) return;
    ::Sleep(static_cast<DWORD>(milliseconds > LongestSleep ? LongestSleep : milliseconds));
}

}  // namespace quorvane
