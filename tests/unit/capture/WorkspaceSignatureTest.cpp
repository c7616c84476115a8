#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/services/WorkspaceSignature.h"

namespace quorvane {
namespace {

// One primary monitor and one entry, as a capture of one window would leave them.
Workspace ExampleWorkspace() {
    Workspace workspace;
    auto monitor = std::make_shared<MonitorInfoModel>();
    monitor->StableId = "M1";
    monitor->DeviceName = "D1";
    monitor->BoundsVirtual = RectModel(0, 0, 2560, 1440);
    monitor->WorkAreaVirtual = RectModel(0, 0, 2560, 1400);
    monitor->Dpi = 144;
    monitor->IsPrimary = true;
    // A default Workspace already holds both lists, and a default entry its MatchKey, Launch and
    // Placement, so they can be filled without being created first.
    workspace.Monitors->push_back(monitor);
    auto entry = std::make_shared<WindowEntry>();
    // Short, mostly distinct values make a misplaced field show up in the expected text. "P"
    // stands for both the match key's path and the launch path.
    entry->MatchKey->ExePath = "P";
    entry->MatchKey->ExeName = "N";
    entry->MatchKey->WindowClass = "C";
    entry->Launch->Type = LaunchType::Exe;
    entry->Launch->ExePath = "P";
    entry->Launch->WorkingDir = "W";
    entry->Placement->MonitorStableId = "M1";
    entry->Placement->State = WindowStateKind::Normal;
    entry->Placement->NormalRectInMonitor = RectModel(100, 50, 1300, 950);
    entry->Placement->DpiAtCapture = 144;
    entry->InstanceHint = 0;
    entry->Title = "T";
    entry->Restorable = true;
    workspace.Windows->push_back(entry);
    return workspace;
}

// Entry and Monitor return references into objects the workspace holds, so edits through them
// change that workspace. The list must be present and its first element not null.
WindowEntry& Entry(Workspace& workspace) { return *workspace.Windows->front(); }
MonitorInfoModel& Monitor(Workspace& workspace) { return *workspace.Monitors->front(); }

TEST(WorkspaceSignatureTest, WritesMonitorsHashAndEntriesExactly) {
    // The '#' has no newline of its own, so the first entry follows it directly. Empty fields keep
    // their separators: "C||Exe" is the missing Aumid of the match key, and "P|||W" the missing
    // launch arguments and launch Aumid.
    EXPECT_EQ(
        "M1|D1|0,0,2560,1440|0,0,2560,1400|144|1\n"
        "#P|N|C||Exe|P|||W|M1|Normal|100,50,1300,950|144|0|T|1\n",
        WorkspaceSignature::Compute(ExampleWorkspace()));
}

// Present but empty lists are valid and leave the separator alone, whereas an absent list throws.
TEST(WorkspaceSignatureTest, AnEmptyWorkspaceIsAHash) { EXPECT_EQ("#", WorkspaceSignature::Compute(Workspace{})); }

TEST(WorkspaceSignatureTest, FieldsAreWrittenByKind) {
    struct Row {
        const char* name;
        std::function<void(Workspace&)> change;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"every launch field in its place",
         [](Workspace& w) {
             Entry(w).MatchKey->Aumid = "KA";
             Entry(w).Launch->Type = LaunchType::Aumid;
             Entry(w).Launch->Args = "--new";
             Entry(w).Launch->Aumid = "LA";
         },
         "P|N|C|KA|Aumid|P|--new|LA|W|M1|Normal|100,50,1300,950|144|0|T|1\n"},
        {"unknown enumeration values as numbers",
         [](Workspace& w) {
             Entry(w).Launch->Type = static_cast<LaunchType>(5);
             Entry(w).Placement->State = static_cast<WindowStateKind>(-3);
         },
         "P|N|C||5|P|||W|M1|-3|100,50,1300,950|144|0|T|1\n"},
        {"states by name, flags and negative numbers",
         [](Workspace& w) {
             Entry(w).Placement->State = WindowStateKind::Minimized;
             Entry(w).Placement->NormalRectInMonitor = RectModel(-1920, -5, 0, 1080);
             Entry(w).Placement->DpiAtCapture = -1;
             Entry(w).InstanceHint = 12;
             Entry(w).Restorable = false;
         },
         "P|N|C||Exe|P|||W|M1|Minimized|-1920,-5,0,1080|-1|12|T|0\n"},
        {"separators inside strings are copied", [](Workspace& w) { Entry(w).Title = "a|b#c\nd"; },
         "P|N|C||Exe|P|||W|M1|Normal|100,50,1300,950|144|0|a|b#c\nd|1\n"},
        {"absent strings add nothing",
         [](Workspace& w) {
             Entry(w).MatchKey->ExePath = std::nullopt;
             Entry(w).Title = std::nullopt;
             Entry(w).Launch->WorkingDir = std::nullopt;
         },
         "|N|C||Exe|P||||M1|Normal|100,50,1300,950|144|0||1\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Workspace workspace = ExampleWorkspace();
        row.change(workspace);
        EXPECT_EQ("M1|D1|0,0,2560,1440|0,0,2560,1400|144|1\n#" + row.text, WorkspaceSignature::Compute(workspace));
    }
}

// Compares texts only with the baseline, so these rows don't depend on the exact format. A row
// that expects no change guards against bookkeeping data making an unchanged layout look
// different.
TEST(WorkspaceSignatureTest, OnlyCapturedContentChangesTheText) {
    struct Row {
        const char* name;
        std::function<void(Workspace&)> change;
        bool changesText;
    };
    const std::vector<Row> rows = {
        {"update time", [](Workspace& w) { w.UpdatedUtc = DateTimeOffset::FromUtcTicks(1); }, false},
        {"last seen", [](Workspace& w) { Entry(w).LastSeenUtc = DateTimeOffset::FromUtcTicks(9); }, false},
        {"name, id, hotkey, schema, creation",
         [](Workspace& w) {
             // Identity, user settings and timestamps stay out of the signature, so renaming a
             // workspace or giving it a hotkey keeps its text.
             w.Name = "other";
             w.Id = "abc";
             w.HotkeySlot = 3;
             w.SchemaVersion = 2;
             w.CreatedUtc = DateTimeOffset::FromUtcTicks(5);
         },
         false},
        {"title pattern and argument hint",
         [](Workspace& w) {
             // These two belong to the match key but are left out, unlike its paths, window class
             // and Aumid.
             Entry(w).MatchKey->TitlePattern = ".*";
             Entry(w).MatchKey->ArgsHint = "x";
         },
         false},
        {"title", [](Workspace& w) { Entry(w).Title = "T2"; }, true},
        {"moved one pixel", [](Workspace& w) { Entry(w).Placement->NormalRectInMonitor->Left = 101; }, true},
        {"monitor DPI", [](Workspace& w) { Monitor(w).Dpi = 96; }, true},
        {"work area", [](Workspace& w) { Monitor(w).WorkAreaVirtual->Bottom = 1380; }, true},
        {"launch arguments", [](Workspace& w) { Entry(w).Launch->Args = "-x"; }, true},
        {"restorable", [](Workspace& w) { Entry(w).Restorable = false; }, true},
    };
    const std::string before = WorkspaceSignature::Compute(ExampleWorkspace());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Workspace workspace = ExampleWorkspace();
        row.change(workspace);
        // The inequality is true when the text changed, so one check serves both kinds of row.
        EXPECT_EQ(row.changesText, before != WorkspaceSignature::Compute(workspace));
    }
}

TEST(WorkspaceSignatureTest, AnAbsentAndAnEmptyStringGiveTheSameText) {
    Workspace absent = ExampleWorkspace();
    Entry(absent).Title = std::nullopt;
    // With the name absent the monitor line starts "M1||0,0,2560,1440", just as with an empty one,
    // because no marker tells the two cases apart.
    Monitor(absent).DeviceName = std::nullopt;
    Workspace empty = ExampleWorkspace();
    Entry(empty).Title = "";
    Monitor(empty).DeviceName = "";
    EXPECT_EQ(WorkspaceSignature::Compute(absent), WorkspaceSignature::Compute(empty));
}

TEST(WorkspaceSignatureTest, TheSameEntriesInAnotherOrderGiveAnotherText) {
    Workspace workspace = ExampleWorkspace();
    // Copied from the first entry and then given another title, so that swapping the two can be
    // seen in the text.
    auto second = std::make_shared<WindowEntry>(Entry(workspace));
    second->Title = "second";
    workspace.Windows->push_back(second);
    const std::string inOrder = WorkspaceSignature::Compute(workspace);
    std::vector<std::shared_ptr<WindowEntry>>& entries = *workspace.Windows;
    // Swapping the pointers reorders the list without editing an entry, so order alone accounts
    // for the difference.
    entries[0].swap(entries[1]);
    EXPECT_NE(inOrder, WorkspaceSignature::Compute(workspace));
}

TEST(WorkspaceSignatureTest, AbsentPartsFail) {
    struct Row {
        const char* name;
        std::function<void(Workspace&)> change;
    };
    // Strings may be absent, but lists, their elements, nested objects and rectangles may not.
    // Compute throws for these instead of writing an empty field, so callers must pass a complete
    // workspace.
    const std::vector<Row> rows = {
        {"monitor list", [](Workspace& w) { w.Monitors = std::nullopt; }},
        {"window list", [](Workspace& w) { w.Windows = std::nullopt; }},
        {"monitor element", [](Workspace& w) { w.Monitors->front() = nullptr; }},
        {"entry element", [](Workspace& w) { w.Windows->front() = nullptr; }},
        {"match key", [](Workspace& w) { Entry(w).MatchKey = std::nullopt; }},
        {"launch", [](Workspace& w) { Entry(w).Launch = std::nullopt; }},
        {"placement", [](Workspace& w) { Entry(w).Placement = std::nullopt; }},
        {"bounds", [](Workspace& w) { Monitor(w).BoundsVirtual = std::nullopt; }},
        {"work area", [](Workspace& w) { Monitor(w).WorkAreaVirtual = std::nullopt; }},
        {"normal rectangle", [](Workspace& w) { Entry(w).Placement->NormalRectInMonitor = std::nullopt; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Workspace workspace = ExampleWorkspace();
        row.change(workspace);
        EXPECT_THROW(WorkspaceSignature::Compute(workspace), NullReferenceException);
    }
}

TEST(WorkspaceSignatureTest, RectWritesTheFourEdges) {
    EXPECT_EQ("0,0,1920,1080", WorkspaceSignature::Rect(RectModel(0, 0, 1920, 1080)));
    EXPECT_EQ("-1920,0,0,1080", WorkspaceSignature::Rect(RectModel(-1920, 0, 0, 1080)));
    EXPECT_EQ("-2147483648,2147483647,0,-1", WorkspaceSignature::Rect(RectModel(-2147483647 - 1, 2147483647, 0, -1)));
}

}  // namespace
}  // namespace quorvane
