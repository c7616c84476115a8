#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// The command line's console. A standard stream that is already a file, a pipe or a device
// other than a console (a script, "--list > list.txt", "> NUL") is written as it is, as
// UTF-8 without byte-order mark, and no new console is made for it; otherwise the stream
// goes to the parent's console, else (for standard output) to a new one.
class ConsoleHelper {
public:
    static constexpr std::uint32_t ATTACH_PARENT_PROCESS = 0xFFFFFFFFu;

    enum class Stream { Output, Error };

    // The kernel32 functions of the same names.
    static bool AttachConsole(std::uint32_t processId);
    static bool AllocConsole();

    // Gives the output a place; called once, before the first line.
    static void Open();
    // One line followed by CR LF on standard output, or on standard error.
    static void WriteLine(std::string_view line);
    static void WriteErrorLine(std::string_view line);

    // The stream's standard handle is a file, a pipe or a device other than a console.
    static bool IsRedirected(Stream stream);
    // Writes to the redirected stream, else to the console; a failed write is dropped.
    static void Write(Stream stream, std::string_view text);
};

}  // namespace quorvane
