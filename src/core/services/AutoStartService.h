#pragma once

#include <string>

namespace quorvane {

// Registers start at login by running schtasks.exe and reg.exe with fixed argument texts.
class AutoStartService {
public:
    bool EnableLogonTask(const std::string& exePath) const;
    bool EnableRunKey(const std::string& exePath) const;
    // Yes exactly when the tool ran and exited with 0. Quiet suppresses the log lines only.
    static bool RunSchtasks(const std::string& arguments, bool quiet);
    static bool RunReg(const std::string& arguments, bool quiet);
    // The removal pair: the task deletion, then the Run-value deletion quietly.
    static void RemoveBoth();

    static std::string LogonTaskArguments(const std::string& exePath);
    static std::string RunKeyArguments(const std::string& exePath);
    static const std::string DeleteTaskArguments;
    static const std::string DeleteRunKeyArguments;
};

}  // namespace quorvane
