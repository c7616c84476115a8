/*
 * Times WindowMatcher::MatchAll on 200 saved entries against 300 live windows, both built before
 * the loop. Entries and windows draw on the same 40 applications, so each entry has seven or eight
 * windows with its path to choose from.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/models/WindowEntry.h"
#include "core/services/LiveWindow.h"
#include "core/services/WindowMatcher.h"

namespace quorvane {
namespace {

constexpr int Applications = 40;

std::string AppPath(int app) {
    return "C:\\Program Files\\Vendor " + std::to_string(app) + "\\App\\app" + std::to_string(app) + ".exe";
}

// A 900 by 700 rectangle whose corner repeats every 60 values of i: Spot(35) starts at (200, 450).
RectModel Spot(int i) { return RectModel(40 * (i % 30), 30 * (i % 20), 40 * (i % 30) + 900, 30 * (i % 20) + 700); }

// A large workspace against a busy desktop: 200 entries of 40 applications, a third with a
// title pattern, and 300 live windows of the same applications.
std::vector<std::shared_ptr<WindowEntry>> MakeEntries() {
    std::vector<std::shared_ptr<WindowEntry>> entries;
    for (int i = 0; i < 200; ++i) {
        const int app = i % Applications;
        auto entry = std::make_shared<WindowEntry>();
        entry->MatchKey->ExePath = AppPath(app);
        entry->MatchKey->ExeName = "app" + std::to_string(app) + ".exe";
        entry->MatchKey->WindowClass = "AppWindow" + std::to_string(app % 7);
        // Entry 3 gets ^Document 3\d* - App, which accepts the title of window 3 and also those of
        // windows 30 to 39.
        if (i % 3 == 0) entry->MatchKey->TitlePattern = "^Document " + std::to_string(i % 10) + "\\d* - App";
        entry->Placement->NormalRectInMonitor = Spot(i);
        entries.push_back(entry);
    }
    return entries;
}

LiveWindowList MakeWindows() {
    LiveWindowList windows;
    for (int i = 0; i < 300; ++i) {
        const int app = i % Applications;
        auto window = std::make_shared<LiveWindow>();
        window->Hwnd = 0x10000 + 16 * i;
        window->ExePath = AppPath(app);
        window->ExeName = "app" + std::to_string(app) + ".exe";
        // The class follows the window index, not the application as in the entries: window 40 has
        // the path of application 0 but class AppWindow5, so path and class can disagree.
        window->ClassName = "AppWindow" + std::to_string(i % 7);
        window->Title = "Document " + std::to_string(i) + " - App " + std::to_string(app);
        window->NormalRect = Spot(i * 7);
        windows.push_back(window);
    }
    return windows;
}

void BM_MatchAll(benchmark::State& state) {
    const auto entries = MakeEntries();
    const auto windows = MakeWindows();
    for (auto _ : state) {
        auto results = WindowMatcher::MatchAll(entries, windows, 40.0);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_MatchAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane
