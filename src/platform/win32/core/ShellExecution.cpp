/*
 * Starts a file through the Windows shell and reports the outcome as a result, with an error code
 * and message if the shell refuses.
 */
#include "core/platform/ShellExecution.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/SystemMessage.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace quorvane {
namespace {

// The pointer refers into text, which must outlive its use; hence the named strings in Start.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

ShellStartResult ShellExecution::Start(const std::string& file, const std::string& arguments,
                                       const std::string& workingFolder) {
    const std::wstring wideFile = WideText::FromUtf8(file);
    const std::wstring wideArguments = WideText::FromUtf8(arguments);
    const std::wstring wideFolder = WideText::FromUtf8(workingFolder);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The first flag asks for the process handle, which is then ours to close; the second keeps
    // the system from showing its own error box.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = wideFile.c_str();
    info.lpParameters = OrNull(wideArguments);
    info.lpDirectory = OrNull(wideFolder);
    info.nShow = SW_SHOWNORMAL;
    ShellStartResult result;
    if (!::ShellExecuteExW(&info)) {
        result.ErrorCode = ::GetLastError();
        result.ErrorMessage = SystemMessage::For(result.ErrorCode);
        return result;
    }
    result.Started = true;
    // A start handed to a running instance or through DDE reports no process.
    const UniqueKernelHandle process(info.hProcess);
    if (process) {
        const DWORD processId = ::GetProcessId(process.get());
        // GetProcessId returns zero on failure; the start still counts as successful, only without
        // an id.
        if (processId != 0) result.ProcessId = processId;
    }
    return result;
}

bool ShellExecution::AllowSetForegroundWindow(std::uint32_t processId) {
    return ::AllowSetForegroundWindow(processId) != FALSE;
}

}  // namespace quorvane
