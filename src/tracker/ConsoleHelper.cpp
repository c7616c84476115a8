#include "tracker/ConsoleHelper.h"

#include <string>

namespace quorvane {

// A new console would be a stray window when the output already has a place; standard
// error still reaches the parent's console when there is one.
void ConsoleHelper::Open() {
    const bool outputRedirected = IsRedirected(Stream::Output);
    if (outputRedirected && IsRedirected(Stream::Error)) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && !outputRedirected) AllocConsole();
}

void ConsoleHelper::WriteLine(std::string_view line) { Write(Stream::Output, std::string(line) + "\r\n"); }

void ConsoleHelper::WriteErrorLine(std::string_view line) { Write(Stream::Error, std::string(line) + "\r\n"); }

}  // namespace quorvane
