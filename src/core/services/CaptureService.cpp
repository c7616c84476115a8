#include "core/services/CaptureService.h"

#include <map>

#include "core/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/platform/SystemInfo.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

// Makes all spellings of an executable name one map key, so App.exe and app.exe share a counter.
struct IgnoreCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return Text::CompareIgnoreCase(a, b) < 0; }
};

// Right and bottom edges are exclusive: with monitors at 0 to 1920 and 1920 to 3840, x = 1920
// belongs to the second alone.
bool Contains(const RectModel& bounds, std::int32_t x, std::int32_t y) {
    return bounds.Left <= x && x < bounds.Right && bounds.Top <= y && y < bounds.Bottom;
}

// Differences and squares kept exact: a 32-bit difference would wrap and let a far monitor
// look near.
unsigned __int128 SquaredDistance(const RectModel& bounds, std::int32_t x, std::int32_t y) {
    const std::int64_t dx = std::int64_t{bounds.CenterX()} - x;
    const std::int64_t dy = std::int64_t{bounds.CenterY()} - y;
    // A difference can come close to 2^32 and its square close to 2^64, so the sum of two squares
    // needs more than 64 bits.
    const auto absX = static_cast<unsigned __int128>(dx < 0 ? -dx : dx);
    const auto absY = static_cast<unsigned __int128>(dy < 0 ? -dy : dy);
    return absX * absX + absY * absY;
}

std::shared_ptr<WindowEntry> MakeEntry(const LiveWindow& window, const MonitorInfoModel& monitor,
                                       std::int32_t instanceHint, DateTimeOffset captureTime) {
    auto entry = std::make_shared<WindowEntry>();
    WindowMatchKey& key = *entry->MatchKey;
    key.ExePath = window.ExePath;
    key.ExeName = window.ExeName;
    key.WindowClass = window.ClassName;
    key.Aumid = window.Aumid;
    auto [launch, restorable] = CaptureService::BuildLaunch(window);
    entry->Launch = std::move(launch);
    PlacementInfo& placement = *entry->Placement;
    placement.MonitorStableId = monitor.StableId;
    placement.State = window.State;
    // Stored from the monitor's corner: a left of 2000 on a monitor starting at 1920 becomes 80.
    placement.NormalRectInMonitor = MonitorService::ToMonitorRelative(window.NormalRect, monitor);
    placement.DpiAtCapture = monitor.Dpi;
    entry->InstanceHint = instanceHint;
    entry->Title = window.Title;
    entry->LastSeenUtc = captureTime;
    entry->Restorable = restorable;
    return entry;
}

}  // namespace

Workspace CaptureService::CaptureNew(const std::string& name, const AppSettings& settings) const {
    Workspace workspace;
    workspace.Id = SystemInfo::NewGuidHex();
    workspace.Name = name;
    workspace.CreatedUtc = DateTimeOffset::FromUtcTicks(Clock::UtcNowTicks());
    workspace.UpdatedUtc = DateTimeOffset::FromUtcTicks(Clock::UtcNowTicks());
    PopulateFromCurrentState(workspace, settings);
    return workspace;
}

void CaptureService::Recapture(Workspace& workspace, const AppSettings& settings) const {
    Required(workspace.Monitors, "Monitors").clear();
    Required(workspace.Windows, "Windows").clear();
    PopulateFromCurrentState(workspace, settings);
    workspace.UpdatedUtc = DateTimeOffset::FromUtcTicks(Clock::UtcNowTicks());
}

void CaptureService::PopulateFromCurrentState(Workspace& workspace, const AppSettings& settings) const {
    const MonitorList monitors = monitors_.GetMonitors();
    workspace.Monitors = monitors;
    const LiveWindowList windows = enumerator_.Enumerate(&settings);
    auto& entries = Required(workspace.Windows, "Windows");
    std::map<std::string, std::int32_t, IgnoreCaseLess> seenPerExe;
    const DateTimeOffset captureTime = DateTimeOffset::FromUtcTicks(Clock::UtcNowTicks());
    for (const auto& window : windows) {
        const auto monitor = FindMonitorForRect(window->NormalRect, monitors);
        if (!monitor) continue;
        std::int32_t& seen = seenPerExe[window->ExeName];
        entries.push_back(MakeEntry(*window, *monitor, seen, captureTime));
        ++seen;
    }
}

std::pair<LaunchInfo, bool> CaptureService::BuildLaunch(const LiveWindow& window) {
    LaunchInfo launch;
    if (window.Aumid && !window.Aumid->empty()) {
        launch.Type = LaunchType::Aumid;
        launch.Aumid = window.Aumid;
        return {launch, true};
    }
    launch.Type = LaunchType::Exe;
    if (window.ExePath.empty()) return {launch, false};
    launch.ExePath = window.ExePath;
    const std::string_view folder = PathText::FolderPart(window.ExePath);
    if (!folder.empty()) launch.WorkingDir = std::string(folder);
    return {launch, true};
}

std::shared_ptr<MonitorInfoModel> CaptureService::FindMonitorForRect(const RectModel& rect,
                                                                     const MonitorList& monitors) {
    if (monitors.empty()) return nullptr;
    const std::int32_t cx = rect.CenterX();
    const std::int32_t cy = rect.CenterY();
    for (const auto& monitor : monitors) {
        if (Contains(Required(Required(monitor, "Monitor").BoundsVirtual, "BoundsVirtual"), cx, cy)) return monitor;
    }
    // Outside every monitor: the nearest centre wins, the first listed among equals.
    std::shared_ptr<MonitorInfoModel> nearest = monitors.front();
    // The largest 128-bit value, so the first real distance replaces it.
    unsigned __int128 best = ~static_cast<unsigned __int128>(0);
    for (const auto& monitor : monitors) {
        // BoundsVirtual needs no check here, because the loop above has already required it for
        // each monitor.
        const unsigned __int128 distance = SquaredDistance(*monitor->BoundsVirtual, cx, cy);
        if (distance < best) {
            best = distance;
            nearest = monitor;
        }
    }
    return nearest;
}

}  // namespace quorvane
