/*
 * Checks the simulated system queries behind SystemInfo: UI language, process id, local data
 * folder, GUIDs and thread names. The first three can be overridden by scope objects that nest and
 * restore the earlier value when they end. GUIDs and thread names are tested by calling them
 * directly and looking at the result.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>

#include "core/platform/SystemInfo.h"
#include "platform/sim/core/SimSystem.h"

namespace quorvane {
namespace {

TEST(SimSystem, ScopesSetAValueAndPutThePreviousOneBack) {
    EXPECT_EQ(std::optional<std::uint16_t>(0x0409), SystemInfo::GetUserDefaultUILanguage());
    EXPECT_EQ(static_cast<std::uint32_t>(::getpid()), SystemInfo::CurrentProcessId());
    const std::optional<std::string> defaultFolder = SystemInfo::LocalAppDataFolder();
    EXPECT_EQ(std::optional<std::string>(SimSystem::DefaultLocalAppDataFolder()), defaultFolder);
    {
        const SimSystem::UiLanguage italian(0x0410);
        const SimSystem::ProcessId process(4242);
        const SimSystem::LocalAppData folder(std::string("/data/local"));
        {
            // An empty optional is a value in its own right here: it makes the query report
            // failure instead of falling back to the outer scope or the default.
            const SimSystem::UiLanguage failing(std::nullopt);
            const SimSystem::LocalAppData missing(std::nullopt);
            EXPECT_EQ(std::nullopt, SystemInfo::GetUserDefaultUILanguage());
            EXPECT_EQ(std::nullopt, SystemInfo::LocalAppDataFolder());
        }
        // Back to the values of the enclosing scope, not yet to the defaults, which return after
        // the outer block.
        EXPECT_EQ(std::optional<std::uint16_t>(0x0410), SystemInfo::GetUserDefaultUILanguage());
        EXPECT_EQ(4242u, SystemInfo::CurrentProcessId());
        EXPECT_EQ(std::optional<std::string>("/data/local"), SystemInfo::LocalAppDataFolder());
    }
    EXPECT_EQ(std::optional<std::uint16_t>(0x0409), SystemInfo::GetUserDefaultUILanguage());
    EXPECT_EQ(static_cast<std::uint32_t>(::getpid()), SystemInfo::CurrentProcessId());
    EXPECT_EQ(defaultFolder, SystemInfo::LocalAppDataFolder());
}

TEST(SimSystem, GuidsAreThirtyTwoLowerCaseHexDigitsAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string guid = SystemInfo::NewGuidHex();
        EXPECT_EQ(32u, guid.size());
        EXPECT_EQ(std::string::npos, guid.find_first_not_of("0123456789abcdef")) << guid;
        seen.insert(guid);
    }
    // A set drops duplicates, so 100 entries mean that no two GUIDs were equal.
    EXPECT_EQ(100u, seen.size());
}

TEST(SimSystem, ThreadNamesAreCutToFifteenBytesOfWholeCharacters) {
    struct Row {
        const char* name;
        std::string requested;
        std::string expected;
    };
    // "Ripristino cioè" takes 16 bytes, since "è" needs two. A plain cut at 15 would keep half of
    // that letter, so the whole letter goes and 14 bytes remain.
    const std::vector<Row> rows = {
        {"short", "Restore", "Restore"},
        {"long", "Quorvane.CaptureTimer", "Quorvane.Captur"},
        {"cut inside a two-byte letter", "Ripristino cioè", "Ripristino cio"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string actual;
        // Each name is set on a thread of its own, so the test runner's thread keeps its name.
        std::thread worker([&] {
            SystemInfo::SetCurrentThreadName(row.requested);
            // 15 bytes of name plus the terminating zero.
            char buffer[16] = {};
            ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
            actual = buffer;
        });
        worker.join();
        EXPECT_EQ(row.expected, actual);
    }
}

}  // namespace
}  // namespace quorvane
