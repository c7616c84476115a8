#include "tracker/Program.h"

#include <exception>
#include <thread>

#include "core/interop/NativeMethods.h"
#include "core/localization/Strings.h"
#include "core/logging/Log.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemInfo.h"
#include "core/services/AppPaths.h"

namespace quorvane {
namespace {

// Made once, in this order, and never destroyed: background threads may still use them
// while the process ends.
struct Services {
    PersistenceService Persistence;
    MonitorService Monitors;
    WindowEnumerator Enumerator{static_cast<std::int32_t>(SystemInfo::CurrentProcessId())};
    ProcessLauncher Launcher;
    // Capture and Restore are constructed from the members above. Members are built in declaration
    // order, so these two must stay below Enumerator, Monitors and Launcher.
    CaptureService Capture{Enumerator, Monitors};
    RestoreService Restore{Enumerator, Monitors, Launcher};
    AutoStartService AutoStart;
};

Services& Shared() {
    // The static is initialised once even if several threads make the first call together.
    static Services* services = new Services();
    return *services;
}

}  // namespace

std::atomic<TrayManager*> Program::tray_{nullptr};
std::atomic<MonitorChangeWatcher*> Program::monitorWatcher_{nullptr};
std::atomic<PoolTimer*> Program::captureTimer_{nullptr};
std::atomic<RecoveringFolderWatcher*> Program::workspaceWatcher_{nullptr};

PersistenceService& Program::Persistence() { return Shared().Persistence; }
MonitorService& Program::Monitors() { return Shared().Monitors; }
WindowEnumerator& Program::Enumerator() { return Shared().Enumerator; }
ProcessLauncher& Program::Launcher() { return Shared().Launcher; }
CaptureService& Program::Capture() { return Shared().Capture; }
RestoreService& Program::Restore() { return Shared().Restore; }
AutoStartService& Program::AutoStart() { return Shared().AutoStart; }

TrayManager* Program::Tray() { return tray_.load(std::memory_order_acquire); }
MonitorChangeWatcher* Program::MonitorWatcher() { return monitorWatcher_.load(std::memory_order_acquire); }
PoolTimer* Program::CaptureTimer() { return captureTimer_.load(std::memory_order_acquire); }
RecoveringFolderWatcher* Program::WorkspaceWatcher() { return workspaceWatcher_.load(std::memory_order_acquire); }

int Program::Main(const std::vector<std::string>& args) {
    NativeMethods::SetProcessDpiAwarenessContext(NativeMethods::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    AppPaths::EnsureCreated();
    Log::Init(FileSystem::Join(FileSystem::Join(AppPaths::Root(), "logs"), "tracker.log"));
    // A local instance, so that reading the language does not yet build the shared services.
    PersistenceService startupPersistence;
    Strings::Configure(startupPersistence.LoadSettings().Language);
    return args.empty() ? RunTray() : RunCli(args);
}

void Program::StartBackgroundThread(const std::string& name, std::function<void()> body) {
    // The thread owns the body. Nobody can join it, so whatever the body refers to must be owned
    // by it or last as long as the process.
    std::thread([name, body = std::move(body)] {
        if (!name.empty()) SystemInfo::SetCurrentThreadName(name);
        try {
            body();
        } catch (...) {
            // A failure that leaves a restore must not end the tray.
            Log::Error("Thread " + (name.empty() ? std::string("in background") : name) + " terminato con errore",
                       std::current_exception());
        }
    }).detach();
}

}  // namespace quorvane
