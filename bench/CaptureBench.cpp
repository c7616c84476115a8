/*
 * Measures how long CaptureNew takes on a simulated desktop of 500 windows, which is filled once
 * before the loop so that setup stays out of the timing.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "DesktopGenerator.h"
#include "core/services/CaptureService.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimDesktop.h"

namespace quorvane {
namespace {

void BM_Capture500(benchmark::State& state) {
    SimDesktopScope scope;
    SimClock::VirtualTime time;
    DesktopGenerator::Fill500(SimDesktop::Instance());
    const WindowEnumerator enumerator(1);
    const MonitorService monitors;
    const CaptureService capture(enumerator, monitors);
    const AppSettings settings;
    for (auto _ : state) {
        Workspace workspace = capture.CaptureNew("bench", settings);
        benchmark::DoNotOptimize(workspace);
    }
    // The 500 must equal the number of windows that Fill500 adds, or the items per second are
    // wrong.
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Capture500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane
