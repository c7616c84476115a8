#include "core/platform/ShellExecution.h"

#include <windows.h>
#include <shellapi.h>

#include "core/text/Text.h"
#include "platform/win32/UniqueHandle.h"

namespace quorvane {
namespace {

std::string SystemMessage(DWORD errorCode) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message;
    if (length != 0 && buffer != nullptr) {
        message = Text::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
    }
    ::LocalFree(buffer);
    message = std::string(Text::TrimUnicodeWhiteSpace(message));
    return message.empty() ? "Error " + std::to_string(errorCode) : message;
}

const wchar_t* OrNull(const std::u16string& text) {
    return text.empty() ? nullptr : reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace

ShellStartResult ShellExecution::Start(const std::string& file, const std::string& arguments,
                                       const std::string& workingFolder) {
    const std::u16string wideFile = Text::ToUtf16(file);
    const std::u16string wideArguments = Text::ToUtf16(arguments);
    const std::u16string wideFolder = Text::ToUtf16(workingFolder);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = reinterpret_cast<const wchar_t*>(wideFile.c_str());
    info.lpParameters = OrNull(wideArguments);
    info.lpDirectory = OrNull(wideFolder);
    info.nShow = SW_SHOWNORMAL;
    ShellStartResult result;
    if (!::ShellExecuteExW(&info)) {
        result.ErrorCode = ::GetLastError();
        result.ErrorMessage = SystemMessage(result.ErrorCode);
        return result;
    }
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
