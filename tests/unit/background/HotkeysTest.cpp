/*
 * Checks how the slots in workspace files become hotkeys, what a press restores, and how the
 * watcher on their folder is set up. Tests write the files directly and call Program's functions
 * without a message loop, reading the outcome from return values and the log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tracker/FolderWatcher.h"
#include "tracker/Program.h"
#include "unit/background/BackgroundTestSupport.h"

namespace quorvane::testing {
namespace {

using HotkeyTest = BackgroundTest;

TEST_F(HotkeyTest, MapHoldsOneEntryPerClaimedSlotOneToNine) {
    const std::vector<std::pair<std::string, std::int32_t>> workspaces = {
        {"none", 0}, {"negative", -1}, {"ten", 10}, {"three-a", 3}, {"three-b", 3}, {"nine", 9}, {"one", 1}};
    for (const auto& [id, slot] : workspaces) WriteWorkspaceFile(MakeWorkspace(id, id, slot));

    // The key code is 0x30 plus the slot, so slot 9 gives 0x39. Slots 0, -1 and 10 lie outside 1
    // to 9 and are dropped, and the two claims on 3 share one entry.
    const Program::HotkeyMap expected = {{1, {3u, 0x31u}}, {3, {3u, 0x33u}}, {9, {3u, 0x39u}}};
    EXPECT_EQ(expected, Program::BuildHotkeyMap());
}

TEST_F(HotkeyTest, MapIsEmptyWithoutWorkspaces) { EXPECT_TRUE(Program::BuildHotkeyMap().empty()); }

TEST_F(HotkeyTest, PressRestoresTheFirstWorkspaceOfItsSlotInListingOrder) {
    WriteWorkspaceFile(MakeWorkspace("a", "First", 3));
    WriteWorkspaceFile(MakeWorkspace("b", "Second", 3));
    // Asked for rather than assumed, since the listing order need not follow the ids.
    const std::string first = PersistenceService().LoadAllWorkspaces().front().Name.value_or("");

    Program::OnHotkey(3);

    EXPECT_EQ(1u, LogLinesWith("Hotkey Ctrl+Alt+3 → ripristino '" + first + "'.").size());
    // The restore runs on a thread of its own; its closing line tells that it ran.
    for (int i = 0; i < 500 && LogLinesWith("Restore '" + first + "' completato").empty(); ++i) {
        // Real time, as the virtual clock does not drive that thread; 500 rounds of 10 ms allow it
        // about 5 seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(1u, LogLinesWith("Restore '" + first + "' completato: riposizionate=0").size());
    EXPECT_TRUE(LogLinesWith("Restore '" + std::string(first == "First" ? "Second" : "First")).empty());
}

TEST_F(HotkeyTest, PressOfASlotThatNoWorkspaceClaimsDoesNothing) {
    WriteWorkspaceFile(MakeWorkspace("a", "Only", 2));
    FileSystem::DeleteFile(AppPaths::WorkspaceFile("a"));

    Program::OnHotkey(2);

    EXPECT_EQ("", LogText());
}

TEST_F(HotkeyTest, WatcherSetUpOnAMissingFolderIsLoggedAndLeavesNoWatcher) {
    std::filesystem::remove_all(FsPath(AppPaths::WorkspacesFolder()));

    Program::SetupWorkspaceWatcher();

    // The failure is logged and not thrown, so users of the watcher must expect null.
    EXPECT_EQ(nullptr, Program::WorkspaceWatcher());
    const auto lines = LogLinesWith("[ERROR] Impossibile osservare i workspace per le hotkey :: IOException: ");
    EXPECT_EQ(1u, lines.size());
}

TEST(FolderWatcherPattern, MatchesNamesEndingInJsonInAnyCase) {
    const struct {
        const char* name;
        bool matches;
    } rows[] = {{"a.json", true},   {"B.JSON", true}, {"c.Json", true}, {"a.json.tmp", false},
                {"a.jsonx", false}, {"json", false},  {".json", true},  {"a.json ", false}};
    // The dot belongs to the pattern and must start the last five characters: ".json" matches,
    // while "json" and a name with a trailing space do not.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.matches, FolderWatcher::MatchesJsonPattern(row.name));
    }
}

}  // namespace
}  // namespace quorvane::testing
