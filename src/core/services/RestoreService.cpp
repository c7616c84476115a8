#include "core/services/RestoreService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <unordered_set>
#include <vector>

#include "core/Exceptions.h"
#include "core/logging/Log.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/services/WindowMatcher.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

// A window keeps its computed place if at least a fifth of its area lies on one monitor.
constexpr double VisibleFraction = 0.2;

bool HasText(const OptString& text) { return text && !text->empty(); }

// Two absent values match, but an absent value and an empty text do not.
bool EqualsIgnoreCaseOrBothAbsent(const OptString& a, const OptString& b) {
    if (!a || !b) return !a && !b;
    return Text::EqualsIgnoreCase(*a, *b);
}

// The edge limited to [low, max(low, high)].
std::int64_t ClampEdge(std::int64_t edge, std::int64_t low, std::int64_t high) {
    // std::clamp is undefined when the low bound exceeds the high one, so the high bound is raised
    // first.
    return std::clamp(edge, low, std::max(low, high));
}

const char* TypeName(LaunchType type) { return type == LaunchType::Aumid ? "Aumid" : "Exe"; }

std::string HexUpper(HWND handle) {
    // Two hexadecimal digits for each byte are enough for any handle value.
    char digits[2 * sizeof(HWND)];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), handle, 16).ptr;
    std::string text(digits, end);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Executable names that a restore never starts, compared ignoring case.
class NoRelaunchSet {
public:
    explicit NoRelaunchSet(const AppSettings* settings) {
        if (settings && settings->NoRelaunchExeNames) {
            for (const auto& name : *settings->NoRelaunchExeNames) {
                if (name) names_.push_back(*name);
            }
        }
        // The default counts only when the settings give no name; a list with one other name
        // leaves explorer.exe out.
        if (names_.empty()) names_.push_back("explorer.exe");
    }

    bool Contains(const std::string& exe) const {
        return std::any_of(names_.begin(), names_.end(),
                           [&](const std::string& name) { return Text::EqualsIgnoreCase(name, exe); });
    }

private:
    std::vector<std::string> names_;
};

// The entries that take part, checked whole before any of them is handled: a document
// without one of these parts is refused as a whole.
std::vector<std::shared_ptr<WindowEntry>> RestorableEntries(const Workspace& workspace) {
    std::vector<std::shared_ptr<WindowEntry>> entries;
    for (const auto& entry : Required(workspace.Windows, "Windows")) {
        // Entries that are not restorable are passed over before their parts are checked, so a
        // missing part there refuses nothing.
        if (!Required(entry, "WindowEntry").Restorable) continue;
        Required(entry->MatchKey, "MatchKey");
        Required(Required(entry->Placement, "Placement").NormalRectInMonitor, "NormalRectInMonitor");
        entries.push_back(entry);
    }
    return entries;
}

struct RestoreRun {
    const RestoreService& service;
    const MonitorList& monitors;
    const NoRelaunchSet& noRelaunch;
    bool dryRun;
    RestoreReport& report;

    void Reuse(const MatchResult& match, const std::string& exe) const {
        const HWND window = match.Match()->Hwnd;
        Log::Write("INFO", "RIUSO hwnd 0x" + HexUpper(window) + " per " + Text::EscapeControls(exe) + " (score " +
                               RestoreService::FormatScore(match.Score()) + ")");
        if (dryRun) return;
        if (service.PlaceWindow(window, *match.Entry(), monitors)) {
            ++report.Repositioned;
        } else {
            ++report.Skipped;
        }
    }

    void StartOrSkip(const WindowEntry& entry, const std::string& exe) const {
        if (noRelaunch.Contains(exe)) {
            Log::Write("INFO",
                       "SALTATA (no-relaunch): " + Text::EscapeControls(exe) + " non aperta, evito il doppione");
            ++report.Skipped;
            return;
        }
        const LaunchInfo& launch = Required(entry.Launch, "Launch");
        if (!RestoreService::IsLaunchTargetAvailable(launch)) {
            const std::string target = launch.ExePath ? *launch.ExePath : launch.Aumid.value_or("");
            Log::Write("INFO", "SALTATA (app non installata): " + Text::EscapeControls(exe) + " → " +
                                   Text::EscapeControls(target));
            ++report.Skipped;
            return;
        }
        Log::Write("INFO", "LANCIO " + Text::EscapeControls(exe) + " (" + TypeName(launch.Type) + ")");
        if (dryRun) return;
        if (service.LaunchAndPlace(entry, monitors)) {
            ++report.Launched;
        } else {
            ++report.Failed;
        }
    }

    // Counters change only as an entry's last act, so a failing entry counts once, as failed.
    void HandleGuarded(const MatchResult& match) const {
        const std::string exe = match.Entry()->MatchKey->ExeName.value_or("");
        try {
            if (match.IsMatched()) {
                Reuse(match, exe);
            } else {
                StartOrSkip(*match.Entry(), exe);
            }
        } catch (...) {
            ++report.Failed;
            Log::Error("Restore voce " + Text::EscapeControls(exe) + " fallito", std::current_exception());
        }
    }
};

}  // namespace

RestoreReport RestoreService::Restore(const Workspace& workspace, const AppSettings* settings, bool dryRun) const {
    RestoreReport report;
    const MonitorList monitors = monitors_.GetMonitors();
    const LiveWindowList windows = enumerator_.Enumerate(nullptr);
    const NoRelaunchSet noRelaunch(settings);
    const auto entries = RestorableEntries(workspace);
    const auto matches = WindowMatcher::MatchAll(entries, windows, MinimumScore);

    const RestoreRun run{*this, monitors, noRelaunch, dryRun, report};
    for (const MatchResult& match : matches) run.HandleGuarded(match);

    Log::Write("INFO",
               "Restore '" + Text::EscapeControls(workspace.Name.value_or("")) + "' completato: " + report.ToString());
    return report;
}

bool RestoreService::IsLaunchTargetAvailable(const LaunchInfo& launch) {
    switch (launch.Type) {
        case LaunchType::Exe:
            return HasText(launch.ExePath) && FileSystem::FileExists(*launch.ExePath);
        case LaunchType::Aumid:
            // An application id has no file to look up, so any non-empty one passes here;
            // ProcessLauncher checks its characters before starting it.
            return HasText(launch.Aumid);
    }
    return false;
}

bool RestoreService::LaunchAndPlace(const WindowEntry& entry, const MonitorList& monitors) const {
    // An absent name equals no window's name, not even the empty one of an unreadable process.
    const OptString& name = Required(entry.MatchKey, "MatchKey").ExeName;
    const std::string exe = name.value_or("");
    std::unordered_set<HWND> before;
    for (const auto& window : enumerator_.Enumerate(nullptr)) before.insert(window->Hwnd);

    // The result does not matter: a refused start, and every start by application id,
    // wait for a new window all the same.
    launcher_.Launch(Required(entry.Launch, "Launch"));
    const std::int64_t deadline = Clock::MonotonicMilliseconds() + LaunchWaitMilliseconds;
    while (Clock::MonotonicMilliseconds() < deadline) {
        Clock::SleepMilliseconds(LaunchPollMilliseconds);
        for (const auto& window : enumerator_.Enumerate(nullptr)) {
            if (!before.contains(window->Hwnd) && name && Text::EqualsIgnoreCase(window->ExeName, exe)) {
                return PlaceWindow(window->Hwnd, entry, monitors);
            }
        }
    }
    Log::Write("WARN", "Finestra di " + Text::EscapeControls(exe) + " non comparsa entro il timeout.");
    return false;
}

bool RestoreService::PlaceWindow(HWND window, const WindowEntry& entry, const MonitorList& monitors) const {
    const auto target = ResolveTargetMonitor(entry, monitors);
    if (!target) {
        Log::Write("WARN", "Nessun monitor disponibile per il posizionamento.");
        return false;
    }
    const PlacementInfo& placement = Required(entry.Placement, "Placement");
    // The scaling must come before the monitor's corner is added, or the corner would be scaled
    // too. From 96 to 144 DPI on a monitor starting at 1920, a left of 100 becomes 150 and then
    // 2070.
    const RectModel rescaled = MonitorService::RescaleForDpi(
        Required(placement.NormalRectInMonitor, "NormalRectInMonitor"), placement.DpiAtCapture, target->Dpi);
    RectModel rect = MonitorService::FromMonitorRelative(rescaled, Required(target->BoundsVirtual, "BoundsVirtual"));
    // Any monitor may show enough of the window, but a rectangle that fails on all of them is
    // pulled onto the target's work area.
    if (!MonitorService::IsRectVisibleOnAny(rect, monitors, VisibleFraction)) {
        rect = ClampToWorkArea(rect, *target);
        Log::Write("INFO", "Rect fuori schermo, clampato a " + target->DeviceName.value_or(""));
    }
    return ApplyPlacement(window, rect, placement.State);
}

std::shared_ptr<MonitorInfoModel> RestoreService::ResolveTargetMonitor(const WindowEntry& entry,
                                                                       const MonitorList& monitors) const {
    const OptString& wanted = Required(entry.Placement, "Placement").MonitorStableId;
    const auto saved = std::find_if(monitors.begin(), monitors.end(), [&](const auto& monitor) {
        return EqualsIgnoreCaseOrBothAbsent(monitor->StableId, wanted);
    });
    // The saved monitor comes first, then the primary one, then the first listed; null is left for
    // an empty list.
    if (saved != monitors.end()) return *saved;
    const auto primary =
        std::find_if(monitors.begin(), monitors.end(), [](const auto& monitor) { return monitor->IsPrimary; });
    if (primary != monitors.end()) return *primary;
    return monitors.empty() ? nullptr : monitors.front();
}

RectModel RestoreService::ClampToWorkArea(const RectModel& rect, const MonitorInfoModel& monitor) {
    const RectModel& area = Required(monitor.WorkAreaVirtual, "WorkAreaVirtual");
    // 64-bit, so that no bound overflows for odd rectangles.
    const std::int64_t width = std::min(rect.Width(), area.Width());
    const std::int64_t height = std::min(rect.Height(), area.Height());
    // The size has already been cut to the work area, so both edges can fit. In an area from 0 to
    // 1920, a window 800 wide at 1800 moves to 1120 and ends at 1920.
    const std::int64_t left = ClampEdge(rect.Left, area.Left, area.Right - width);
    const std::int64_t top = ClampEdge(rect.Top, area.Top, area.Bottom - height);
    return RectModel(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                     static_cast<std::int32_t>(left + width), static_cast<std::int32_t>(top + height));
}

// The answer is the success of the move for a normal window, but the earlier visibility for a
// maximized or minimized one. Reuse and LaunchAndPlace pass it on to the counters.
bool RestoreService::ApplyPlacement(HWND window, const RectModel& rect, WindowStateKind state) {
    const auto move = [&] {
        return NativeMethods::SetWindowPos(window, 0, rect.Left, rect.Top, rect.Width(), rect.Height(),
                                           SetWindowPosFlags::SWP_NOZORDER_NOACTIVATE) != 0;
    };
    const auto show = [&](ShowWindowCommand command) { return NativeMethods::ShowWindow(window, command) != 0; };
    // ShowWindow answers whether the window was visible before the call.
    switch (state) {
        case WindowStateKind::Maximized:
            // Restored before the move, so that the rectangle applies to the normal window and is
            // where it returns when no longer maximized.
            show(ShowWindowCommand::SW_RESTORE);
            move();
            return show(ShowWindowCommand::SW_MAXIMIZE);
        case WindowStateKind::Minimized:
            move();
            return show(ShowWindowCommand::SW_MINIMIZE);
        // A value outside the three cases also leaves the switch and is treated as normal.
        case WindowStateKind::Normal:
            break;
    }
    // A minimized or maximized window must return to its normal state before its rectangle is set;
    // the answer of this call is not used.
    show(ShowWindowCommand::SW_RESTORE);
    return move();
}

std::string RestoreService::FormatScore(double score) {
    // NaN and infinity are answered first, because the remainder below would be NaN for them and
    // cannot be cast to int.
    if (std::isnan(score)) return "NaN";
    if (std::isinf(score)) return score > 0 ? "Infinity" : "-Infinity";
    // Whole tenths, halves away from zero; digits written without any locale.
    const double tenths = std::round(std::fabs(score) * 10.0);
    // The last digit is split from the whole part: 0.25 gives 3 tenths and "0.3", while 7.96 gives
    // 80 tenths and plain "8".
    const int tenth = static_cast<int>(std::fmod(tenths, 10.0));
    // Fixed notation writes every digit of the whole part, up to 309 for the largest double.
    char digits[400];
    const auto end =
        std::to_chars(std::begin(digits), std::end(digits), std::floor(tenths / 10.0), std::chars_format::fixed, 0).ptr;
    // The sign needs at least one tenth, so -0.04 is written as "0" and not "-0".
    std::string text = (score < 0 && tenths > 0 ? "-" : "") + std::string(digits, end);
    if (tenth != 0) text += "." + std::to_string(tenth);
    return text;
}

}  // namespace quorvane
