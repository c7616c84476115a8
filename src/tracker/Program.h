#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/services/AutoStartService.h"
#include "core/services/CaptureService.h"
#include "core/services/MonitorService.h"
#include "core/services/PersistenceService.h"
#include "core/services/ProcessLauncher.h"
#include "core/services/RestoreService.h"
#include "core/services/WindowEnumerator.h"
#include "tracker/TrayMenuItem.h"

namespace quorvane {

class TrayManager;
class MonitorChangeWatcher;
class PoolTimer;
class RecoveringFolderWatcher;

// The tracker application: the start-up, the command line and the tray mode with its wiring.
class Program {
public:
    using HotkeyMap = std::map<std::int32_t, std::pair<std::uint32_t, std::uint32_t>>;

    static int Main(const std::vector<std::string>& args);

    // The process-wide services, made once at first use in this order.
    static PersistenceService& Persistence();
    static MonitorService& Monitors();
    static WindowEnumerator& Enumerator();
    static ProcessLauncher& Launcher();
    static CaptureService& Capture();
    static RestoreService& Restore();
    static AutoStartService& AutoStart();

    // The tray-mode objects; absent until the tray mode makes them.
    static TrayManager* Tray();
    static MonitorChangeWatcher* MonitorWatcher();
    static PoolTimer* CaptureTimer();
    static RecoveringFolderWatcher* WorkspaceWatcher();

    static int RunCli(const std::vector<std::string>& args);
    static int RunTray();

    static std::vector<TrayMenuItem> BuildMenu();
    static void CaptureNow();
    static void RestoreById(const std::string& id);
    static void ToggleAutoStart();
    static void Exit();

    static HotkeyMap BuildHotkeyMap();
    static void OnHotkey(std::int32_t id);
    static void SetupWorkspaceWatcher();

    static void OnMonitorChanged();
    static void ContinuousCaptureTick();
    // The larger of 10 s and the setting, bounded by the longest period the timer takes.
    static std::uint32_t CapturePeriodMilliseconds(std::int32_t captureIntervalSeconds);

    static void OpenEditor();
    static std::optional<std::string> FindEditorExe();
    static std::optional<std::string> FindSolutionRoot(const std::string& startFolder);
    static bool AllowSetForegroundWindow(std::uint32_t processId);

    // Starts a detached background thread (named when the name is not empty) that logs what
    // escapes its body instead of ending the process.
    static void StartBackgroundThread(const std::string& name, std::function<void()> body);

private:
    // Published by RunTray on the main thread; read from any thread.
    static std::atomic<TrayManager*> tray_;
    static std::atomic<MonitorChangeWatcher*> monitorWatcher_;
    static std::atomic<PoolTimer*> captureTimer_;
    static std::atomic<RecoveringFolderWatcher*> workspaceWatcher_;
};

}  // namespace quorvane
