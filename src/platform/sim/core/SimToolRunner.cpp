/*
 * Keeps the scripted outcomes and the list of runs in one mutex-guarded state shared by the whole
 * process. A test fills it through a Scope, and Run notes the call and looks up its outcome.
 * Because a Scope clears everything on entry and exit, a nested one would wipe the outer one's
 * scripts.
 */
#include "platform/sim/core/SimToolRunner.h"

#include <mutex>
#include <utility>

#include "core/text/Text.h"

namespace quorvane {
namespace {

struct ScriptedTool {
    std::string Tool;
    SimToolOutcome Outcome;
};

struct State {
    std::mutex Lock;
    std::vector<ScriptedTool> Scripts;
    std::vector<SimToolRun> Runs;
};

State& Shared() {
    static State* const state = new State;
    return *state;
}

void Clear() {
    std::lock_guard guard(Shared().Lock);
    Shared().Scripts.clear();
    Shared().Runs.clear();
}

}  // namespace

SimToolRunner::Scope::Scope() { Clear(); }

SimToolRunner::Scope::~Scope() { Clear(); }

void SimToolRunner::Scope::Script(const std::string& tool, SimToolOutcome outcome) {
    std::lock_guard guard(Shared().Lock);
    // Overwriting in place keeps one entry per tool name, so the first match that Run finds is
    // also the latest script.
    for (ScriptedTool& scripted : Shared().Scripts) {
        if (Text::EqualsIgnoreCase(scripted.Tool, tool)) {
            scripted.Outcome = std::move(outcome);
            return;
        }
    }
    Shared().Scripts.push_back({tool, std::move(outcome)});
}

std::vector<SimToolRun> SimToolRunner::Scope::Runs() const {
    std::lock_guard guard(Shared().Lock);
    return Shared().Runs;
}

SimToolOutcome SimToolRunner::Run(const std::string& tool, const std::string& arguments) {
    std::lock_guard guard(Shared().Lock);
    // Noted before the lookup, so runs without a script and runs scripted to fail at the start are
    // listed too.
    Shared().Runs.push_back({tool, arguments});
    for (const ScriptedTool& scripted : Shared().Scripts) {
        if (Text::EqualsIgnoreCase(scripted.Tool, tool)) return scripted.Outcome;
    }
    return {};
}

}  // namespace quorvane
