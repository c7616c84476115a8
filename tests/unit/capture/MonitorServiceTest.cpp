/*
 * Checks how monitors are read from the system and the arithmetic that lets a window's place be
 * carried from one monitor layout to another. The fixture tests put monitors on the simulated
 * desktop and read them back through the service. The static tests feed rectangles and monitor
 * models directly to the rescaling, visibility, signature and coordinate functions. Most are
 * tables whose rows sit on a boundary, such as a rounding half, a touching edge or a 32-bit limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/services/MonitorService.h"
#include "unit/capture/CaptureDesktop.h"

namespace quorvane {
namespace {

// The work area is 40 shorter than the bounds, so a test can tell which of the two a function
// uses. Passing std::nullopt gives a monitor whose identity is absent.
std::shared_ptr<MonitorInfoModel> MonitorAt(RectModel bounds, OptString stableId = std::string{}) {
    auto monitor = std::make_shared<MonitorInfoModel>();
    monitor->StableId = std::move(stableId);
    monitor->BoundsVirtual = bounds;
    monitor->WorkAreaVirtual = RectModel(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom - 40);
    return monitor;
}

class MonitorServiceTest : public ::testing::Test {
protected:
    CaptureDesktop desktop;
    MonitorService service;
};

TEST_F(MonitorServiceTest, ListsEveryReadableMonitorInTheSystemsOrder) {
    SimMonitor left;
    left.DeviceName = "\\\\.\\DISPLAY2";
    left.Bounds = RECT{-1920, -120, 0, 960};
    left.Work = RECT{-1920, -120, 0, 920};
    left.DeviceInterfaceName = "\\\\?\\DISPLAY#DEL41A8#5&1a2b3c&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
    left.Dpi = 120;
    SimMonitor unreadable;
    // A monitor whose details cannot be read is skipped without ending the listing. The one added
    // after it still appears, at index 1.
    unreadable.InfoFails = true;
    SimMonitor primary;
    primary.DeviceName = "\\\\.\\DISPLAY1";
    primary.Bounds = RECT{0, 0, 2560, 1440};
    primary.Work = RECT{0, 0, 2560, 1400};
    primary.Primary = true;
    primary.Dpi = 144;
    desktop.Desktop().AddMonitor(left);
    desktop.Desktop().AddMonitor(unreadable);
    desktop.Desktop().AddMonitor(primary);

    const MonitorList monitors = service.GetMonitors();
    ASSERT_EQ(2u, monitors.size());
    EXPECT_EQ(*left.DeviceInterfaceName, monitors[0]->StableId);
    EXPECT_EQ("\\\\.\\DISPLAY2", monitors[0]->DeviceName);
    EXPECT_EQ(RectModel(-1920, -120, 0, 960), monitors[0]->BoundsVirtual);
    EXPECT_EQ(RectModel(-1920, -120, 0, 920), monitors[0]->WorkAreaVirtual);
    EXPECT_EQ(120, monitors[0]->Dpi);
    EXPECT_FALSE(monitors[0]->IsPrimary);
    // The primary monitor is given no interface name, so its identity is made of device name and
    // size. It also stays second: being primary does not move it to the front.
    EXPECT_EQ("\\\\.\\DISPLAY1|2560x1440", monitors[1]->StableId);
    EXPECT_EQ(144, monitors[1]->Dpi);
    EXPECT_TRUE(monitors[1]->IsPrimary);
}

// The interface name is preferred as identity; device name and size replace it when it is absent
// or blank. A DPI that is unknown or zero becomes 96, the Windows default of 100% scaling.
TEST_F(MonitorServiceTest, IdentityAndDpiFallBackWhenWindowsCannotTell) {
    struct Row {
        const char* name;
        std::optional<std::string> interfaceName;
        std::optional<std::uint32_t> dpi;
        std::string stableId;
        std::int32_t expectedDpi;
    };
    // Blank includes Unicode white space such as U+3000, not just spaces and tabs. The check does
    // not trim what is kept, so " ID " stays as it is.
    const std::vector<Row> rows = {
        {"interface name", "\\\\?\\DISPLAY#ABC#1", 96, "\\\\?\\DISPLAY#ABC#1", 96},
        {"no interface name", std::nullopt, 96, "\\\\.\\DISPLAY3|1280x1024", 96},
        {"empty interface name", "", 96, "\\\\.\\DISPLAY3|1280x1024", 96},
        {"white-space interface name", " \t\u3000", 96, "\\\\.\\DISPLAY3|1280x1024", 96},
        {"interface name with spaces around is kept as written", " ID ", 96, " ID ", 96},
        {"DPI query fails", "X", std::nullopt, "X", 96},
        {"DPI of zero", "X", 0u, "X", 96},
        {"high DPI", "X", 192u, "X", 192},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs an empty desktop; otherwise the monitors of earlier rows would pile up
        // and the size check would fail from the second row on.
        SimDesktopScope reset;
        SimMonitor monitor;
        monitor.DeviceName = "\\\\.\\DISPLAY3";
        // The left edge is not 0, so the expected 1280 can only be the width, 3200 - 1920, and not
        // the right edge.
        monitor.Bounds = RECT{1920, 0, 3200, 1024};
        monitor.DeviceInterfaceName = row.interfaceName;
        monitor.Dpi = row.dpi;
        desktop.Desktop().AddMonitor(monitor);
        const MonitorList monitors = service.GetMonitors();
        ASSERT_EQ(1u, monitors.size());
        EXPECT_EQ(row.stableId, monitors[0]->StableId);
        EXPECT_EQ(row.expectedDpi, monitors[0]->Dpi);
    }
}

TEST_F(MonitorServiceTest, ADeviceNameFillingItsWholeArrayIsReadWhole) {
    // The device name array of the Windows structure holds 32 characters, so this name leaves no
    // room for a terminating NUL. Reading has to end at the array's length as well as at a NUL.
    const std::string name(32, 'D');
    SimMonitor monitor;
    monitor.DeviceName = name;
    monitor.Bounds = RECT{0, 0, 800, 600};
    monitor.DeviceInterfaceName = std::nullopt;
    desktop.Desktop().AddMonitor(monitor);
    const MonitorList monitors = service.GetMonitors();
    ASSERT_EQ(1u, monitors.size());
    EXPECT_EQ(name, monitors[0]->DeviceName);
    EXPECT_EQ(name + "|800x600", monitors[0]->StableId);
}

TEST(MonitorServiceStatic, FallbackIdentityWritesNegativeSizes) {
    SimDesktopScope reset;
    // The size is right minus left and bottom minus top with the sign kept: 0 - 10 and 0 - 20.
    EXPECT_EQ("\\\\.\\DISPLAY9|-10x-20", MonitorService::BuildStableId("\\\\.\\DISPLAY9", RECT{10, 20, 0, 0}));
}

// Left, top, width and height are scaled and rounded one by one, and right and bottom are then
// added up from them. Scaling the right and bottom edges directly would give other results.
TEST(MonitorServiceStatic, RescaleRoundsHalfToEvenFromWidthAndHeight) {
    struct Row {
        const char* name;
        RectModel rect;
        std::int32_t from, to;
        RectModel expected;
    };
    // From 96 to 144 the factor is 1.5. In the first row left 1 gives 1.5, rounded to 2, and top 3
    // gives 4.5, rounded to 4; width and height 5 give 7.5, rounded to 8, so right is 10 and
    // bottom 12. For (3, 3, 6, 6) the width 3 becomes 4 and right is 4 + 4 = 8, where scaling the
    // edge 6 itself would give 9.
    const std::vector<Row> rows = {
        {"96 to 144: halves go to even", RectModel(1, 3, 6, 8), 96, 144, RectModel(2, 4, 10, 12)},
        {"96 to 120", RectModel(2, 6, 10, 10), 96, 120, RectModel(2, 8, 12, 13)},
        {"negative halves go to even", RectModel(-5, -3, -1, 1), 96, 48, RectModel(-2, -2, 0, 0)},
        {"down from 144 to 96", RectModel(-1920, 0, 0, 1080), 144, 96, RectModel(-1280, 0, 0, 720)},
        {"right comes from the rounded width", RectModel(3, 3, 6, 6), 96, 144, RectModel(4, 4, 8, 8)},
        {"results beyond 32 bits saturate", RectModel(2'000'000'000, 0, 2'000'000'001, 1), 96, 192,
         RectModel(std::numeric_limits<std::int32_t>::max(), 0, std::numeric_limits<std::int32_t>::min() + 1, 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, MonitorService::RescaleForDpi(row.rect, row.from, row.to));
    }
}

// Zero, negative and equal values all leave the rectangle as it is. Its coordinates are ones that
// a factor of 1.5 would change, so any scaling would show.
TEST(MonitorServiceStatic, RescaleWithoutAUsableDpiPairReturnsAnEqualCopy) {
    struct Row {
        const char* name;
        std::int32_t from, to;
    };
    const std::vector<Row> rows = {{"from 0", 0, 144}, {"to 0", 96, 0}, {"negative", -96, 144}, {"equal", 120, 120}};
    const RectModel rect(1, 3, 6, 8);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RectModel copy = MonitorService::RescaleForDpi(rect, row.from, row.to);
        EXPECT_EQ(rect, copy);
        EXPECT_NE(&rect, &copy);
    }
}

// The share is the overlap with a single monitor divided by the rectangle's own area, and reaching
// the fraction exactly is enough. Some overlap is needed even for a fraction of 0, so touching
// edges and empty rectangles do not count.
TEST(MonitorServiceStatic, VisibilityNeedsOneMonitorToShowTheFraction) {
    const MonitorList sideBySide = {MonitorAt(RectModel(0, 0, 1000, 1000)), MonitorAt(RectModel(1000, 0, 2000, 1000))};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        RectModel rect;
        double fraction;
        bool visible;
    };
    // (500, 0, 1500, 1000) has 0.5 of its area on each monitor: enough for 0.2, but not for 0.6,
    // although together they cover it fully. (800, 0, 1800, 100) has 800 of its 1000 columns on
    // the second monitor, exactly 0.8. The row at y = 970 lies below the work area, which ends at
    // 960, and still counts in full because the bounds are what matters.
    const std::vector<Row> rows = {
        {"half on each monitor, 0.2", RectModel(500, 0, 1500, 1000), 0.2, true},
        {"half on each monitor, 0.6: halves are not added", RectModel(500, 0, 1500, 1000), 0.6, false},
        {"exactly the fraction", RectModel(800, 0, 1800, 100), 0.8, true},
        {"one pixel overlap with fraction 0", RectModel(1999, 999, 3000, 3000), 0.0, true},
        {"touching edge only", RectModel(2000, 0, 2500, 500), 0.0, false},
        {"zero width", RectModel(100, 100, 100, 400), 0.0, false},
        {"zero height", RectModel(100, 100, 400, 100), 0.0, false},
        {"fraction that is not a number", RectModel(100, 100, 400, 400), nan, false},
        {"inside the bounds but below the work area", RectModel(100, 970, 200, 1000), 1.0, true},
        {"edges far apart do not wrap into an overlap",
         RectModel(std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::min() + 10, 10), 0.0,
         false},
        {"a rectangle wider than 32 bits can say",
         RectModel(std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 10), 0.5,
         true},
        {"far off screen", RectModel(-5000, -5000, -4000, -4000), 0.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.visible, MonitorService::IsRectVisibleOnAny(row.rect, sideBySide, row.fraction));
    }
    EXPECT_FALSE(MonitorService::IsRectVisibleOnAny(RectModel(0, 0, 10, 10), MonitorList{}, 0.0));
}

// The same set of monitors gives the same text whatever order the system lists them in, apart from
// identities that differ only in case: those keep their order. A case-sensitive sort would give
// "B|C|a" for the first row.
TEST(MonitorServiceStatic, SignatureSortsIgnoringCaseStablyAndJoins) {
    struct Row {
        const char* name;
        std::vector<OptString> ids;
        std::string signature;
    };
    const std::vector<Row> rows = {
        {"mixed case", {"B", "a", "C"}, "a|B|C"},
        {"empty list", {}, ""},
        {"equal ignoring case keep their order", {"x", "B", "X", "b"}, "B|b|x|X"},
        {"absent identity first, joined as empty", {"m", std::nullopt, "A"}, "|A|m"},
        {"fallback identities",
         {"\\\\.\\DISPLAY2|1920x1080", "\\\\.\\DISPLAY1|2560x1440"},
         "\\\\.\\DISPLAY1|2560x1440|\\\\.\\DISPLAY2|1920x1080"},
        {"non-ASCII letters compare by their upper case", {"\u00e9b", "\u00c9a"}, "\u00c9a|\u00e9b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MonitorList monitors;
        for (const OptString& id : row.ids) monitors.push_back(MonitorAt(RectModel(), id));
        EXPECT_EQ(row.signature, MonitorService::Signature(monitors));
        // Both ways of passing the list must agree, as a signature made from one may be compared
        // with a signature made from the other.
        EXPECT_EQ(row.signature, MonitorService::Signature(ObjectList<MonitorInfoModel>(monitors)));
    }
}

// An absent list is an error, unlike the empty list in the table above, which has a signature.
TEST(MonitorServiceStatic, SignatureOfAnAbsentListThrows) {
    EXPECT_THROW(MonitorService::Signature(ObjectList<MonitorInfoModel>()), NullReferenceException);
}

TEST(MonitorServiceStatic, RelativeRectanglesRoundTripThroughTheBoundsOrigin) {
    const auto monitor = MonitorAt(RectModel(-1920, -300, 0, 780));
    // The work area starts 40 to the right of the bounds. Measured from the bounds, left is -1800
    // + 1920 = 120; measured from the work area it would be 80.
    monitor->WorkAreaVirtual = RectModel(-1880, -300, 0, 740);
    const RectModel rect(-1800, -250, -900, 400);
    const RectModel relative = MonitorService::ToMonitorRelative(rect, *monitor);
    EXPECT_EQ(RectModel(120, 50, 1020, 700), relative);
    EXPECT_EQ(rect, MonitorService::FromMonitorRelative(relative, *monitor->BoundsVirtual));
}

}  // namespace
}  // namespace quorvane
