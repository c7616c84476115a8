#include "core/platform/ToolRunner.h"

#include <windows.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/win32/SystemMessage.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace quorvane {
namespace {

std::string FromOemCodePage(const std::string& bytes) {
    if (bytes.empty()) return {};
    const UINT codePage = ::GetOEMCP();
    const int size = static_cast<int>(bytes.size());
    const int units = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), units);
    return WideText::ToUtf8(wide);
}

// The system's tools are run from the system folder by their full path: a search by name
// would first look beside the program and in the current folder, where anyone could
// plant a file of that name.
std::wstring SystemToolPath(const std::wstring& name) {
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return name;
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return name;
    return std::wstring(folder, length) + L"\\" + name;
}

// The read end stays with this process; only the write end goes to the tool.
struct Pipe {
    UniqueKernelHandle Read;
    UniqueKernelHandle Write;
};

// Zero, or the system's error code.
DWORD MakePipe(Pipe& pipe) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, &inheritable, 0)) return ::GetLastError();
    pipe.Read.reset(read);
    pipe.Write.reset(write);
    if (!::SetHandleInformation(pipe.Read.get(), HANDLE_FLAG_INHERIT, 0)) return ::GetLastError();
    return 0;
}

// Reads until the tool's side closes, so that a tool writing more than the pipe holds
// never blocks on it.
class PipeDrain {
public:
    explicit PipeDrain(HANDLE read) : worker_([this, read] { Drain(read); }) {}
    ~PipeDrain() { Join(); }
    PipeDrain(const PipeDrain&) = delete;
    PipeDrain& operator=(const PipeDrain&) = delete;

    std::string Take() {
        Join();
        return std::move(text_);
    }

private:
    void Drain(HANDLE read) {
        char buffer[4096];
        DWORD count = 0;
        while (::ReadFile(read, buffer, sizeof buffer, &count, nullptr) && count > 0) text_.append(buffer, count);
    }
    void Join() {
        if (worker_.joinable()) worker_.join();
    }

    std::string text_;
    std::thread worker_;
};

ToolRunResult StartFailure(DWORD errorCode) {
    ToolRunResult result;
    result.ErrorCode = errorCode;
    result.ErrorMessage = SystemMessage::For(errorCode);
    return result;
}

}  // namespace

ToolRunResult ToolRunner::Run(const std::string& tool, const std::string& arguments) {
    const std::optional<std::wstring> name = WideText::Terminated(tool);
    std::optional<std::wstring> commandLine = WideText::Terminated(tool + " " + arguments);
    if (!name || !commandLine) return StartFailure(ERROR_INVALID_NAME);
    Pipe output;
    Pipe error;
    if (const DWORD pipeError = MakePipe(output); pipeError != 0) return StartFailure(pipeError);
    if (const DWORD pipeError = MakePipe(error); pipeError != 0) return StartFailure(pipeError);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output.Write.get();
    startup.hStdError = error.Write.get();

    const std::wstring application = SystemToolPath(*name);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(application.c_str(), commandLine->data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &started)) {
        const DWORD lastError = ::GetLastError();
        return StartFailure(lastError);
    }
    const UniqueKernelHandle process{started.hProcess};
    const UniqueKernelHandle thread{started.hThread};
    // Our copies of the write ends must go, or the reads below never see the end.
    output.Write.reset();
    error.Write.reset();

    PipeDrain outputDrain(output.Read.get());
    PipeDrain errorDrain(error.Read.get());
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(process.get(), &exitCode)) {
        const DWORD lastError = ::GetLastError();
        return StartFailure(lastError);
    }
    const std::string errorBytes = errorDrain.Take();

    ToolRunResult result;
    result.Started = true;
    result.ExitCode = static_cast<std::int32_t>(exitCode);
    result.StandardError = FromOemCodePage(errorBytes);
    return result;
}

}  // namespace quorvane
