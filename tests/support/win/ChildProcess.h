#pragma once

#include "support/win/WinTest.h"

namespace quorvane::wintest {

// The standard handles a child inherits.
struct StandardHandles {
    ::HANDLE Input = nullptr;
    ::HANDLE Output = nullptr;
    ::HANDLE Error = nullptr;
};

// A started child process; one a test leaves running is ended the hard way, so no test
// leaves a program behind for the next one.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { End(); }
    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&&) = delete;

    // The program with each argument quoted; with handles, they are inherited as its
    // standard ones. Not Started() when it could not start.
    static ChildProcess Start(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                              const StandardHandles* handles = nullptr) {
        std::wstring commandLine = CommandLine(program, args);
        ::STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (handles != nullptr) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = handles->Input;
            startup.hStdOutput = handles->Output;
            startup.hStdError = handles->Error;
        }
        ::PROCESS_INFORMATION info{};
        ChildProcess child;
        if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, handles != nullptr, 0, nullptr,
                              nullptr, &startup, &info)) {
            child.startError_ = ::GetLastError();
            return child;
        }
        ::CloseHandle(info.hThread);
        child.process_.reset(info.hProcess);
        child.processId_ = info.dwProcessId;
        return child;
    }

    bool Started() const { return static_cast<bool>(process_); }
    // GetLastError() of the failed start.
    ::DWORD StartError() const { return startError_; }
    ::DWORD ProcessId() const { return processId_; }
    bool Running() const { return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

    // The exit code, or none while it still runs after the timeout.
    std::optional<::DWORD> WaitForExit(std::chrono::milliseconds timeout) const {
        const ::DWORD milliseconds = static_cast<::DWORD>(timeout.count());
        if (!process_ || ::WaitForSingleObject(process_.get(), milliseconds) != WAIT_OBJECT_0) return std::nullopt;
        ::DWORD code = 0;
        ::GetExitCodeProcess(process_.get(), &code);
        return code;
    }

    // Terminates it if it still runs, and waits until it is gone.
    void End() {
        if (!Running()) return;
        ::TerminateProcess(process_.get(), 99);
        ::WaitForSingleObject(process_.get(), 5000);
    }

private:
    UniqueKernelHandle process_;
    ::DWORD processId_ = 0;
    ::DWORD startError_ = 0;
};

struct ChildOutcome {
    bool Started = false;
    bool TimedOut = false;
    ::DWORD ExitCode = 0;
    std::string Output;
    std::string Errors;
};

// Drains a pipe on a thread of its own, so a chatty child cannot block on a full pipe.
class PipeReader {
public:
    explicit PipeReader(::HANDLE read)
        : worker_([this, read] {
              char buffer[4096];
              ::DWORD count = 0;
              while (::ReadFile(read, buffer, sizeof buffer, &count, nullptr) && count > 0) text_.append(buffer, count);
          }) {}
    ~PipeReader() {
        if (worker_.joinable()) worker_.join();
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    std::string Take() {
        if (worker_.joinable()) worker_.join();
        return std::move(text_);
    }

private:
    std::string text_;
    std::thread worker_;
};

// A pipe whose write end a child inherits and whose read end stays here.
inline bool InheritablePipe(UniqueKernelHandle& read, UniqueKernelHandle& write) {
    ::SECURITY_ATTRIBUTES inheritable{sizeof(::SECURITY_ATTRIBUTES), nullptr, TRUE};
    ::HANDLE r = nullptr;
    ::HANDLE w = nullptr;
    if (!::CreatePipe(&r, &w, &inheritable, 0)) return false;
    read.reset(r);
    write.reset(w);
    return ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != FALSE;
}

// Runs the program with standard output and error on pipes (or standard output into the
// given inheritable file) and standard input on NUL; a program still running after the
// timeout is ended.
inline ChildOutcome RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                             ::DWORD timeoutMilliseconds = 60000, ::HANDLE outputFile = nullptr) {
    ChildOutcome outcome;
    UniqueKernelHandle outRead, outWrite, errRead, errWrite;
    if (!InheritablePipe(outRead, outWrite) || !InheritablePipe(errRead, errWrite)) return outcome;
    ::SECURITY_ATTRIBUTES inheritable{sizeof(::SECURITY_ATTRIBUTES), nullptr, TRUE};
    const UniqueKernelHandle input{::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 &inheritable, OPEN_EXISTING, 0, nullptr)};
    const StandardHandles handles{input.get(), outputFile != nullptr ? outputFile : outWrite.get(), errWrite.get()};
    ChildProcess child = ChildProcess::Start(program, args, &handles);
    if (!child.Started()) return outcome;
    outcome.Started = true;
    outWrite.reset();
    errWrite.reset();
    PipeReader output(outRead.get());
    PipeReader errors(errRead.get());
    if (!child.WaitForExit(std::chrono::milliseconds(timeoutMilliseconds))) {
        outcome.TimedOut = true;
        child.End();
    }
    outcome.ExitCode = child.WaitForExit(std::chrono::milliseconds(0)).value_or(STILL_ACTIVE);
    outcome.Output = output.Take();
    outcome.Errors = errors.Take();
    return outcome;
}

}  // namespace quorvane::wintest
