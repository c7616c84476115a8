/*
 * Runs a program with redirected standard streams and hands back its exit code and the bytes it
 * wrote. RunChild quotes the arguments into one command line, gives the child the write ends of
 * two pipes, closes its own copies and lets one PipeReader thread per pipe collect the text while
 * it waits for the process. Strings are UTF-8 on the side of the tests and UTF-16 towards Windows;
 * Wide and Utf8 convert between them.
 */
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/text/Text.h"
#include "platform/win32/UniqueHandle.h"

namespace quorvane::wintest {

// wchar_t has 16 bits on Windows, so the units are copied one to one and a surrogate pair stays
// two units.
inline std::wstring Wide(std::string_view utf8) {
    const std::u16string units = Text::ToUtf16(utf8);
    return {units.begin(), units.end()};
}

// The cast relies on wchar_t and char16_t having the same size on Windows.
inline std::string Utf8(std::wstring_view wide) {
    return Text::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// One argument as CommandLineToArgvW reads it back.
inline std::wstring QuoteArgument(const std::wstring& argument) {
    // An empty argument must take the quoted path, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote: there n of them become 2n + 1, the
        // last one escaping the quote. So a\"b is written with three backslashes before its quote,
        // while those in C:\dir stay single.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows, so trailing backslashes are doubled to keep them from escaping
    // it: one at the end becomes two.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

// The folder of the tracker, the fixtures and this test: QUORVANE_TEST_BIN, else our own.
inline std::filesystem::path BinFolder() {
    wchar_t buffer[MAX_PATH * 4];
    const ::DWORD length =
        ::GetEnvironmentVariableW(L"QUORVANE_TEST_BIN", buffer, static_cast<::DWORD>(std::size(buffer)));
    // Zero means unset or empty. A value too long for the buffer returns the size it needs, which
    // also leads to our own folder.
    if (length > 0 && length < std::size(buffer)) return std::filesystem::path(buffer);
    const ::DWORD own = ::GetModuleFileNameW(nullptr, buffer, static_cast<::DWORD>(std::size(buffer)));
    return std::filesystem::path(std::wstring(buffer, own)).parent_path();
}

inline std::filesystem::path TrackerExe() { return BinFolder() / L"Quorvane.Tracker.exe"; }

// ExitCode means something only when Started is true; after a failed start it is still 0.
struct ChildOutcome {
    bool Started = false;
    bool TimedOut = false;
    ::DWORD ExitCode = 0;
    std::string Output;
    std::string Errors;
};

// Drains a pipe on its own thread until the last write end closes. Without this, a child that
// fills the pipe would block in its write while the parent waits for its exit. The handle is
// borrowed and must stay open until the thread has been joined.
class PipeReader {
public:
    explicit PipeReader(::HANDLE read) : worker_([this, read] {
          char buffer[4096];
          ::DWORD count = 0;
          while (::ReadFile(read, buffer, sizeof buffer, &count, nullptr) && count > 0) text_.append(buffer, count);
      }) {}
    ~PipeReader() {
        if (worker_.joinable()) worker_.join();
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    // The join comes first, so the text is complete and no longer shared with the thread. The text
    // is moved out, so this is to be called once.
    std::string Take() {
        if (worker_.joinable()) worker_.join();
        return std::move(text_);
    }

private:
    // Declared before worker_, whose thread starts appending to it as soon as it is constructed.
    std::string text_;
    std::thread worker_;
};

inline bool InheritablePipe(UniqueKernelHandle& read, UniqueKernelHandle& write) {
    ::SECURITY_ATTRIBUTES inheritable{sizeof(::SECURITY_ATTRIBUTES), nullptr, TRUE};
    ::HANDLE r = nullptr;
    ::HANDLE w = nullptr;
    if (!::CreatePipe(&r, &w, &inheritable, 0)) return false;
    read.reset(r);
    write.reset(w);
    // Both ends were created inheritable; the read end is taken back here, so that the child
    // receives only the write end.
    return ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != FALSE;
}

// Runs the program with standard output and error on pipes (or standard output into the
// given inheritable file) and standard input on NUL; a program still running after the
// timeout is ended, so no test leaves it behind.
inline ChildOutcome RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                             ::DWORD timeoutMilliseconds = 60000, ::HANDLE outputFile = nullptr) {
    ChildOutcome outcome;
    UniqueKernelHandle outRead, outWrite, errRead, errWrite;
    if (!InheritablePipe(outRead, outWrite) || !InheritablePipe(errRead, errWrite)) return outcome;
    ::SECURITY_ATTRIBUTES inheritable{sizeof(::SECURITY_ATTRIBUTES), nullptr, TRUE};
    UniqueKernelHandle input{::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                           OPEN_EXISTING, 0, nullptr)};

    std::wstring commandLine = QuoteArgument(program.wstring());
    for (const std::string& arg : args) commandLine += L" " + QuoteArgument(Wide(arg));
    ::STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    // With a file given, nothing writes to the output pipe, and Output comes back empty.
    startup.hStdOutput = outputFile != nullptr ? outputFile : outWrite.get();
    startup.hStdError = errWrite.get();
    ::PROCESS_INFORMATION info{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &info)) {
        return outcome;
    }
    outcome.Started = true;
    const UniqueKernelHandle process{info.hProcess};
    const UniqueKernelHandle thread{info.hThread};
    // As long as a write end is open here, ReadFile waits for more and the readers would never
    // finish, even after the child has gone.
    outWrite.reset();
    errWrite.reset();
    PipeReader output(outRead.get());
    PipeReader errors(errRead.get());
    if (::WaitForSingleObject(process.get(), timeoutMilliseconds) != WAIT_OBJECT_0) {
        // Termination is asynchronous, so a second wait follows it before the exit code is read.
        outcome.TimedOut = true;
        ::TerminateProcess(process.get(), 99);
        ::WaitForSingleObject(process.get(), 5000);
    }
    ::GetExitCodeProcess(process.get(), &outcome.ExitCode);
    outcome.Output = output.Take();
    outcome.Errors = errors.Take();
    return outcome;
}

// Text cut into lines at CR LF; a rest without line end is kept with a mark.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    // For example, "a\r\nb" gives "a" and "b<no line end>", "a\r\n" gives only "a", and empty text
    // gives no lines. A lone LF does not cut.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace quorvane::wintest
