#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace quorvane {

// The substitute console, shared by ConsoleHelper and SimConsoleHelper.
struct SimConsoleState {
    std::mutex Lock;
    bool OutputRedirected = false;
    bool ErrorRedirected = false;
    bool AttachSucceeds = true;
    bool AllocSucceeds = true;
    bool HasConsole = false;
    std::vector<std::string> Calls;
    std::string OutputText;
    std::string ErrorText;

    static SimConsoleState& Instance();
    void Reset();
};

}  // namespace quorvane
