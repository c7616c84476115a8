#include "core/services/AutoStartService.h"

#include <exception>

#include "core/Exceptions.h"
#include "core/logging/Log.h"
#include "core/platform/ToolRunner.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

const std::string TaskTool = "schtasks.exe";
const std::string RegistryTool = "reg.exe";

// Runs the tool and reports whether it exited with 0; nothing escapes. When warnOnExit is
// set, a non-zero exit is logged with the tool's trimmed standard error.
bool RunTool(const std::string& tool, const std::string& arguments, bool quiet, bool warnOnExit,
             std::string_view failureMessage) {
    try {
        const ToolRunResult result = ToolRunner::Run(tool, arguments);
        if (!result.Started) throw Win32Exception(result.ErrorCode, result.ErrorMessage);
        if (result.ExitCode != 0 && warnOnExit && !quiet) {
            Log::Write("WARN", "schtasks " + Text::EscapeControls(arguments) + " -> exit " +
                                   std::to_string(result.ExitCode) + ": " +
                                   Text::EscapeControls(Text::TrimUnicodeWhiteSpace(result.StandardError)));
        }
        return result.ExitCode == 0;
    } catch (...) {
        if (!quiet) Log::Error(failureMessage, std::current_exception());
        return false;
    }
}

}  // namespace

const std::string AutoStartService::DeleteTaskArguments = "/Delete /TN \"Quorvane Tracker\" /F";
const std::string AutoStartService::DeleteRunKeyArguments =
    "delete \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" /v Quorvane /f";

// The path goes in unchanged: it is this program's own path, and the quotes around it are
// escaped for the /TR value so that a path with spaces stays whole.
std::string AutoStartService::LogonTaskArguments(const std::string& exePath) {
    return "/Create /TN \"Quorvane Tracker\" /TR \"\\\"" + exePath + "\\\"\" /SC ONLOGON /RL LIMITED /F";
}

std::string AutoStartService::RunKeyArguments(const std::string& exePath) {
    return "add \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" /v Quorvane /t REG_SZ /d \"" + exePath +
           "\" /f";
}

bool AutoStartService::EnableLogonTask(const std::string& exePath) const {
    return RunSchtasks(LogonTaskArguments(exePath), false);
}

bool AutoStartService::EnableRunKey(const std::string& exePath) const {
    return RunReg(RunKeyArguments(exePath), false);
}

bool AutoStartService::RunSchtasks(const std::string& arguments, bool quiet) {
    return RunTool(TaskTool, arguments, quiet, true, "Esecuzione schtasks fallita");
}

bool AutoStartService::RunReg(const std::string& arguments, bool quiet) {
    return RunTool(RegistryTool, arguments, quiet, false, "Esecuzione reg.exe fallita");
}

void AutoStartService::RemoveBoth() {
    RunSchtasks(DeleteTaskArguments, false);
    RunReg(DeleteRunKeyArguments, true);
}

}  // namespace quorvane
