#pragma once

#include <cstdint>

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
};

}  // namespace quorvane
