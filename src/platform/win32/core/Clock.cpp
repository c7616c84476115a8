#include "core/platform/Clock.h"

#include <windows.h>

namespace quorvane {

namespace {

constexpr std::int64_t TicksFrom0001To1601 = 504'911'232'000'000'000;
constexpr std::int64_t TicksPerMinute = 600'000'000;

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

// The zone's rules for the year of the given time, with its historic changes; a local
// time that occurs twice or not at all is resolved the way Windows resolves it.
std::int32_t Clock::LocalOffsetMinutesAt(std::int64_t localClockTicks) {
    if (localClockTicks < TicksFrom0001To1601) return CurrentOffsetMinutes();
    const FILETIME localFileTime = FileTimeOf(localClockTicks);
    SYSTEMTIME local{};
    if (!::FileTimeToSystemTime(&localFileTime, &local)) return CurrentOffsetMinutes();
    TIME_ZONE_INFORMATION zone{};
    if (!::GetTimeZoneInformationForYear(local.wYear, nullptr, &zone)) return CurrentOffsetMinutes();
    SYSTEMTIME utc{};
    if (!::TzSpecificLocalTimeToSystemTime(&zone, &local, &utc)) return CurrentOffsetMinutes();
    // Both sides as whole milliseconds, as SYSTEMTIME holds them: the ticks below would
    // pull a negative offset a minute towards zero.
    FILETIME localMilliseconds{}, utcFileTime{};
    if (!::SystemTimeToFileTime(&local, &localMilliseconds) || !::SystemTimeToFileTime(&utc, &utcFileTime)) {
        return CurrentOffsetMinutes();
    }
    return static_cast<std::int32_t>((TicksOf(localMilliseconds) - TicksOf(utcFileTime)) / TicksPerMinute);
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
