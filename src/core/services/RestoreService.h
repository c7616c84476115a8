#pragma once

#include <memory>
#include <string>

#include "core/interop/NativeMethods.h"
#include "core/models/AppSettings.h"
#include "core/models/LaunchInfo.h"
#include "core/models/MonitorInfoModel.h"
#include "core/models/RectModel.h"
#include "core/models/WindowEntry.h"
#include "core/models/Workspace.h"
#include "core/services/MonitorService.h"
#include "core/services/ProcessLauncher.h"
#include "core/services/RestoreReport.h"
#include "core/services/WindowEnumerator.h"

namespace quorvane {

// Puts a saved workspace back on the desktop: matched windows placed, missing applications
// started and placed, every decision logged. A failure of one entry is counted; a failure
// outside the entries (a document without its window list, say) leaves Restore.
class RestoreService {
public:
    RestoreService(const WindowEnumerator& enumerator, const MonitorService& monitors, const ProcessLauncher& launcher)
        : enumerator_(enumerator), monitors_(monitors), launcher_(launcher) {}

    static constexpr double MinimumScore = 40.0;
    static constexpr std::int64_t LaunchWaitMilliseconds = 8000;
    static constexpr std::int64_t LaunchPollMilliseconds = 250;

    RestoreReport Restore(const Workspace& workspace, const AppSettings* settings, bool dryRun) const;

    static bool IsLaunchTargetAvailable(const LaunchInfo& launch);
    bool LaunchAndPlace(const WindowEntry& entry, const MonitorList& monitors) const;
    bool PlaceWindow(HWND window, const WindowEntry& entry, const MonitorList& monitors) const;
    std::shared_ptr<MonitorInfoModel> ResolveTargetMonitor(const WindowEntry& entry, const MonitorList& monitors) const;
    static RectModel ClampToWorkArea(const RectModel& rect, const MonitorInfoModel& monitor);
    static bool ApplyPlacement(HWND window, const RectModel& rect, WindowStateKind state);
    // At most one decimal, halves away from zero, "." as separator: 104.3, 95.
    static std::string FormatScore(double score);

private:
    const WindowEnumerator& enumerator_;
    const MonitorService& monitors_;
    const ProcessLauncher& launcher_;
};

}  // namespace quorvane
