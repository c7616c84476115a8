#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "core/models/WindowEntry.h"
#include "core/services/LiveWindow.h"
#include "core/services/MatchResult.h"

namespace quorvane {

inline void PrintTo(const RectModel& rect, std::ostream* out) { *out << rect.ToString(); }

// So that a failed comparison names the window and the score.
inline void PrintTo(const MatchResult& result, std::ostream* out) {
    *out << "{entry " << result.Entry().get() << ", hwnd "
         << (result.Match() ? std::to_string(result.Match()->Hwnd) : std::string("none")) << ", score "
         << result.Score() << "}";
}

}  // namespace quorvane

namespace quorvane::restoretest {

// A saved entry as a capture would make it: key, launch by path, placement on a monitor.
inline std::shared_ptr<WindowEntry> MakeEntry(const std::string& exePath, const std::string& exeName,
                                              const std::string& windowClass = "",
                                              RectModel rect = RectModel(0, 0, 100, 100)) {
    auto entry = std::make_shared<WindowEntry>();
    entry->MatchKey->ExePath = exePath;
    entry->MatchKey->ExeName = exeName;
    entry->MatchKey->WindowClass = windowClass;
    entry->Launch->Type = LaunchType::Exe;
    entry->Launch->ExePath = exePath;
    entry->Placement->NormalRectInMonitor = rect;
    return entry;
}

inline std::shared_ptr<LiveWindow> MakeWindow(HWND hwnd, const std::string& exePath, const std::string& exeName,
                                              const std::string& className = "",
                                              RectModel rect = RectModel(0, 0, 100, 100),
                                              const std::string& title = "Window") {
    auto window = std::make_shared<LiveWindow>();
    window->Hwnd = hwnd;
    window->ExePath = exePath;
    window->ExeName = exeName;
    window->ClassName = className;
    window->NormalRect = rect;
    window->Title = title;
    return window;
}

// 3000 pixels to the right of the entries' default rectangle: proximity adds nothing.
inline RectModel FarAway() { return RectModel(3000, 0, 3100, 100); }

}  // namespace quorvane::restoretest
