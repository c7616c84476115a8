#include <benchmark/benchmark.h>

#include <string>

#include "DesktopGenerator.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "platform/sim/core/SimClock.h"
#include "tracker/Program.h"

namespace quorvane {
namespace {

// One tick in continuous mode over an unchanged desktop of 500 windows: load the settings
// and the active workspace, refresh it, two signatures, and no write.
void BM_ContinuousTickUnchanged(benchmark::State& state) {
    SimDesktopScope scope;
    SimClock::VirtualTime time;
    DesktopGenerator::Fill500(SimDesktop::Instance());
    AppSettings settings;
    settings.CaptureMode = CaptureMode::Continuous;
    Workspace active = Program::Capture().CaptureNew("Continua", settings);
    Program::Persistence().SaveWorkspace(active);
    settings.ActiveWorkspaceId = active.Id;
    Program::Persistence().SaveSettings(settings);
    const std::string file = AppPaths::WorkspaceFile(*active.Id);
    const std::int64_t written = FileSystem::LastWriteTimeUtcTicks(file);

    for (auto _ : state) Program::ContinuousCaptureTick();

    if (FileSystem::LastWriteTimeUtcTicks(file) != written) state.SkipWithError("an unchanged desktop was saved");
    FileSystem::DeleteFile(file);
    FileSystem::DeleteFile(PersistenceService::SettingsFile());
}
BENCHMARK(BM_ContinuousTickUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane
