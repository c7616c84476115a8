#include "tracker/ConsoleHelper.h"

#include <string>

namespace quorvane {

void ConsoleHelper::Open() {
    if (IsRedirected(Stream::Output)) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) AllocConsole();
}

void ConsoleHelper::WriteLine(std::string_view line) { Write(Stream::Output, std::string(line) + "\r\n"); }

void ConsoleHelper::WriteErrorLine(std::string_view line) { Write(Stream::Error, std::string(line) + "\r\n"); }

}  // namespace quorvane
