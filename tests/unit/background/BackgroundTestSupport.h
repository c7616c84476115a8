#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/models/AppJsonContext.h"
#include "core/models/Workspace.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimDesktop.h"
#include "support/TempDataRoot.h"

namespace quorvane::testing {

// A data root, a log, a simulated desktop and a virtual clock for the tray's handlers.
class BackgroundTest : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        AppPaths::EnsureCreated();
        StartLog();
    }

    // Writes the file as the editor program would, keeping UpdatedUtc as given.
    static void WriteWorkspaceFile(const Workspace& workspace) {
        FileSystem::WriteAllBytes(AppPaths::WorkspaceFile(*workspace.Id),
                                  AppJsonContext::SerializeWorkspace(workspace));
    }

    static Workspace MakeWorkspace(const std::string& id, const std::string& name, std::int32_t slot = 0) {
        Workspace workspace;
        workspace.Id = id;
        workspace.Name = name;
        workspace.HotkeySlot = slot;
        return workspace;
    }

    static std::shared_ptr<MonitorInfoModel> Monitor(const std::string& stableId) {
        auto monitor = std::make_shared<MonitorInfoModel>();
        monitor->StableId = stableId;
        return monitor;
    }

    HMONITOR AddLiveMonitor(const std::string& interfaceName, RECT bounds = {0, 0, 1920, 1080}, bool primary = true) {
        SimMonitor monitor;
        monitor.Bounds = bounds;
        monitor.Work = bounds;
        monitor.Primary = primary;
        monitor.DeviceInterfaceName = interfaceName;
        // Windows names each monitor's device apart; the identity is looked up by that name.
        monitor.DeviceName = "\\\\.\\DISPLAY" + std::to_string(++monitorCount_);
        return SimDesktop::Instance().AddMonitor(monitor);
    }

    int monitorCount_ = 0;
    SimDesktopScope desktop_;
    SimClock::VirtualTime time_;
};

}  // namespace quorvane::testing
