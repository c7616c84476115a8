/*
 * Checks how Program::OnMonitorChanged reacts when the set of monitors changes. With
 * AutoSwitchByMonitor it looks for a workspace captured on the same monitors, saves it as the
 * active one and restores it. If none fits, MonitorChangeRestore applies the active workspace
 * again. The tests prepare settings, workspace files and live monitors, make the call, then read
 * the active id and the log.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/Exceptions.h"
#include "core/services/PersistenceService.h"
#include "platform/sim/core/SimFileSystem.h"
#include "tracker/Program.h"
#include "unit/background/BackgroundTestSupport.h"

namespace quorvane::testing {
namespace {

class MonitorChangeTest : public BackgroundTest {
protected:
    // Saves a complete settings object, so values not given here go back to their defaults.
    static void SaveSettings(bool autoSwitch, bool reapply, OptString activeId = std::nullopt) {
        AppSettings settings;
        settings.AutoSwitchByMonitor = autoSwitch;
        settings.MonitorChangeRestore = reapply;
        settings.ActiveWorkspaceId = std::move(activeId);
        PersistenceService().SaveSettings(settings);
    }

    static void WriteCaptured(const std::string& id, std::vector<std::string> monitorIds, std::int64_t updatedSeconds,
                              std::int32_t offsetMinutes = 0) {
        Workspace workspace = MakeWorkspace(id, "ws-" + id);
        for (const auto& monitorId : monitorIds) workspace.Monitors->push_back(Monitor(monitorId));
        // The base is an arbitrary instant, as the tests depend only on the differences in
        // seconds. The constructor takes clock time, so the offset is added to the ticks: the
        // instant stays the same whatever the offset is.
        const std::int64_t utc = 638'000'000'000'000'000 + updatedSeconds * DateTimeOffset::TicksPerSecond;
        workspace.UpdatedUtc = DateTimeOffset(utc + offsetMinutes * DateTimeOffset::TicksPerMinute, offsetMinutes);
        WriteWorkspaceFile(workspace);
    }

    // Reads the settings file again, so it shows what was really saved.
    static OptString ActiveId() { return PersistenceService().LoadSettings().ActiveWorkspaceId; }
};

TEST_F(MonitorChangeTest, AutoSwitchChoosesTheNewestWorkspaceOfTheLiveMonitorSet) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::string>>> workspaces;  // id, monitor ids
        std::vector<std::int64_t> updated;                                         // seconds, per workspace
        std::optional<std::string> chosen;
    };
    const Row rows[] = {
        {"later update wins", {{"old", {"A", "B"}}, {"new", {"A", "B"}}}, {10, 20}, "new"},
        {"equal instants: the first listed wins", {{"x", {"A", "B"}}, {"y", {"A", "B"}}}, {10, 10}, "listed-first"},
        {"monitors listed in another order", {{"swap", {"B", "A"}}}, {10}, "swap"},
        {"identities differing only in case", {{"case", {"a", "b"}}}, {10}, std::nullopt},
        {"an empty monitor list", {{"empty", {}}}, {10}, std::nullopt},
        {"another monitor set", {{"other", {"A"}}}, {10}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Workspaces left from an earlier row would be candidates in the next one. The log has to
        // start anew as well, because three rows expect the same line exactly once.
        RemoveRoot();
        AppPaths::EnsureCreated();
        SimDesktop::Instance().Reset();
        AddLiveMonitor("A");
        AddLiveMonitor("B", {1920, 0, 3840, 1080}, false);
        SaveSettings(true, false);
        for (std::size_t i = 0; i < row.workspaces.size(); ++i) {
            WriteCaptured(row.workspaces[i].first, row.workspaces[i].second, row.updated[i]);
        }
        std::optional<std::string> expected = row.chosen;
        // Which of two equal workspaces is listed first is up to the listing, so the marker is
        // replaced by the id that really comes first.
        if (expected == "listed-first") expected = PersistenceService().LoadAllWorkspaces().front().Id;

        Program::OnMonitorChanged();

        EXPECT_EQ(expected, ActiveId());
        if (expected) {
            EXPECT_EQ(1u, LogLinesWith("Auto-switch monitor → workspace 'ws-" + *expected + "'.").size());
            // No waiting is needed here, unlike after a hotkey press: the restore has ended when
            // OnMonitorChanged returns.
            EXPECT_EQ(1u, LogLinesWith("Restore 'ws-" + *expected + "' completato:").size());
        } else {
            EXPECT_EQ(1u, LogLinesWith("Auto-switch: nessun workspace per questa configurazione monitor.").size());
        }
    }
}

// The workspace is already active and both flags are set. The switch still restores it, and the
// second flag must not then cause another restore.
TEST_F(MonitorChangeTest, ASwitchRestoresTheActiveWorkspaceOnceAndSkipsTheReapply) {
    AddLiveMonitor("A");
    SaveSettings(true, true, "match");
    WriteCaptured("match", {"A"}, 10);

    Program::OnMonitorChanged();

    EXPECT_EQ(1u, LogLinesWith("Auto-switch monitor → workspace 'ws-match'.").size());
    EXPECT_EQ(1u, LogLinesWith("Restore 'ws-match' completato:").size());
    EXPECT_TRUE(LogLinesWith("Re-apply layout").empty());
    EXPECT_EQ(OptString("match"), ActiveId());
}

TEST_F(MonitorChangeTest, InstantsCompareAcrossOffsets) {
    AddLiveMonitor("A");
    SaveSettings(true, false);
    // In seconds from the base, "utc" reads 100 on its clock and "ahead" reads 50 + 7200 = 7250.
    // As instants they are 100 and 50, so "utc" is the newer one.
    WriteCaptured("utc", {"A"}, 100);
    WriteCaptured("ahead", {"A"}, 50, 120);  // later clock time, earlier instant

    Program::OnMonitorChanged();

    EXPECT_EQ(OptString("utc"), ActiveId());
}

// A single document with a null list is enough to end the reaction, although "good" fits the
// monitors. The exception reaches the caller, whereas the continuous capture tick catches and logs
// it.
TEST_F(MonitorChangeTest, AWorkspaceWithoutMonitorListEndsTheReaction) {
    AddLiveMonitor("A");
    SaveSettings(true, true, "good");
    WriteCaptured("good", {"A"}, 10);
    FileSystem::WriteAllBytes(AppPaths::WorkspaceFile("nulls"), R"({"id": "nulls", "monitors": null})");

    EXPECT_THROW(Program::OnMonitorChanged(), NullReferenceException);
    EXPECT_TRUE(LogLinesWith("Re-apply layout").empty());
}

// The active id is saved before any window is moved. When that save fails, the old id remains and
// the desktop is left alone.
TEST_F(MonitorChangeTest, AFailingSettingsSaveStopsTheSwitchBeforeTheRestore) {
    AddLiveMonitor("A");
    SaveSettings(true, false, "before");
    WriteCaptured("match", {"A"}, 10);
    SimFileSystem::Failure failure(SimFileOperation::Replace, "settings.json");

    EXPECT_THROW(Program::OnMonitorChanged(), IOException);

    EXPECT_EQ(OptString("before"), ActiveId());
    EXPECT_TRUE(LogLinesWith("Restore 'ws-match'").empty());
}

TEST_F(MonitorChangeTest, WithoutACandidateTheActiveWorkspaceIsAppliedAgain) {
    AddLiveMonitor("A");
    SaveSettings(true, true, "active");
    // The active workspace does not fit the live monitors either. Applying it again does not ask
    // for a match.
    WriteCaptured("active", {"elsewhere"}, 10);

    Program::OnMonitorChanged();

    const auto lines = LogLinesWith("");
    std::vector<std::string> messages;
    // Cuts off everything up to the level's closing bracket and the space after it, so that the
    // messages can be compared as a sequence, without their times.
    for (const auto& line : lines) messages.push_back(line.substr(line.find("] ") + 2));
    const std::vector<std::string> expected = {
        "Auto-switch: nessun workspace per questa configurazione monitor.",
        "Re-apply layout dopo cambio monitor.",
        "Restore 'ws-active' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0",
    };
    EXPECT_EQ(expected, messages);
}

TEST_F(MonitorChangeTest, WithNeitherFlagNothingHappens) {
    AddLiveMonitor("A");
    SaveSettings(false, false, "active");
    // The workspace would fit, so nothing but the two flags keeps it from being restored.
    WriteCaptured("active", {"A"}, 10);

    Program::OnMonitorChanged();

    EXPECT_EQ("", LogText());
}

TEST_F(MonitorChangeTest, ReapplyWithoutActiveWorkspaceDoesNothing) {
    SaveSettings(false, true);

    Program::OnMonitorChanged();

    EXPECT_EQ("", LogText());
}

}  // namespace
}  // namespace quorvane::testing
