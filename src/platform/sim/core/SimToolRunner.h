#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// What a simulated tool does when it is run.
struct SimToolOutcome {
    std::int32_t ExitCode = 0;
    std::string StandardError;
    // The tool cannot be started: CreateProcessW fails with this error code and message.
    std::optional<std::uint32_t> StartError;
    std::string StartErrorMessage = "The system cannot find the file specified.";
};

struct SimToolRun {
    std::string Tool;
    std::string Arguments;
};

// Drives the substitute ToolRunner: scripted outcomes per tool (by file name, ignoring
// case) and the record of every run in order. A tool without a script starts and exits
// with 0. A Scope clears scripts and records on entry and on exit.
class SimToolRunner {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // Replaces the tool's earlier script, until the scope ends.
        void Script(const std::string& tool, SimToolOutcome outcome);
        std::vector<SimToolRun> Runs() const;
    };

    // For the substitute's ToolRunner: records the run and answers its outcome.
    static SimToolOutcome Run(const std::string& tool, const std::string& arguments);
};

}  // namespace quorvane
