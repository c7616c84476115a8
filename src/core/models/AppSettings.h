/*
 * Holds the settings as plain public fields whose initializers are the defaults, so a newly made
 * object is already a full configuration.
 */
#pragma once

#include <cstdint>

#include "core/models/ModelEnums.h"
#include "core/models/Nullable.h"

namespace quorvane {

class AppSettings {
public:
    bool AutoRestoreOnLogin = false;
    OptString ActiveWorkspaceId;
    ::quorvane::CaptureMode CaptureMode = ::quorvane::CaptureMode::Manual;
    ThemeMode Theme = ThemeMode::System;
    AppLanguage Language = AppLanguage::System;
    std::int32_t CaptureIntervalSeconds = 45;
    bool RunWithHighestPrivileges = false;
    bool MonitorChangeRestore = true;
    bool AutoSwitchByMonitor = false;
    StringList IgnoredExeNames = std::vector<OptString>{};
    StringList IgnoredClasses = std::vector<OptString>{};
    // The one list that starts with an entry; the two above start as explicit empty lists.
    StringList NoRelaunchExeNames = std::vector<OptString>{OptString{"explorer.exe"}};
};

}  // namespace quorvane
