/*
 * Groups the match key, launch data and placement of one window by value, so copying an entry
 * duplicates all three.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "core/models/DateTimeOffset.h"
#include "core/models/LaunchInfo.h"
#include "core/models/Nullable.h"
#include "core/models/PlacementInfo.h"
#include "core/models/WindowMatchKey.h"

namespace quorvane {

class WindowEntry {
public:
    // These three parts start present with their own defaults; absent must be set explicitly.
    std::optional<WindowMatchKey> MatchKey = WindowMatchKey{};
    std::optional<LaunchInfo> Launch = LaunchInfo{};
    std::optional<PlacementInfo> Placement = PlacementInfo{};
    std::int32_t InstanceHint = 0;
    OptString Title;
    DateTimeOffset LastSeenUtc;
    bool Restorable = true;
};

}  // namespace quorvane
