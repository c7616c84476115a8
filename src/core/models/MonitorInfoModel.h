/*
 * Plain record of one monitor whose strings and rectangles start present, as empty text and zero
 * edges, so a default one has nothing absent.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "core/models/Nullable.h"
#include "core/models/RectModel.h"

namespace quorvane {

class MonitorInfoModel {
public:
    OptString StableId = std::string{};
    OptString DeviceName = std::string{};
    std::optional<RectModel> BoundsVirtual = RectModel{};
    std::optional<RectModel> WorkAreaVirtual = RectModel{};
    std::int32_t Dpi = 96;
    bool IsPrimary = false;
};

}  // namespace quorvane
