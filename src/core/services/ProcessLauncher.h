#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/models/LaunchInfo.h"

namespace quorvane {

// Starts an entry's application again: an executable through the shell, never with
// arguments, or an application user model id through explorer.exe. Refusals and failures
// are logged and never leave the launcher.
class ProcessLauncher {
public:
    std::optional<std::int32_t> Launch(const LaunchInfo& launch) const;

    static std::optional<std::int32_t> LaunchExe(const LaunchInfo& launch);
    static std::optional<std::int32_t> LaunchAumid(const std::string& aumid);
    static bool IsPlausibleAumid(std::string_view text);
};

}  // namespace quorvane
