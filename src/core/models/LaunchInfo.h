/*
 * Holds launch data as plain values; a default one has type Exe and four absent strings.
 */
#pragma once

#include "core/models/ModelEnums.h"
#include "core/models/Nullable.h"

namespace quorvane {

class LaunchInfo {
public:
    LaunchType Type = LaunchType::Exe;
    OptString ExePath;
    OptString Args;
    OptString WorkingDir;
    OptString Aumid;
};

}  // namespace quorvane
