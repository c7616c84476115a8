#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "core/logging/Log.h"
#include "tracker/MonitorChangeWatcher.h"
#include "tracker/NamedMutex.h"
#include "tracker/PoolTimer.h"
#include "tracker/Program.h"
#include "tracker/RecoveringFolderWatcher.h"
#include "tracker/RestoreOnLogin.h"
#include "tracker/TrayManager.h"

namespace quorvane {
namespace {

constexpr char SingleInstanceMutexName[] = "Quorvane.Tracker.SingleInstance";
constexpr std::int32_t MonitorDebounceMilliseconds = 2500;
constexpr std::int64_t ShortestCaptureSeconds = 10;

// One tray-mode object and the field that publishes it to other threads. The field is
// cleared before the object goes, so a reader never finds a released object.
template <class T>
class Published {
public:
    explicit Published(std::atomic<T*>& field) : field_(field) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
    ~Published() {
        field_.store(nullptr, std::memory_order_release);
        object_.reset();
    }

    T& Publish(std::unique_ptr<T> object) {
        object_ = std::move(object);
        field_.store(object_.get(), std::memory_order_release);
        return *object_;
    }
    // For an object that its own set-up published: from here on it is released with the others.
    void Adopt() { object_.reset(field_.load(std::memory_order_acquire)); }

private:
    std::atomic<T*>& field_;
    std::unique_ptr<T> object_;
};

}  // namespace

std::uint32_t Program::CapturePeriodMilliseconds(std::int32_t captureIntervalSeconds) {
    const std::int64_t seconds = std::max<std::int64_t>(ShortestCaptureSeconds, captureIntervalSeconds);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(seconds * 1000, PoolTimer::MaxPeriodMilliseconds));
}

int Program::RunTray() {
    const NamedMutex instance = NamedMutex::Create(SingleInstanceMutexName);
    if (instance.AlreadyExisted()) {
        Log::Write("INFO", "Istanza già in esecuzione, esco.");
        return 0;
    }

    const AppSettings settings = Persistence().LoadSettings();
    StartBackgroundThread("RestoreOnLogin",
                          [settings] { RestoreOnLogin(Persistence(), Restore()).RunIfConfigured(settings); });

    // Declared in the reverse of the release order (debouncer, capture timer, folder
    // watcher, then the tray), so that every way out releases them in that order.
    Published<TrayManager> tray(tray_);
    Published<RecoveringFolderWatcher> folderWatcher(workspaceWatcher_);
    Published<PoolTimer> captureTimer(captureTimer_);
    Published<MonitorChangeWatcher> monitorWatcher(monitorWatcher_);

    monitorWatcher.Publish(
        std::make_unique<MonitorChangeWatcher>(&Program::OnMonitorChanged, MonitorDebounceMilliseconds));

    const std::uint32_t period = CapturePeriodMilliseconds(settings.CaptureIntervalSeconds);
    captureTimer.Publish(std::make_unique<PoolTimer>(&Program::ContinuousCaptureTick)).Arm(period, period);

    SetupWorkspaceWatcher();
    folderWatcher.Adopt();

    TrayManager& shell = tray.Publish(std::make_unique<TrayManager>(
        "Quorvane", &Program::BuildMenu,
        [] {
            if (MonitorChangeWatcher* watcher = MonitorWatcher()) watcher->NotifyChanged();
        },
        &Program::OpenEditor, []() -> std::optional<TrayManager::HotkeyMap> { return BuildHotkeyMap(); },
        &Program::OnHotkey));

    Log::Write("INFO", "Tracker avviato.");
    shell.Run();
    return 0;
}

}  // namespace quorvane
