/*
 * Simulates starting files through the shell and logs what was asked for. A start is answered by
 * the program a test registered for that file or, failing that, by whether the file exists on
 * disk. A registered program's windows are not shown at once but queued on the shared desktop
 * until their delay has passed. The desktop's mutex is held from the log entry to the result.
 */
#include "core/platform/ShellExecution.h"

#include <mutex>

#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "platform/sim/core/SimDesktop.h"
#include "platform/sim/core/SimDesktopState.h"

namespace quorvane {
namespace {

constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_INVALID_NAME = 123;

// The texts Windows gives for the codes a shell start usually fails with.
std::string MessageFor(std::uint32_t errorCode) {
    switch (errorCode) {
        case 2:
            return "The system cannot find the file specified.";
        case 3:
            return "The system cannot find the path specified.";
        case 5:
            return "Access is denied.";
        case 123:
            return "The filename, directory name, or volume label syntax is incorrect.";
        case 1155:
            return "No application is associated with the specified file for this operation.";
        default:
            return "Error " + std::to_string(errorCode) + ".";
    }
}

// As on Windows, a text the shell would read only up to a NUL never reaches it.
bool HoldsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

ShellStartResult Failure(std::uint32_t errorCode) {
    ShellStartResult result;
    result.ErrorCode = errorCode;
    result.ErrorMessage = MessageFor(errorCode);
    return result;
}

// Gives the program a process and queues its windows for their moment.
ShellStartResult StartProgram(SimDesktop::State& state, const SimProgram& program) {
    // The caller must hold the desktop's mutex, since this function changes the state without
    // locking.
    const std::uint32_t processId = state.NewProcess(program.ImagePath, false);
    SimDesktop::State::PendingStart pending;
    // A start at 1000 ms with a delay of 500 is due at 1500. Going through Clock lets virtual time
    // bring that moment about.
    pending.DueAtMilliseconds = Clock::MonotonicMilliseconds() + program.DelayMilliseconds;
    // Each window is copied, so the registered program stays a template and a second start gets
    // handles of its own.
    for (SimWindow window : program.Windows) {
        window.Hwnd = state.NewHandle();
        window.ProcessId = processId;
        pending.Windows.push_back(window);
    }
    state.PendingStarts.push_back(std::move(pending));
    ShellStartResult result;
    result.Started = true;
    // The process exists either way; a program may just not report it, and the caller then has to
    // find it by its windows.
    if (program.ReportsProcess) result.ProcessId = processId;
    return result;
}

}  // namespace

ShellStartResult ShellExecution::Start(const std::string& file, const std::string& arguments,
                                       const std::string& workingFolder) {
    // Refused before anything is recorded, so such a start leaves no entry in the log.
    if (HoldsNul(file) || HoldsNul(arguments) || HoldsNul(workingFolder)) return Failure(ERROR_INVALID_NAME);
    std::lock_guard lock(SimDesktop::Instance().Mutex);
    auto& state = SimDesktop::Instance().Data();
    SimCall call;
    call.Name = "ShellStart";
    call.File = file;
    call.Arguments = arguments;
    call.WorkingFolder = workingFolder;
    // Logged before the outcome is known, so failed starts show up as well.
    state.Record(std::move(call));
    // A registered program takes precedence over the disk, so its file need not exist.
    if (const SimProgram* program = state.FindProgram(file)) {
        if (program->FailWithError) return Failure(*program->FailWithError);
        return StartProgram(state, *program);
    }
    // This check also obeys failures a test injects for FileExists.
    if (!FileSystem::FileExists(file)) return Failure(ERROR_FILE_NOT_FOUND);
    ShellStartResult result;
    result.Started = true;
    result.ProcessId = state.NewProcess(file, false);
    return result;
}

bool ShellExecution::AllowSetForegroundWindow(std::uint32_t processId) {
    std::lock_guard lock(SimDesktop::Instance().Mutex);
    SimCall call;
    call.Name = "AllowSetForeground";
    // The log field is signed, so an id above 2147483647 appears as a negative number.
    call.A = static_cast<std::int32_t>(processId);
    SimDesktop::Instance().Data().Record(std::move(call));
    return true;
}

}  // namespace quorvane
