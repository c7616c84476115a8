#pragma once

// Windows types are written ::HWND, ::DWORD here: the core's own names for them are
// integers, and a test may have declared them before this header.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace quorvane::wintest {

inline std::wstring Wide(std::string_view utf8) { return WideText::FromUtf8(utf8); }

inline std::string Utf8(std::wstring_view wide) { return WideText::ToUtf8(wide); }

// One argument as CommandLineToArgvW reads it back.
inline std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

inline std::wstring CommandLine(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::wstring commandLine = QuoteArgument(program.wstring());
    for (const std::string& arg : args) commandLine += L" " + QuoteArgument(Wide(arg));
    return commandLine;
}

// None when the variable is not set.
inline std::optional<std::wstring> EnvironmentVariable(const wchar_t* name) {
    const ::DWORD needed = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring value(needed, L'\0');
    const ::DWORD length = ::GetEnvironmentVariableW(name, value.data(), needed);
    if (length >= needed) return std::nullopt;
    value.resize(length);
    return value;
}

// The folder of this test program.
inline std::filesystem::path OwnFolder() {
    wchar_t buffer[MAX_PATH * 4];
    const ::DWORD length = ::GetModuleFileNameW(nullptr, buffer, static_cast<::DWORD>(std::size(buffer)));
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

// The folder of the tracker, the fixtures and the tests: QUORVANE_TEST_BIN, else our own,
// which the build shares with the others.
inline std::filesystem::path BinFolder() {
    const std::optional<std::wstring> chosen = EnvironmentVariable(L"QUORVANE_TEST_BIN");
    if (chosen && !chosen->empty()) return std::filesystem::path(*chosen);
    return OwnFolder();
}

inline std::filesystem::path TrackerExe() { return BinFolder() / L"Quorvane.Tracker.exe"; }

inline std::filesystem::path FixtureExe() { return BinFolder() / L"FixtureWindows.exe"; }

// A program of the system folder, such as reg.exe.
inline std::filesystem::path SystemTool(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const ::UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    return std::filesystem::path(std::wstring(folder, length)) / name;
}

// GetCurrentDirectoryW, without a trailing backslash unless it is a drive root.
inline std::string CurrentFolder() {
    wchar_t buffer[MAX_PATH * 4];
    const ::DWORD length = ::GetCurrentDirectoryW(static_cast<::DWORD>(std::size(buffer)), buffer);
    return Utf8(std::wstring_view(buffer, length < std::size(buffer) ? length : 0));
}

// Polls until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline UniqueKernelHandle OpenExisting(const std::filesystem::path& path, ::DWORD access, ::DWORD share) {
    return UniqueKernelHandle(
        ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The whole file, read with every sharing allowed: a reader that denies writing makes a
// writer appending meanwhile (the tracker, to its log) fail, and its line is lost. None
// when the file cannot be opened.
inline std::optional<std::string> ReadSharedFile(const std::filesystem::path& path) {
    const UniqueKernelHandle file =
        OpenExisting(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!file) return std::nullopt;
    std::string text;
    char buffer[65536];
    ::DWORD count = 0;
    while (::ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr) && count > 0) text.append(buffer, count);
    return text;
}

// Text cut into lines at CR LF; a rest without line end is kept with a mark.
inline std::vector<std::string> CrLfLines(const std::string& text) {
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

// "[LEVEL] message" for each line of a log: the time stamp before it is cut off.
inline std::vector<std::string> LogLevelLines(const std::string& log) {
    std::vector<std::string> lines = CrLfLines(log);
    for (std::string& line : lines) {
        const std::size_t level = line.find(" [");
        if (level != std::string::npos) line.erase(0, level + 1);
    }
    return lines;
}

}  // namespace quorvane::wintest
