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

ShellStartResult Failure(DWORD errorCode) {
    ShellStartResult result;
    result.ErrorCode = errorCode;
    result.ErrorMessage = SystemMessage::For(errorCode);
    return result;
}

}  // namespace

ShellStartResult ShellExecution::Start(const std::string& file, const std::string& arguments,
                                       const std::string& workingFolder) {
    const std::optional<std::wstring> wideFile = WideText::Terminated(file);
    const std::optional<std::wstring> wideArguments = WideText::Terminated(arguments);
    const std::optional<std::wstring> wideFolder = WideText::Terminated(workingFolder);
    if (!wideFile || !wideArguments || !wideFolder) return Failure(ERROR_INVALID_NAME);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = wideFile->c_str();
    info.lpParameters = OrNull(*wideArguments);
    info.lpDirectory = OrNull(*wideFolder);
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) {
        const DWORD error = ::GetLastError();
        return Failure(error);
    }
    ShellStartResult result;
    result.Started = true;
    // A start handed to a running instance or through DDE reports no process.
    const UniqueKernelHandle process(info.hProcess);
    if (process) {
        const DWORD processId = ::GetProcessId(process.get());
        if (processId != 0) result.ProcessId = processId;
    }
    return result;
}

bool ShellExecution::AllowSetForegroundWindow(std::uint32_t processId) {
    return ::AllowSetForegroundWindow(processId) != FALSE;
}

}  // namespace quorvane
