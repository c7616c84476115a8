/*
 * Gives tests control of the simulated console that ConsoleHelper works on: a Scope sets how calls
 * turn out and reads back the recorded calls and text. Both sides share the single SimConsoleState
 * and its lock. The state is reset when a Scope begins and when it ends, so a second Scope made
 * inside the first discards the first one's settings and records.
 */
#include "platform/sim/tracker/SimConsoleHelper.h"

#include <mutex>

#include "platform/sim/tracker/SimConsoleState.h"

namespace quorvane {

SimConsoleState& SimConsoleState::Instance() {
    static SimConsoleState* const state = new SimConsoleState;
    return *state;
}

void SimConsoleState::Reset() {
    std::lock_guard guard(Lock);
    OutputRedirected = ErrorRedirected = HasConsole = false;
    // After a reset there is no console yet, but attaching and allocating both work, so a test has
    // to switch only the failures it wants.
    AttachSucceeds = AllocSucceeds = true;
    Calls.clear();
    OutputText.clear();
    ErrorText.clear();
}

namespace {

SimConsoleState& SimConsole() { return SimConsoleState::Instance(); }

}  // namespace

SimConsoleHelper::Scope::Scope() { SimConsole().Reset(); }

SimConsoleHelper::Scope::~Scope() { SimConsole().Reset(); }

void SimConsoleHelper::Scope::SetRedirected(ConsoleHelper::Stream stream, bool redirected) {
    std::lock_guard guard(SimConsole().Lock);
    (stream == ConsoleHelper::Stream::Output ? SimConsole().OutputRedirected : SimConsole().ErrorRedirected) =
        redirected;
}

void SimConsoleHelper::Scope::SetAttachSucceeds(bool succeeds) {
    std::lock_guard guard(SimConsole().Lock);
    SimConsole().AttachSucceeds = succeeds;
}

void SimConsoleHelper::Scope::SetAllocSucceeds(bool succeeds) {
    std::lock_guard guard(SimConsole().Lock);
    SimConsole().AllocSucceeds = succeeds;
}

std::vector<std::string> SimConsoleHelper::Scope::Calls() const {
    std::lock_guard guard(SimConsole().Lock);
    return SimConsole().Calls;
}

std::string SimConsoleHelper::Scope::Text(ConsoleHelper::Stream stream) const {
    std::lock_guard guard(SimConsole().Lock);
    return stream == ConsoleHelper::Stream::Output ? SimConsole().OutputText : SimConsole().ErrorText;
}

std::vector<std::string> SimConsoleHelper::Scope::Lines(ConsoleHelper::Stream stream) const {
    // Text takes the lock itself and returns a copy. Lines must not hold the lock here, as
    // std::mutex cannot be locked twice by one thread.
    const std::string text = Text(stream);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // Only "\r\n" splits lines; a lone "\n" stays inside its line. For "a\r\nb" the break is
        // found at 1, "a" is stored, start becomes 3, and "b" is added as the unfinished last
        // line.
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Skips both characters of the break. Text that ends in "\r\n" brings start to the size
        // and stops the loop, so no empty line is added at the end.
        start = end + 2;
    }
    return lines;
}

}  // namespace quorvane
