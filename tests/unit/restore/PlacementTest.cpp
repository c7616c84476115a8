/*
 * Checks how RestoreService puts a window at its saved place, from choosing the target monitor to
 * the exact order of desktop calls. The path through PlaceWindow runs on the simulated desktop:
 * monitors are registered first, Place then adds a window and returns the recorded calls as short
 * texts. ResolveTargetMonitor, ClampToWorkArea and ApplyPlacement are also called directly, with
 * hand-built input where no desktop is needed. Expected texts carry raw Win32 show commands: 9
 * restores, 3 maximizes, 6 minimizes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/restore/RestoreFixture.h"

namespace quorvane {
namespace {

using restoretest::RestoreFixture;
using Lines = std::vector<std::string>;

// The base fixture registers no monitor by itself, so a test that needs one adds it before calling
// Place, which reads the monitor list at that moment.
class PlacementTest : public RestoreFixture {
protected:
    static SimMonitor Monitor(RECT bounds, RECT work, bool primary, const std::string& id, std::uint32_t dpi = 96) {
        SimMonitor monitor;
        monitor.Bounds = bounds;
        monitor.Work = work;
        monitor.Primary = primary;
        monitor.DeviceName = "\\\\.\\" + id;
        monitor.DeviceInterfaceName = id;
        monitor.Dpi = dpi;
        return monitor;
    }

    // Places a window of a new process through PlaceWindow; the calls it made.
    Lines Place(const WindowEntry& entry, bool expectedResult = true) {
        const HWND window = AddAppWindow(MakeFile("app.exe"), RECT{0, 0, 10, 10});
        // Dropping earlier records leaves only what PlaceWindow does in the returned list.
        Desktop().ClearCalls();
        EXPECT_EQ(expectedResult, service_.PlaceWindow(window, entry, monitors_.GetMonitors()));
        return CallTexts();
    }

    // Overrides the MON-A id that Entry sets. The rectangle is relative to the monitor's corner
    // and measured in pixels at the given DPI, so both values matter when the target differs.
    static std::shared_ptr<WindowEntry> SavedOn(const std::string& monitorId, RectModel rect, std::int32_t dpi = 96) {
        auto entry = Entry(MakeFile("app.exe"), rect);
        entry->Placement->MonitorStableId = monitorId;
        entry->Placement->DpiAtCapture = dpi;
        return entry;
    }
};

TEST_F(PlacementTest, RescalesForTheTargetDpiAndMovesOntoItsBounds) {
    Desktop().AddMonitor(Monitor(RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true, "MON-A"));
    Desktop().AddMonitor(Monitor(RECT{1920, 0, 4800, 1620}, RECT{1920, 0, 4800, 1560}, false, "MON-B", 144));

    // The scale is 144 / 96 = 1.5, so the saved rectangle becomes (150, 150, 1350, 1050), and the
    // monitor's left edge adds 1920 to both x values. The lower-case id also has to find MON-B, or
    // the primary would be used unscaled.
    const Lines calls = Place(*SavedOn("mon-b", RectModel(100, 100, 900, 700)));

    // (2070, 150, 3270, 1050).
    EXPECT_EQ((Lines{"ShowWindow 9", "SetWindowPos 2070,150 1200x900"}), calls);
    // The result lies wholly on MON-B, so no clamping is reported.
    EXPECT_EQ(Lines{}, LogLines());
}

TEST_F(PlacementTest, ResolvesTheTargetBySavedIdThenPrimaryThenFirst) {
    struct Row {
        const char* name;
        OptString savedId;
        std::vector<std::pair<OptString, bool>> monitors;  // id, primary
        int expectedIndex;                                 // -1: none
    };
    // The order is saved id, then primary, then first in the list. An absent id counts as a value
    // of its own: it equals another absent id, even ahead of a primary, but not an empty string,
    // so that row falls through to the primary.
    const std::vector<Row> rows = {
        {"saved id, ignoring case", "mon-b", {{"MON-A", true}, {"MON-B", false}}, 1},
        {"first of two with the id", "MON-B", {{"MON-B", false}, {"mon-b", false}}, 0},
        {"unknown id: the primary", "MON-X", {{"MON-A", false}, {"MON-B", true}}, 1},
        {"unknown id, no primary: the first", "MON-X", {{"MON-A", false}, {"MON-B", false}}, 0},
        {"two absent ids agree", std::nullopt, {{"MON-A", true}, {std::nullopt, false}}, 1},
        {"absent saved id does not agree with an empty one", std::nullopt, {{"", false}, {"MON-B", true}}, 1},
        {"no monitors", "MON-A", {}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MonitorList monitors;
        for (const auto& [id, primary] : row.monitors) {
            auto monitor = std::make_shared<MonitorInfoModel>();
            monitor->StableId = id;
            monitor->IsPrimary = primary;
            monitors.push_back(monitor);
        }
        WindowEntry entry;
        entry.Placement->MonitorStableId = row.savedId;
        const auto target = service_.ResolveTargetMonitor(entry, monitors);
        // Shared pointers compare by address, so the answer must be the very object from the list.
        // The test for a negative index comes first because the empty list has nothing to index.
        EXPECT_EQ(row.expectedIndex < 0 ? nullptr : monitors[row.expectedIndex], target);
    }
}

TEST_F(PlacementTest, WithoutMonitorsNothingIsPlaced) {
    // The window exists and only the monitors are absent: the result is false, one warning is
    // logged and the window is left untouched.
    const Lines calls = Place(*SavedOn("MON-A", RectModel(0, 0, 800, 600)), false);
    EXPECT_EQ(Lines{}, calls);
    EXPECT_EQ(Lines{"[WARN] Nessun monitor disponibile per il posizionamento."}, LogLines());
}

TEST_F(PlacementTest, ClampsIntoTheWorkArea) {
    struct Row {
        const char* name;
        RectModel rect;
        RectModel workArea;
        RectModel expected;
    };
    // Size is limited first, then the position is shifted. An 800x600 rectangle beyond the lower
    // right corner ends at left 1920 - 800 = 1120 and top 1040 - 600 = 440, while 2500x1500
    // shrinks to the full 1920x1040. For the monitor at negative x only the left edge moves, since
    // top 100 is already between 40 and 1080.
    const std::vector<Row> rows = {
        {"off screen", RectModel(5000, 5000, 5800, 5600), RectModel(0, 0, 1920, 1040),
         RectModel(1120, 440, 1920, 1040)},
        {"larger than the work area", RectModel(3000, 3000, 5500, 4500), RectModel(0, 0, 1920, 1040),
         RectModel(0, 0, 1920, 1040)},
        {"above and left of it", RectModel(-900, -700, -100, -100), RectModel(0, 0, 1920, 1040),
         RectModel(0, 0, 800, 600)},
        {"a work area left of the primary", RectModel(-5000, 100, -4000, 600), RectModel(-1920, 40, 0, 1080),
         RectModel(-1920, 100, -920, 600)},
        {"already inside", RectModel(10, 20, 110, 220), RectModel(0, 0, 1920, 1040), RectModel(10, 20, 110, 220)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MonitorInfoModel monitor;
        monitor.WorkAreaVirtual = row.workArea;
        EXPECT_EQ(row.expected, RestoreService::ClampToWorkArea(row.rect, monitor));
    }
}

TEST_F(PlacementTest, ClampsOnlyWhatNoMonitorShowsAFifthOf) {
    struct Row {
        const char* name;
        RectModel saved;
        Lines calls;
        Lines log;
    };
    // The visible share decides. From x = 1520, 400 of 800 pixels are on the monitor and the
    // window may keep hanging over the edge; from x = 1840 only 80 are, a tenth, so it is pulled
    // back to 1120 and the log says so.
    const std::vector<Row> rows = {
        {"off every monitor",
         RectModel(5000, 5000, 5800, 5600),
         {"ShowWindow 9", "SetWindowPos 1120,440 800x600"},
         {"[INFO] Rect fuori schermo, clampato a \\\\.\\MON-A"}},
        {"half on the monitor", RectModel(1520, 0, 2320, 600), {"ShowWindow 9", "SetWindowPos 1520,0 800x600"}, {}},
        {"a tenth on the monitor",
         RectModel(1840, 0, 2640, 600),
         {"ShowWindow 9", "SetWindowPos 1120,0 800x600"},
         {"[INFO] Rect fuori schermo, clampato a \\\\.\\MON-A"}},
    };
    Desktop().AddMonitor(Monitor(RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true, "MON-A"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The log grows across rows, so it is emptied for the comparison to see one row's lines.
        ClearLog();
        EXPECT_EQ(row.calls, Place(*SavedOn("MON-A", row.saved)));
        EXPECT_EQ(row.log, LogLines());
    }
}

// The returned value depends on the state. Maximized succeeds even if the move failed, normal
// reports the move itself, and minimized follows whether the window was visible before, which is
// what ShowWindow returns.
TEST_F(PlacementTest, EachStateHasItsCallSequence) {
    struct Row {
        const char* name;
        WindowStateKind state;
        bool visible;
        bool moveFails;
        Lines calls;
        bool expected;
    };
    // Restoring comes before the move and maximizing after it. Minimizing has no restore step, so
    // the window does not flash up on its way down.
    const Lines restoreMoveMaximize = {"ShowWindow 9", "SetWindowPos 100,50 800x600", "ShowWindow 3"};
    const Lines moveMinimize = {"SetWindowPos 100,50 800x600", "ShowWindow 6"};
    const Lines restoreMove = {"ShowWindow 9", "SetWindowPos 100,50 800x600"};
    // The value 9 lies outside the enumeration and is treated as normal. A failing move still
    // appears among the calls, and the maximize step still follows it.
    const std::vector<Row> rows = {
        {"maximized", WindowStateKind::Maximized, true, false, restoreMoveMaximize, true},
        {"maximized, the move failing", WindowStateKind::Maximized, true, true, restoreMoveMaximize, true},
        {"minimized", WindowStateKind::Minimized, true, false, moveMinimize, true},
        {"minimized, hidden before", WindowStateKind::Minimized, false, false, moveMinimize, false},
        {"normal", WindowStateKind::Normal, true, false, restoreMove, true},
        {"normal, the move failing", WindowStateKind::Normal, true, true, restoreMove, false},
        {"a state outside the members", static_cast<WindowStateKind>(9), true, false, restoreMove, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HWND window = AddAppWindow(MakeFile("app.exe"), RECT{0, 0, 10, 10});
        Desktop().UpdateWindow(window, [&](SimWindow& w) { w.Visible = row.visible; });
        // The failure is set for this one window, and each row has a new window, so it does not
        // carry over to the next row.
        if (row.moveFails) Desktop().FailSetWindowPos(window);
        Desktop().ClearCalls();

        EXPECT_EQ(row.expected, RestoreService::ApplyPlacement(window, RectModel(100, 50, 900, 650), row.state));
        EXPECT_EQ(row.calls, CallTexts());
    }
}

// Shows why the move precedes maximizing: the placed rectangle must survive as the one the window
// returns to when the user restores it.
TEST_F(PlacementTest, AMaximizedWindowKeepsThePlacedRectangleAsItsNormalOne) {
    const HWND window = AddAppWindow(MakeFile("app.exe"), RECT{0, 0, 10, 10});
    ASSERT_TRUE(RestoreService::ApplyPlacement(window, RectModel(100, 50, 900, 650), WindowStateKind::Maximized));
    const SimWindow placed = *Desktop().GetWindow(window);
    EXPECT_EQ(3u, placed.ShowCmd);
    EXPECT_EQ((std::vector<std::int32_t>{100, 50, 900, 650}),
              (std::vector<std::int32_t>{placed.NormalPosition.left, placed.NormalPosition.top,
                                         placed.NormalPosition.right, placed.NormalPosition.bottom}));
}

TEST_F(PlacementTest, AMinimizedWindowIsMovedWithoutBeingRestoredFirst) {
    // The last argument starts the window minimized (show command 2), the case in which a restore
    // call would be visible to the user.
    const HWND window = AddAppWindow(MakeFile("app.exe"), RECT{0, 0, 10, 10}, "AppWnd", 2);
    Desktop().ClearCalls();
    RestoreService::ApplyPlacement(window, RectModel(100, 50, 900, 650), WindowStateKind::Minimized);
    EXPECT_EQ((Lines{"SetWindowPos 100,50 800x600", "ShowWindow 6"}), CallTexts());
    // Command 6 minimizes and the window then reports state 2, so the two numbers differ on
    // purpose.
    EXPECT_EQ(2u, Desktop().GetWindow(window)->ShowCmd);
}

}  // namespace
}  // namespace quorvane
