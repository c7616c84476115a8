#pragma once

#include <cstdio>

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
    // standard ones. Not Started() when it could not start. Under heavy load Wine now and
    // then loses a new process before it is up and fails the start with
    // ERROR_INTERNAL_ERROR (about one start in two thousand); that start is tried again a
    // few times. Every failed start is logged, so a failed test says what happened.
    static ChildProcess Start(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                              const StandardHandles* handles = nullptr) {
        constexpr int Attempts = 3;
        ChildProcess child;
        for (int attempt = 1; attempt <= Attempts; ++attempt) {
            if (child.TryStart(program, args, handles)) return child;
            std::fprintf(stderr, "ChildProcess: start %d of %ls failed with error %lu\n", attempt, program.c_str(),
                         child.startError_);
            if (child.startError_ != ERROR_INTERNAL_ERROR) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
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
    bool TryStart(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const StandardHandles* handles) {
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
        if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, handles != nullptr, 0, nullptr,
                              nullptr, &startup, &info)) {
            startError_ = ::GetLastError();
            return false;
        }
        ::CloseHandle(info.hThread);
        process_.reset(info.hProcess);
        processId_ = info.dwProcessId;
        return true;
    }

    UniqueKernelHandle process_;
    ::DWORD processId_ = 0;
    ::DWORD startError_ = 0;
};

struct ChildOutcome {
    bool Started = false;
    ::DWORD StartError = 0;  // GetLastError() of the failed start
    bool TimedOut = false;
    ::DWORD ExitCode = 0;
    std::string Output;
    std::string Errors;

    // How it ended, for the message of a failed expectation.
    std::string Describe() const {
        if (!Started) return "did not start: error " + std::to_string(StartError);
        std::string text = TimedOut ? "ended after the timeout" : "exited with " + std::to_string(ExitCode);
        return text + ", output '" + Output + "', errors '" + Errors + "'";
    }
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
    if (!InheritablePipe(outRead, outWrite) || !InheritablePipe(errRead, errWrite)) {
        outcome.StartError = ::GetLastError();
        return outcome;
    }
    ::SECURITY_ATTRIBUTES inheritable{sizeof(::SECURITY_ATTRIBUTES), nullptr, TRUE};
    const UniqueKernelHandle input{::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                                 OPEN_EXISTING, 0, nullptr)};
    const StandardHandles handles{input.get(), outputFile != nullptr ? outputFile : outWrite.get(), errWrite.get()};
    ChildProcess child = ChildProcess::Start(program, args, &handles);
    if (!child.Started()) {
        outcome.StartError = child.StartError();
        return outcome;
    }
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
