/*
 * Appends timestamped lines to one log file, rotating it when it has grown too large. Init must
 * set the path first; until then Write drops lines silently. Both Error overloads reduce an
 * exception to one text and end in Write, which holds the lock across rotation and append so that
 * threads neither interleave lines nor rotate twice.
 */
#include "core/logging/Log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <typeinfo>

#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"

namespace quorvane {

namespace {

struct LogState {
    std::mutex lock;
    std::optional<std::string> path;
};

// Never destroyed: background threads may still log while the process ends.
LogState& State() {
    static LogState* const state = new LogState;
    return *state;
}

// Numbers are zero-padded, so 7:08:09 and 45 ms reads "07:08:09.045".
std::string FormatLine(const LocalDateTime& now, std::string_view level, std::string_view message) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", now.Year, now.Month, now.Day, now.Hour,
                  now.Minute, now.Second, now.Millisecond);
    std::string line;
    line.reserve(32 + level.size() + message.size());
    line += stamp;
    line += " [";
    line += level;
    line += "] ";
    line += message;
    line += "\r\n";
    return line;
}

// Drops template arguments and ABI tags, which the class name shown in the log lacks.
std::string WithoutBrackets(std::string_view name) {
    std::string result;
    int depth = 0;
    for (const char c : name) {
        // Opening brackets raise the depth before the test and closing ones lower it after, so the
        // brackets vanish with their contents: "Box<b::C>[abi:x]" gives "Box".
        if (c == '<' || c == '[') ++depth;
        if (depth == 0) result += c;
        if ((c == '>' || c == ']') && depth > 0) --depth;
    }
    return result;
}

}  // namespace

void Log::Init(const std::string& path) {
    std::lock_guard guard(State().lock);
    // Set before the folder is created, so the path stays in force even if that throws.
    State().path = path;
    const std::string_view folder = PathText::FolderPart(path);
    if (!folder.empty()) FileSystem::CreateDirectories(std::string(folder));
}

void Log::Write(std::string_view level, std::string_view message) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.path) return;
    try {
        RotateIfNeeded();
        FileSystem::AppendAllBytes(*state.path, FormatLine(Clock::LocalNow(), level, message));
    } catch (...) {
        // The line is lost; the next one starts afresh.
    }
}

void Log::Error(std::string_view message, const std::exception& exception) {
    try {
        std::string text(message);
        text += " :: ";
        text += TypeName(exception);
        text += ": ";
        // The message may carry outside text, a path or a name, that must not forge a line.
        text += Text::EscapeControls(exception.what());
        Write("ERROR", text);
    } catch (...) {
    }
}

void Log::Error(std::string_view message, const std::exception_ptr& exception) {
    try {
        // Rethrowing is the only way to reach the object behind the pointer. A null pointer, like
        // an exception not derived from std::exception, ends at the generic line below.
        if (exception) std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        Error(message, e);
        return;
    } catch (...) {
    }
    try {
        Write("ERROR", std::string(message) + " :: Exception: ");
    } catch (...) {
    }
}

std::string Log::TypeName(const std::exception& exception) {
    // typeid sees the dynamic type, so an IOException caught as std::exception is still named
    // IOException.
    const char* mangled = typeid(exception).name();
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    const std::string full = WithoutBrackets(status == 0 && demangled ? demangled.get() : mangled);
    // Brackets must be gone by now, or a "::" inside template arguments would be taken for the
    // last one.
    const std::size_t colons = full.rfind("::");
    return colons == std::string::npos ? full : full.substr(colons + 2);
}

// Takes no lock itself: Write already holds the non-recursive mutex and has checked the path.
void Log::RotateIfNeeded() {
    const std::string& path = *State().path;
    if (!FileSystem::FileExists(path)) return;
    // Measured before the append, so a file of 524287 bytes still takes one more whole line.
    if (FileSystem::FileSize(path) < RotationBytes) return;
    const std::string older = path + ".1";
    if (FileSystem::FileExists(older)) FileSystem::DeleteFile(older);
    FileSystem::MoveNoOverwrite(path, older);
}

}  // namespace quorvane
