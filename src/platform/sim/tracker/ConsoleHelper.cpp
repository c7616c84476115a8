/*
 * Plays the console calls against SimConsoleState, one lock per call. Attaching or allocating
 * succeeds as the state's switches say and then marks a console as present, and Write uses that
 * mark and the redirection flags to decide whether text is kept.
 */
#include "tracker/ConsoleHelper.h"

#include <mutex>
#include <string>

#include "platform/sim/tracker/SimConsoleState.h"

namespace quorvane {

bool ConsoleHelper::AttachConsole(std::uint32_t processId) {
    SimConsoleState& console = SimConsoleState::Instance();
    std::lock_guard guard(console.Lock);
    console.Calls.push_back("AttachConsole " + std::to_string(processId));
    // A failed attempt leaves the flag as it was, so a console gained earlier is not lost.
    if (console.AttachSucceeds) console.HasConsole = true;
    return console.AttachSucceeds;
}

bool ConsoleHelper::AllocConsole() {
    SimConsoleState& console = SimConsoleState::Instance();
    std::lock_guard guard(console.Lock);
    console.Calls.push_back("AllocConsole");
    if (console.AllocSucceeds) console.HasConsole = true;
    return console.AllocSucceeds;
}

bool ConsoleHelper::IsRedirected(Stream stream) {
    SimConsoleState& console = SimConsoleState::Instance();
    std::lock_guard guard(console.Lock);
    return stream == Stream::Output ? console.OutputRedirected : console.ErrorRedirected;
}

void ConsoleHelper::Write(Stream stream, std::string_view text) {
    SimConsoleState& console = SimConsoleState::Instance();
    std::lock_guard guard(console.Lock);
    const bool redirected = stream == Stream::Output ? console.OutputRedirected : console.ErrorRedirected;
    // Text needs somewhere to go: a redirected stream accepts it without a console, while one that
    // is not redirected drops it silently until an attach or alloc has succeeded.
    if (!redirected && !console.HasConsole) return;
    (stream == Stream::Output ? console.OutputText : console.ErrorText).append(text);
}

}  // namespace quorvane
