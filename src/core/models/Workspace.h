/*
 * Gathers identity, timestamps, monitors and windows in one record; both lists start present and
 * empty.
 */
#pragma once

#include <cstdint>

#include "core/models/DateTimeOffset.h"
#include "core/models/MonitorInfoModel.h"
#include "core/models/Nullable.h"
#include "core/models/WindowEntry.h"

namespace quorvane {

class Workspace {
public:
    std::int32_t SchemaVersion = 1;
    OptString Id = std::string{};
    OptString Name = std::string{};
    DateTimeOffset CreatedUtc;
    DateTimeOffset UpdatedUtc;
    std::int32_t HotkeySlot = 0;
    // Copying a workspace copies these pointers, not their targets, so both copies share each
    // monitor and window.
    ObjectList<MonitorInfoModel> Monitors = std::vector<std::shared_ptr<MonitorInfoModel>>{};
    ObjectList<WindowEntry> Windows = std::vector<std::shared_ptr<WindowEntry>>{};
};

}  // namespace quorvane
