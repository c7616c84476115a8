/*
 * Compares what the core's system layer answers with an independent source, either a direct
 * Windows call or a value built by hand. The tests share no fixture and depend on no order. Text
 * crosses between UTF-8 and UTF-16 on the way, and times are compared on one common tick scale.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/localization/Strings.h"
#include "core/models/DateTimeOffset.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemInfo.h"
#include "core/services/AppPaths.h"
#include "core/text/Text.h"
#include "platform/win32/WideText.h"
#include "support/win/WinTest.h"

namespace quorvane {
namespace {

std::string UserName() { return wintest::Utf8(wintest::EnvironmentVariable(L"USERNAME").value_or(L"")); }

TEST(Win32System, TheKnownFolderIsTheUsersLocalAppData) {
    const std::optional<std::string> folder = SystemInfo::LocalAppDataFolder();
    ASSERT_TRUE(folder.has_value());
    // Holds where the profile lies on C: in a folder named like USERNAME; only letter case may
    // differ.
    EXPECT_TRUE(Text::EqualsIgnoreCase("C:\\users\\" + UserName() + "\\AppData\\Local", *folder)) << *folder;
    EXPECT_TRUE(Text::EndsWithIgnoreCase(AppPaths::Root(), "\\AppData\\Local\\Quorvane")) << AppPaths::Root();
    EXPECT_EQ(*folder + "\\Quorvane", AppPaths::Root());
}

TEST(Win32System, TheUiLanguageQueryIsBoundAndAnswers) {
    const std::optional<std::uint16_t> language = SystemInfo::GetUserDefaultUILanguage();
    ASSERT_TRUE(language.has_value());
    EXPECT_EQ(::GetUserDefaultUILanguage(), *language);
    // The low ten bits of a language id are the primary language, 0x10 being Italian. The mask
    // drops the region, so 0x0410 (Italy) and 0x0810 (Switzerland) both count.
    EXPECT_EQ((*language & 0x3FF) == 0x10, Strings::SystemPrefersItalian());
}

TEST(Win32System, ThreadNamesReachTheSystem) {
    using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // Looked up at run time because not every Windows version exports it from kernel32.
    const auto getDescription = reinterpret_cast<GetThreadDescriptionFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (getDescription == nullptr) GTEST_SKIP() << "no GetThreadDescription";
    SystemInfo::SetCurrentThreadName("Quorvane ripristino è");
    PWSTR description = nullptr;
    ASSERT_TRUE(SUCCEEDED(getDescription(::GetCurrentThread(), &description)));
    EXPECT_EQ("Quorvane ripristino è", WideText::ToUtf8(description));
    ::LocalFree(description);
}

TEST(Win32System, FullPathsResolveAgainstTheCurrentFolder) {
    const std::string folder = wintest::CurrentFolder();
    ASSERT_GT(folder.size(), 0u);
    // The ".." cancels "sub", which need not exist: the path is resolved as text.
    EXPECT_EQ(std::optional<std::string>(FileSystem::Join(folder, "x.exe")), FileSystem::GetFullPath("sub\\..\\x.exe"));
    EXPECT_EQ(std::optional<std::string>("C:\\Program Files\\App\\app.exe"),
              FileSystem::GetFullPath("C:/Program Files/App/./app.exe"));
}

TEST(Win32System, TheOffsetOfLocalTimeMatchesTheSystemsConversion) {
    // Noon on the 15th of every month of a year, so both sides of a daylight change are met,
    // and never an hour that a change skips or repeats: there the system's conversion
    // answers by a rule of its own.
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        SYSTEMTIME local{2025, static_cast<WORD>(month), 0, 15, 12, 0, 0, 0};
        SYSTEMTIME utc{};
        ASSERT_TRUE(::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
        FILETIME localFile{}, utcFile{};
        ::SystemTimeToFileTime(&local, &localFile);
        ::SystemTimeToFileTime(&utc, &utcFile);
        // FILETIME counts 100-nanosecond units from 1601; the constant moves them to a count from
        // year 1.
        auto ticks = [](const FILETIME& time) {
            return 504'911'232'000'000'000LL +
                   static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
        };
        // Local minus UTC, so zones east of Greenwich are positive: at UTC+1 the difference is
        // 36,000,000,000 ticks, and 600,000,000 per minute give 60.
        const std::int64_t expected = (ticks(localFile) - ticks(utcFile)) / DateTimeOffset::TicksPerMinute;
        EXPECT_EQ(expected, Clock::LocalOffsetMinutesAt(ticks(localFile)));
    }
}

}  // namespace
}  // namespace quorvane
