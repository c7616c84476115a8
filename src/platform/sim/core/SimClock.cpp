/*
 * Keeps one virtual time for the whole process, which moves only when a thread sleeps or a test
 * advances it. Both ways add to the elapsed milliseconds under a short lock and then call the
 * listeners without it. A second, recursive lock keeps the listener runs of different threads
 * apart. Where both locks are needed, dispatch is taken before lock; the reverse order could
 * deadlock.
 */
#include "platform/sim/core/SimClock.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvane {

namespace {

struct VirtualState {
    std::mutex lock;
    bool active = false;
    std::int64_t startUtcTicks = 0;
    std::int64_t elapsedMilliseconds = 0;
    // The part of the elapsed time that came from sleeps. After a sleep of 300 and an Advance of
    // 200, elapsed is 500 and slept is 300.
    std::int64_t sleptMilliseconds = 0;

    // Held while listeners run; recursive so that a listener may advance time itself.
    std::recursive_mutex dispatch;
    // Ordered by id, so listeners run in the order they were added. The shared pointers let a
    // listener remove itself without destroying the function that is still running.
    std::map<int, std::shared_ptr<std::function<void(std::int64_t)>>> listeners;
    int nextListenerId = 1;
};

// Never destroyed: pool threads may still sleep while the process ends.
VirtualState& State() {
    static VirtualState* const state = new VirtualState;
    return *state;
}

void NotifyListeners(std::int64_t nowMs) {
    VirtualState& state = State();
    std::lock_guard dispatchGuard(state.dispatch);
    std::map<int, std::shared_ptr<std::function<void(std::int64_t)>>> listeners;
    {
        std::lock_guard guard(state.lock);
        // Listeners run from this copy, so they can add or remove others during the loop. One
        // added now is first called at the next advance.
        listeners = state.listeners;
    }
    for (const auto& [id, listener] : listeners) {
        bool stillRegistered;
        {
            std::lock_guard guard(state.lock);
            // Checked again before each call, because an earlier listener in the same run may have
            // removed this one.
            stillRegistered = state.listeners.contains(id);
        }
        if (stillRegistered) (*listener)(nowMs);
    }
}

// Returns the new virtual time, or none outside a scope.
std::optional<std::int64_t> AdvanceBy(std::int64_t milliseconds, bool asSleep) {
    VirtualState& state = State();
    std::int64_t now;
    {
        std::lock_guard guard(state.lock);
        if (!state.active) return std::nullopt;
        // A negative duration counts as 0, so time never runs backwards; the listeners are still
        // called.
        const std::int64_t step = milliseconds > 0 ? milliseconds : 0;
        state.elapsedMilliseconds += step;
        if (asSleep) state.sleptMilliseconds += step;
        now = state.elapsedMilliseconds;
    }
    NotifyListeners(now);
    return now;
}

}  // namespace

SimClock::VirtualTime::VirtualTime(DateTimeOffset startUtc) {
    VirtualState& state = State();
    std::lock_guard guard(state.lock);
    // A single flag marks the scope, so scopes must not overlap: the first to end switches virtual
    // time off.
    state.active = true;
    state.startUtcTicks = startUtc.UtcTicks();
    state.elapsedMilliseconds = 0;
    state.sleptMilliseconds = 0;
}

SimClock::VirtualTime::~VirtualTime() {
    VirtualState& state = State();
    std::lock_guard guard(state.lock);
    // The counters keep their values, so SleptMilliseconds still gives the last scope's total
    // until a new scope starts.
    state.active = false;
}

bool SimClock::IsVirtual() {
    VirtualState& state = State();
    std::lock_guard guard(state.lock);
    return state.active;
}

void SimClock::Advance(std::int64_t milliseconds) { AdvanceBy(milliseconds, false); }

std::int64_t SimClock::SleptMilliseconds() {
    VirtualState& state = State();
    std::lock_guard guard(state.lock);
    return state.sleptMilliseconds;
}

int SimClock::AddAdvanceListener(std::function<void(std::int64_t nowMs)> listener) {
    VirtualState& state = State();
    std::lock_guard guard(state.lock);
    const int id = state.nextListenerId++;
    state.listeners.emplace(id, std::make_shared<std::function<void(std::int64_t)>>(std::move(listener)));
    return id;
}

void SimClock::RemoveAdvanceListener(int id) {
    VirtualState& state = State();
    // Waits for a run on another thread to finish. As the lock is recursive, a listener can also
    // remove itself from within its own call.
    std::lock_guard dispatchGuard(state.dispatch);
    std::lock_guard guard(state.lock);
    state.listeners.erase(id);
}

std::optional<std::int64_t> SimClock::VirtualUtcTicks() {
    VirtualState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.active) return std::nullopt;
    // A tick is 100 ns, so a millisecond has 10,000 of them: 8000 ms add 80,000,000 ticks.
    return state.startUtcTicks + state.elapsedMilliseconds * 10'000;
}

std::optional<std::int64_t> SimClock::VirtualMonotonicMilliseconds() {
    VirtualState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.active) return std::nullopt;
    return state.elapsedMilliseconds;
}

bool SimClock::SleepVirtually(std::int64_t milliseconds) {
    // Tests whether a time came back, not its value, so a sleep of 0 at time 0 still counts as
    // done.
    if (!AdvanceBy(milliseconds, true)) return false;
    // Lets the threads that wait on the new time run before this one polls again.
    std::this_thread::yield();
    return true;
}

}  // namespace quorvane
