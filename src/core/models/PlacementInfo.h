/*
 * Keeps a window state with its rectangle, monitor id and DPI as plain values.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "core/models/ModelEnums.h"
#include "core/models/Nullable.h"
#include "core/models/RectModel.h"

namespace quorvane {

class PlacementInfo {
public:
    OptString MonitorStableId = std::string{};
    WindowStateKind State = WindowStateKind::Normal;
    // Starts as a present all-zero rectangle, which differs from an absent one.
    std::optional<RectModel> NormalRectInMonitor = RectModel{};
    std::int32_t DpiAtCapture = 96;
};

}  // namespace quorvane
