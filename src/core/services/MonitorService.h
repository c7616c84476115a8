#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/interop/NativeMethods.h"
#include "core/models/MonitorInfoModel.h"
#include "core/models/Nullable.h"
#include "core/models/RectModel.h"

namespace quorvane {

using MonitorList = std::vector<std::shared_ptr<MonitorInfoModel>>;

// The live monitors with their stable identities, the monitor-set signature and the
// rectangle arithmetic that capture and restore share. Writes no log lines.
class MonitorService {
public:
    MonitorList GetMonitors() const;

    static std::string BuildStableId(const std::string& deviceName, const RECT& monitorRect);
    // Throws NullReferenceException for an absent list.
    static std::string Signature(const ObjectList<MonitorInfoModel>& monitors);
    static std::string Signature(const MonitorList& monitors);
    static RectModel ToMonitorRelative(const RectModel& rect, const MonitorInfoModel& monitor);
    static RectModel FromMonitorRelative(const RectModel& rect, const RectModel& bounds);
    static RectModel RescaleForDpi(const RectModel& rect, std::int32_t fromDpi, std::int32_t toDpi);
    static bool IsRectVisibleOnAny(const RectModel& rect, const MonitorList& monitors, double minimumFraction);
};

}  // namespace quorvane
