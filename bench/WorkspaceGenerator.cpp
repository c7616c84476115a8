/*
 * Builds a workspace from fixed tables and a pseudo-random sequence with a constant seed, so
 * nothing depends on the real desktop or clock. Make turns the monitor layouts into models, then
 * draws an application, a monitor, a state and a rectangle for each window. Entries name monitors
 * by the same StableId strings as the monitor list, so each placement resolves inside the
 * workspace. All draws share one seed: adding or moving one changes those after it.
 */
#include "WorkspaceGenerator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quorvane {

namespace {

struct Application {
    const char* ExePath;
    const char* WindowClass;
    const char* TitleStem;
};

// In the last row the title literal is split before the 5, because a hex escape takes in every hex
// digit that follows and would swallow it.
constexpr std::array<Application, 8> Applications = {{
    {"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", "Chrome_WidgetWin_1",
     "Rapport \xC2\xAB"
     "Q3\xC2\xBB & \"Budget\" <draft> \xE2\x80\x94 Google Chrome"},
    {"C:\\Program Files\\Microsoft Office\\root\\Office16\\WINWORD.EXE", "OpusApp",
     "Pr\xC3\xA9sentation_finale (1).docx - Word"},
    {"C:\\Windows\\System32\\notepad.exe", "Notepad", "C:\\Users\\J\xC3\xB6rg\\notes\\todo 'today'.txt - Notepad"},
    {"C:\\Users\\J\xC3\xB6rg\\AppData\\Local\\Programs\\Microsoft VS Code\\Code.exe", "Chrome_WidgetWin_1",
     "\xE2\x97\x8F JsonReader.cpp - quorvane - Visual Studio Code"},
    {"C:\\Program Files\\Mozilla Firefox\\firefox.exe", "MozillaWindowClass",
     "\xF0\x9F\x98\x80 Emoji & \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x80\x94 Mozilla Firefox"},
    {"C:\\Windows\\explorer.exe", "CabinetWClass", "Documenti\\Progetti\\2025 + archivio"},
    {"C:\\Program Files\\WindowsApps\\Microsoft.WindowsTerminal_1.21.2361.0_x64__8wekyb3d8bbwe\\WindowsTerminal.exe",
     "CASCADIA_HOSTING_WINDOW_CLASS", "Administrator: PowerShell `git log`\tmain"},
    {"D:\\Tools\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0\\app.exe",
     "Qt5152QWindowIcon",
     "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xE2\x84\x96"
     "5 (\xD0\xBA\xD0\xBE\xD0\xBF\xD0\xB8\xD1\x8F)"},
}};

struct MonitorLayout {
    const char* StableId;
    const char* DeviceName;
    RectModel Bounds;
    RectModel WorkArea;
    std::int32_t Dpi;
};

// In ticks of 100 nanoseconds, so one second is 10,000,000 ticks; the times in Make are offsets
// from it.
constexpr std::int64_t Ticks20250115 = 638'724'960'000'000'000;

std::array<MonitorLayout, 3> Monitors() {
    return {{
        {"\\\\?\\DISPLAY#DEL40B6#5&2f8e2c1&0&UID4357#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}", "\\\\.\\DISPLAY1",
         RectModel(0, 0, 2560, 1440), RectModel(0, 0, 2560, 1392), 144},
        {"\\\\?\\DISPLAY#GSM5B7F#5&2f8e2c1&0&UID4358#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}", "\\\\.\\DISPLAY2",
         RectModel(-1920, -200, 0, 880), RectModel(-1920, -200, 0, 840), 96},
        {"DISPLAY3|1920x1080", "\\\\.\\DISPLAY3", RectModel(2560, 0, 4480, 1080), RectModel(2560, 0, 4480, 1040), 120},
    }};
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

// Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

}  // namespace

Workspace WorkspaceGenerator::Make(std::size_t windowCount) {
    Workspace workspace;
    workspace.Id = "3f2a9c4e8b1d4f6a9e0c7b5d2a1f8e3c";
    workspace.Name = "Sessione 2025-01-15 08:30";
    workspace.CreatedUtc = DateTimeOffset(Ticks20250115 + 3'051'234'567, 0);
    workspace.UpdatedUtc = DateTimeOffset(Ticks20250115 + 9'123'456'789, 0);
    for (const MonitorLayout& layout : Monitors()) {
        auto monitor = std::make_shared<MonitorInfoModel>();
        monitor->StableId = layout.StableId;
        monitor->DeviceName = layout.DeviceName;
        monitor->BoundsVirtual = layout.Bounds;
        monitor->WorkAreaVirtual = layout.WorkArea;
        monitor->Dpi = layout.Dpi;
        // On Windows the primary monitor's top left corner is the origin of the virtual screen,
        // which here only the first layout meets.
        monitor->IsPrimary = layout.Bounds.Left == 0 && layout.Bounds.Top == 0;
        workspace.Monitors->push_back(monitor);
    }
    const std::array<MonitorLayout, 3> monitors = Monitors();
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper half because the low bits of such a generator repeat after short periods.
        // The first draw leaves 54236 there, and 54236 % 8 picks row 4 of Applications.
        return static_cast<std::int32_t>((seed >> 16) % range);
    };
    std::array<int, Applications.size()> instances{};
    for (std::size_t i = 0; i < windowCount; ++i) {
        const std::size_t appIndex = static_cast<std::size_t>(next(Applications.size()));
        const Application& app = Applications[appIndex];
        const MonitorLayout& monitor = monitors[static_cast<std::size_t>(next(3))];
        auto entry = std::make_shared<WindowEntry>();
        entry->MatchKey->ExePath = app.ExePath;
        entry->MatchKey->ExeName = FileNameOf(app.ExePath);
        entry->MatchKey->WindowClass = app.WindowClass;
        entry->Launch->ExePath = app.ExePath;
        entry->Launch->WorkingDir = FolderOf(app.ExePath);
        entry->Placement->MonitorStableId = monitor.StableId;
        // Draws 0, 1 or 2, so WindowStateKind must have these values.
        entry->Placement->State = static_cast<WindowStateKind>(next(3));
        const std::int32_t left = next(1200) - 8, top = next(600) - 8;
        // The added 400 and 300 keep each rectangle at least that wide and high, whatever the
        // draws are.
        entry->Placement->NormalRectInMonitor = RectModel(left, top, left + 400 + next(1200), top + 300 + next(700));
        entry->Placement->DpiAtCapture = monitor.Dpi;
        // Counted per row of Applications, not per window class, which two rows share: the first
        // window of a row gets 0, the second 1.
        entry->InstanceHint = instances[appIndex]++;
        entry->Title = std::string(app.TitleStem) + " #" + std::to_string(i);
        entry->LastSeenUtc =
            DateTimeOffset(Ticks20250115 + static_cast<std::int64_t>(next(86400)) * 10'000'000 + next(10'000'000), 0);
        workspace.Windows->push_back(entry);
    }
    return workspace;
}

}  // namespace quorvane
