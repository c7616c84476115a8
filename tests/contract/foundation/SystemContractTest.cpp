#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/localization/Strings.h"
#include "core/models/DateTimeOffset.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemInfo.h"
#include "core/services/AppPaths.h"

namespace quorvane {
namespace {

// Days from 0001-01-01 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the year's end, where it shifts no other month.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A 400-year era has 146097 days. The 306 moves the start from 1 March of year 0 to
    // 0001-01-01: for that date y is 0 and dayOfYear is (153 * 10 + 2) / 5 = 306, so the result is
    // 0.
    return era * 146097 + dayOfEra - 306;
}

std::int64_t ClockTicksOf(const LocalDateTime& time) {
    return DaysFromCivil(time.Year, time.Month, time.Day) * DateTimeOffset::TicksPerDay +
           ((time.Hour * 60 + time.Minute) * 60 + time.Second) * DateTimeOffset::TicksPerSecond +
           time.Millisecond * 10'000LL;
}

TEST(ClockContract, LocalTimeIsUtcShiftedByTheLocalOffset) {
    const LocalDateTime local = Clock::LocalNow();
    const std::int64_t utcTicks = Clock::UtcNowTicks();
    const std::int64_t localTicks = ClockTicksOf(local);
    const std::int32_t offset = Clock::LocalOffsetMinutesAt(localTicks);
    EXPECT_LT(std::abs(localTicks - offset * DateTimeOffset::TicksPerMinute - utcTicks),
              2 * DateTimeOffset::TicksPerSecond);
}

// Read times may carry all seven fraction digits; west of Greenwich a cut to milliseconds
// must not pull the offset a minute towards zero.
TEST(ClockContract, AFractionOfTheSecondLeavesTheLocalOffsetAlone) {
    struct Row {
        const char* name;
        std::int64_t fractionTicks;
    };
    const Row rows[] = {
        {"one tick", 1},
        {"below a millisecond", 9'999},
        {"milliseconds and ticks", 1'234'567},
        {"last tick of the second", DateTimeOffset::TicksPerSecond - 1},
    };
    // The middle of each month covers both sides of a daylight saving change, and noon keeps clear
    // of the change itself.
    for (int month = 1; month <= 12; ++month) {
        const std::int64_t noon =
            DaysFromCivil(2025, month, 15) * DateTimeOffset::TicksPerDay + 12 * 60 * DateTimeOffset::TicksPerMinute;
        const std::int32_t wholeSecondOffset = Clock::LocalOffsetMinutesAt(noon);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(month) + ", " + row.name);
            EXPECT_EQ(wholeSecondOffset, Clock::LocalOffsetMinutesAt(noon + row.fractionTicks));
        }
    }
}

std::int32_t OffsetAt(const LocalDateTime& time) { return Clock::LocalOffsetMinutesAt(ClockTicksOf(time)); }

constexpr LocalDateTime JanuaryNoon{2025, 1, 15, 12, 0};
constexpr LocalDateTime JulyNoon{2025, 7, 15, 12, 0};

struct TimeZone {
    std::string_view name;
    std::int32_t januaryOffset, julyOffset;
};

constexpr TimeZone TimeZones[] = {
    {"Europe/Rome", 60, 120},
    {"America/St_Johns", -210, -150},
    {"Australia/Sydney", 660, 600},
    {"UTC", 0, 0},
};

// The zone that TZ names: the test runs choose the zone with it, and the substitute and
// Wine follow it. Without TZ (Windows itself ignores it), the zone whose offsets in
// January and July the clock gives.
const TimeZone* ZoneOfTheProcess() {
    const char* tz = std::getenv("TZ");
    const auto isTheZoneOfTheProcess = [tz](const TimeZone& zone) {
        if (tz != nullptr) return zone.name == tz;
        return OffsetAt(JanuaryNoon) == zone.januaryOffset && OffsetAt(JulyNoon) == zone.julyOffset;
    };
    for (const TimeZone& zone : TimeZones) {
        if (isTheZoneOfTheProcess(zone)) return &zone;
    }
    return nullptr;
}

TEST(ClockContract, LocalTimesThatAChangeSkipsOrRepeatsTakeTheStandardOffset) {
    struct Row {
        std::string_view zone;
        const char* name;
        LocalDateTime time;
        std::int32_t offsetMinutes;
    };
    const Row rows[] = {
        {"Europe/Rome", "just before the skipped hour", {2025, 3, 30, 1, 59, 59, 999}, 60},
        {"Europe/Rome", "start of the skipped hour", {2025, 3, 30, 2, 0}, 60},
        {"Europe/Rome", "inside the skipped hour", {2025, 3, 30, 2, 30}, 60},
        {"Europe/Rome", "end of the skipped hour", {2025, 3, 30, 3, 0}, 120},
        {"Europe/Rome", "just before the repeated hour", {2025, 10, 26, 1, 59, 59, 999}, 120},
        {"Europe/Rome", "start of the repeated hour", {2025, 10, 26, 2, 0}, 60},
        {"Europe/Rome", "inside the repeated hour", {2025, 10, 26, 2, 30}, 60},
        {"Europe/Rome", "end of the repeated hour", {2025, 10, 26, 3, 0}, 60},
        {"America/St_Johns", "just before the skipped hour", {2025, 3, 9, 1, 59, 59, 999}, -210},
        {"America/St_Johns", "start of the skipped hour", {2025, 3, 9, 2, 0}, -210},
        {"America/St_Johns", "inside the skipped hour", {2025, 3, 9, 2, 30}, -210},
        {"America/St_Johns", "end of the skipped hour", {2025, 3, 9, 3, 0}, -150},
        {"America/St_Johns", "just before the repeated hour", {2025, 11, 2, 0, 59, 59, 999}, -150},
        {"America/St_Johns", "start of the repeated hour", {2025, 11, 2, 1, 0}, -210},
        {"America/St_Johns", "inside the repeated hour", {2025, 11, 2, 1, 30}, -210},
        {"America/St_Johns", "end of the repeated hour", {2025, 11, 2, 2, 0}, -210},
        // Daylight time spans the new year.
        {"Australia/Sydney", "new year's day", {2025, 1, 1, 0, 0}, 660},
        {"Australia/Sydney", "new year's eve", {2025, 12, 31, 23, 59, 59, 999}, 660},
        {"Australia/Sydney", "just before the repeated hour", {2025, 4, 6, 1, 59, 59, 999}, 660},
        {"Australia/Sydney", "start of the repeated hour", {2025, 4, 6, 2, 0}, 600},
        {"Australia/Sydney", "inside the repeated hour", {2025, 4, 6, 2, 30}, 600},
        {"Australia/Sydney", "end of the repeated hour", {2025, 4, 6, 3, 0}, 600},
        {"Australia/Sydney", "just before the skipped hour", {2025, 10, 5, 1, 59, 59, 999}, 600},
        {"Australia/Sydney", "start of the skipped hour", {2025, 10, 5, 2, 0}, 600},
        {"Australia/Sydney", "inside the skipped hour", {2025, 10, 5, 2, 30}, 600},
        {"Australia/Sydney", "end of the skipped hour", {2025, 10, 5, 3, 0}, 660},
        {"UTC", "Rome's skipped hour", {2025, 3, 30, 2, 30}, 0},
        {"UTC", "Rome's repeated hour", {2025, 10, 26, 2, 30}, 0},
        {"UTC", "St. John's repeated hour", {2025, 11, 2, 1, 30}, 0},
    };
    const TimeZone* zone = ZoneOfTheProcess();
    if (zone == nullptr) {
        const char* tz = std::getenv("TZ");
        GTEST_SKIP() << "no rows for the zone " << (tz != nullptr ? tz : "of the system");
    }
    SCOPED_TRACE(zone->name);
    EXPECT_EQ(zone->januaryOffset, OffsetAt(JanuaryNoon));
    EXPECT_EQ(zone->julyOffset, OffsetAt(JulyNoon));
    for (const Row& row : rows) {
        if (row.zone != zone->name) continue;
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.offsetMinutes, OffsetAt(row.time));
    }
}

TEST(ClockContract, TheMonotonicClockCountsASleep) {
    const std::int64_t before = Clock::MonotonicMilliseconds();
    Clock::SleepMilliseconds(60);
    const std::int64_t slept = Clock::MonotonicMilliseconds() - before;
    // Ten milliseconds below the requested 60 allow for a coarse timer; the wide upper bound
    // allows for a busy machine.
    EXPECT_GE(slept, 50);
    EXPECT_LT(slept, 5000);
}

TEST(SystemInfoContract, GuidsAreThirtyTwoLowerCaseHexDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = SystemInfo::NewGuidHex();
        EXPECT_EQ(32u, guid.size());
        EXPECT_EQ(std::string::npos, guid.find_first_not_of("0123456789abcdef")) << guid;
        seen.insert(guid);
    }
    // The set drops duplicates, so 50 entries mean that no GUID came twice.
    EXPECT_EQ(50u, seen.size());
}

// Uses no temporary root, so AppPaths must give the user's real folder here.
TEST(SystemInfoContract, TheDataRootLiesInTheLocalAppDataFolder) {
    const std::optional<std::string> folder = SystemInfo::LocalAppDataFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(FileSystem::DirectoryExists(*folder)) << *folder;
    EXPECT_EQ(FileSystem::Join(*folder, "Quorvane"), AppPaths::Root());
    EXPECT_NE(0u, SystemInfo::CurrentProcessId());
    EXPECT_TRUE(SystemInfo::GetUserDefaultUILanguage().has_value());
    EXPECT_NO_THROW(SystemInfo::SetCurrentThreadName("Quorvane test thread"));
}

}  // namespace
}  // namespace quorvane
