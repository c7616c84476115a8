#include "core/services/WorkspaceSignature.h"

#include <charconv>

#include "core/Exceptions.h"

namespace quorvane {
namespace {

constexpr std::size_t InitialCapacity = 256;

void AppendNumber(std::string& text, std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters, so the conversion always fits. No
    // terminator is written; the returned end marks the length.
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    text.append(digits, end);
}

// An absent value adds nothing and reads the same as an empty one. The caller still writes the
// separator, so later fields keep their position.
void AppendString(std::string& text, const OptString& value) {
    if (value) text += *value;
}

void AppendFlag(std::string& text, bool value) { text += value ? '1' : '0'; }

void AppendRect(std::string& text, const RectModel& rect) {
    AppendNumber(text, rect.Left);
    text += ',';
    AppendNumber(text, rect.Top);
    text += ',';
    AppendNumber(text, rect.Right);
    text += ',';
    AppendNumber(text, rect.Bottom);
}

void AppendLaunchType(std::string& text, LaunchType type) {
    switch (type) {
        case LaunchType::Exe:
            text += "Exe";
            return;
        case LaunchType::Aumid:
            text += "Aumid";
            return;
    }
    AppendNumber(text, static_cast<std::int32_t>(type));
}

void AppendState(std::string& text, WindowStateKind state) {
    switch (state) {
        case WindowStateKind::Normal:
            text += "Normal";
            return;
        case WindowStateKind::Maximized:
            text += "Maximized";
            return;
        case WindowStateKind::Minimized:
            text += "Minimized";
            return;
    }
    AppendNumber(text, static_cast<std::int32_t>(state));
}

// With StableId "A", DeviceName "B", a 1920 by 1080 primary monitor at the origin, a work area 40
// shorter and a Dpi of 96, the line reads A|B|0,0,1920,1080|0,0,1920,1040|96|1.
void AppendMonitor(std::string& text, const MonitorInfoModel& monitor) {
    AppendString(text, monitor.StableId);
    text += '|';
    AppendString(text, monitor.DeviceName);
    text += '|';
    AppendRect(text, Required(monitor.BoundsVirtual, "BoundsVirtual"));
    text += '|';
    AppendRect(text, Required(monitor.WorkAreaVirtual, "WorkAreaVirtual"));
    text += '|';
    AppendNumber(text, monitor.Dpi);
    text += '|';
    AppendFlag(text, monitor.IsPrimary);
    text += '\n';
}

void AppendEntry(std::string& text, const WindowEntry& entry) {
    // The three parts are fetched before anything is appended, because their fields are
    // interleaved with the entry's own below.
    const WindowMatchKey& key = Required(entry.MatchKey, "MatchKey");
    const LaunchInfo& launch = Required(entry.Launch, "Launch");
    const PlacementInfo& placement = Required(entry.Placement, "Placement");
    AppendString(text, key.ExePath);
    text += '|';
    AppendString(text, key.ExeName);
    text += '|';
    AppendString(text, key.WindowClass);
    text += '|';
    AppendString(text, key.Aumid);
    text += '|';
    AppendLaunchType(text, launch.Type);
    text += '|';
    AppendString(text, launch.ExePath);
    text += '|';
    AppendString(text, launch.Args);
    text += '|';
    AppendString(text, launch.Aumid);
    text += '|';
    AppendString(text, launch.WorkingDir);
    text += '|';
    AppendString(text, placement.MonitorStableId);
    text += '|';
    AppendState(text, placement.State);
    text += '|';
    AppendRect(text, Required(placement.NormalRectInMonitor, "NormalRectInMonitor"));
    text += '|';
    AppendNumber(text, placement.DpiAtCapture);
    text += '|';
    AppendNumber(text, entry.InstanceHint);
    text += '|';
    AppendString(text, entry.Title);
    text += '|';
    AppendFlag(text, entry.Restorable);
    text += '\n';
}

}  // namespace

std::string WorkspaceSignature::Compute(const Workspace& workspace) {
    std::string text;
    text.reserve(InitialCapacity);
    for (const auto& monitor : Required(workspace.Monitors, "Monitors"))
        AppendMonitor(text, Required(monitor, "Monitor"));
    text += '#';
    for (const auto& entry : Required(workspace.Windows, "Windows")) AppendEntry(text, Required(entry, "WindowEntry"));
    return text;
}

// Gives a single rectangle in the form used inside the signature, such as 0,0,1920,1080.
std::string WorkspaceSignature::Rect(const RectModel& rect) {
    std::string text;
    AppendRect(text, rect);
    return text;
}

}  // namespace quorvane
