// The program's headers come first: windows.h defines macros over some of their names.
#include "core/text/Text.h"
#include "tracker/ConsoleHelper.h"
#include "tracker/Program.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

namespace {

std::vector<std::string> CommandLineArguments() {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; argv != nullptr && i < count; ++i) {
        args.push_back(quorvane::Text::ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    }
    ::LocalFree(argv);
    return args;
}

// Only the start-up can fail this far (the data folders or the log cannot be made): the
// log is not usable then, so a console the program was started from gets one line.
int RunProgram() {
    try {
        return quorvane::Program::Main(CommandLineArguments());
    } catch (const std::exception& failure) {
        using quorvane::ConsoleHelper;
        ConsoleHelper::AttachConsole(ATTACH_PARENT_PROCESS);
        ConsoleHelper::WriteErrorLine("Avvio fallito: " + quorvane::Text::EscapeControls(failure.what()));
        return 3;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int exitCode = RunProgram();
    // End here, without static destruction: background restores may still be running.
    ::ExitProcess(static_cast<UINT>(exitCode));
}
