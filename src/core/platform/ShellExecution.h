#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/ProgramStart.h"

namespace quorvane {

struct ShellStartResult : ProgramStart {
    // The started process, when the shell reports one (SEE_MASK_NOCLOSEPROCESS; the
    // handle is closed at once).
    std::optional<std::uint32_t> ProcessId;
};

// Starts a file through the shell with the default verb (ShellExecuteExW). Never throws;
// the caller decides what a failure means.
class ShellExecution {
public:
    // Empty arguments pass none; an empty working folder lets the shell use the current one.
    static ShellStartResult Start(const std::string& file, const std::string& arguments,
                                  const std::string& workingFolder);
    static constexpr std::uint32_t ASFW_ANY = 0xFFFFFFFFu;
    // AllowSetForegroundWindow of user32; true on success.
    static bool AllowSetForegroundWindow(std::uint32_t processId);
};

}  // namespace quorvane
