#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/models/DateTimeOffset.h"

namespace quorvane {

// The substitute's clock. Outside a VirtualTime scope it is the real clock. Inside one,
// time stands still except when Clock::SleepMilliseconds or Advance moves it, so a wait of
// 8 seconds costs a test nothing; sleeps on any thread advance the shared virtual time.
class SimClock {
public:
    class VirtualTime {
    public:
        // Starts at the given UTC instant; the monotonic clock starts at 0.
        explicit VirtualTime(DateTimeOffset startUtc = DateTimeOffset::FromUtcTicks(638'725'410'000'000'000));
        ~VirtualTime();
        VirtualTime(const VirtualTime&) = delete;
        VirtualTime& operator=(const VirtualTime&) = delete;
    };

    static bool IsVirtual();
    // Moves virtual time forward (no effect outside a VirtualTime scope).
    static void Advance(std::int64_t milliseconds);
    // Total milliseconds slept through Clock::SleepMilliseconds in the current scope.
    static std::int64_t SleptMilliseconds();

    // Observers of virtual time, for simulated timers: after every advance (a sleep or
    // Advance, inside a VirtualTime scope) each listener is called with the new monotonic
    // milliseconds, outside the clock's lock and on the thread that advanced. Calls are
    // serialised: one advance's listeners run to the end before the next advance's start.
    // A listener may sleep, advance and add or remove listeners itself (those calls nest
    // on its thread); it must not wait for another thread that advances time.
    // RemoveAdvanceListener waits for a call running on another thread, so once it
    // returns the listener is never called again. Listeners outlive VirtualTime scopes.
    static int AddAdvanceListener(std::function<void(std::int64_t nowMs)> listener);
    static void RemoveAdvanceListener(int id);

    // For the substitute's Clock: the virtual readings, none outside a scope.
    static std::optional<std::int64_t> VirtualUtcTicks();
    static std::optional<std::int64_t> VirtualMonotonicMilliseconds();
    // Advances virtual time by a sleep's duration; false outside a scope (then really sleep).
    static bool SleepVirtually(std::int64_t milliseconds);
};

}  // namespace quorvane
