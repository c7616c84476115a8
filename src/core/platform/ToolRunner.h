#pragma once

#include <cstdint>
#include <string>

#include "core/platform/ProgramStart.h"

namespace quorvane {

struct ToolRunResult : ProgramStart {
    std::int32_t ExitCode = 0;
    // The whole standard error, decoded from the console's OEM code page to UTF-8.
    std::string StandardError;
};

// Runs a command-line tool of the system folder (a bare name) or at the given path: no
// window, no shell, standard output and error to pipes drained while it runs, standard
// input inherited, no time limit.
// Every handle is released on every path. Never throws.
class ToolRunner {
public:
    static ToolRunResult Run(const std::string& tool, const std::string& arguments);
};

}  // namespace quorvane
