/*
 * Translates a scripted SimToolOutcome into a ToolRunResult without starting a process. A start
 * error fills only the error fields and leaves Started untouched; otherwise the exit code and
 * error text are copied.
 */
#include "core/platform/ToolRunner.h"

#include "platform/sim/core/SimToolRunner.h"

namespace quorvane {

ToolRunResult ToolRunner::Run(const std::string& tool, const std::string& arguments) {
    const SimToolOutcome outcome = SimToolRunner::Run(tool, arguments);
    ToolRunResult result;
    if (outcome.StartError) {
        result.ErrorCode = *outcome.StartError;
        result.ErrorMessage = outcome.StartErrorMessage;
        return result;
    }
    result.Started = true;
    result.ExitCode = outcome.ExitCode;
    result.StandardError = outcome.StandardError;
    return result;
}

}  // namespace quorvane
