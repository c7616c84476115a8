#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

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
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 306;
}

TEST(ClockContract, LocalTimeIsUtcShiftedByTheLocalOffset) {
    const LocalDateTime local = Clock::LocalNow();
    const std::int64_t utcTicks = Clock::UtcNowTicks();
    const std::int64_t localTicks =
        DaysFromCivil(local.Year, local.Month, local.Day) * DateTimeOffset::TicksPerDay +
        ((local.Hour * 60 + local.Minute) * 60 + local.Second) * DateTimeOffset::TicksPerSecond +
        local.Millisecond * 10'000LL;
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

TEST(ClockContract, TheMonotonicClockCountsASleep) {
    const std::int64_t before = Clock::MonotonicMilliseconds();
    Clock::SleepMilliseconds(60);
    const std::int64_t slept = Clock::MonotonicMilliseconds() - before;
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
    EXPECT_EQ(50u, seen.size());
}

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
