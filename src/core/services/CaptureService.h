#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/models/AppSettings.h"
#include "core/models/LaunchInfo.h"
#include "core/models/Workspace.h"
#include "core/services/LiveWindow.h"
#include "core/services/MonitorService.h"
#include "core/services/WindowEnumerator.h"

namespace quorvane {

// Turns the live desktop into workspace content; saves nothing and logs nothing.
class CaptureService {
public:
    CaptureService(const WindowEnumerator& enumerator, const MonitorService& monitors)
        : enumerator_(enumerator), monitors_(monitors) {}

    Workspace CaptureNew(const std::string& name, const AppSettings& settings) const;
    // Throws NullReferenceException when the workspace's lists are absent.
    void Recapture(Workspace& workspace, const AppSettings& settings) const;
    void PopulateFromCurrentState(Workspace& workspace, const AppSettings& settings) const;

    // The launch data and whether the entry is restorable.
    static std::pair<LaunchInfo, bool> BuildLaunch(const LiveWindow& window);
    static std::shared_ptr<MonitorInfoModel> FindMonitorForRect(const RectModel& rect, const MonitorList& monitors);

private:
    const WindowEnumerator& enumerator_;
    const MonitorService& monitors_;
};

}  // namespace quorvane
