#pragma once

#include "platform/sim/core/SimDesktop.h"

namespace quorvane {

// Simulated desktops for the benchmarks.
class DesktopGenerator {
public:
    // Three monitors side by side and 500 windows of 50 programs spread over them.
    static void Fill500(SimDesktop& desktop);
};

}  // namespace quorvane
