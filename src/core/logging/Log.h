#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace quorvane {

// The program's one diagnostic channel: lines appended to one file, rotated at 512 KiB
// with one older generation. Its lock is the only lock of the program.
class Log {
public:
    // Sets the path and creates its folder; a failure to create it reaches the caller.
    static void Init(const std::string& path);
    // Appends one line; never fails towards the caller.
    static void Write(std::string_view level, std::string_view message);
    // message + " :: " + the exception's class without namespace + ": " + its message, with
    // the message's control characters escaped.
    static void Error(std::string_view message, const std::exception& exception);
    // For handlers that catch everything.
    static void Error(std::string_view message, const std::exception_ptr& exception);

    // The class name of an exception without its namespace ("IOException").
    static std::string TypeName(const std::exception& exception);

    static constexpr std::uint64_t RotationBytes = 524288;

private:
    static void RotateIfNeeded();
};

}  // namespace quorvane
