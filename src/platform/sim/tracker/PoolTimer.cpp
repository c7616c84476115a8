#include "tracker/PoolTimer.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/sim/core/SimClock.h"

namespace quorvane {

// Runs on SimClock's virtual time: a timer fires when an advance of virtual time reaches
// its due time, on the thread that advanced, inside that thread's sleep or Advance call.
// An advance over several periods fires once for each of them. Outside a VirtualTime
// scope time does not advance for it, so it never fires.
struct PoolTimer::Impl {
    std::function<void()> Callback;
    std::mutex Lock;
    bool Released = false;
    std::optional<std::int64_t> DueMs;
    std::uint32_t PeriodMs = 0;

    // Takes the firing due at nowMs, if any, and moves the due time on.
    bool TakeFiring(std::int64_t nowMs) {
        std::lock_guard guard(Lock);
        if (Released || !DueMs || *DueMs > nowMs) return false;
        DueMs = PeriodMs != 0 ? std::optional<std::int64_t>(*DueMs + PeriodMs) : std::nullopt;
        return true;
    }
};

namespace {

struct LiveTimers {
    std::mutex Lock;
    std::vector<std::shared_ptr<PoolTimer::Impl>> Timers;

    std::vector<std::shared_ptr<PoolTimer::Impl>> Snapshot() {
        std::lock_guard guard(Lock);
        return Timers;
    }
};

void FireDue(LiveTimers& live, std::int64_t nowMs) {
    for (const auto& timer : live.Snapshot()) {
        // An exception that leaves a tick ends the process, as it does on a pool thread.
        while (timer->TakeFiring(nowMs)) [&timer]() noexcept { timer->Callback(); }();
    }
}

// One listener for all timers, never removed: removing one would wait for a callback
// running on another thread, and a released timer must not wait.
LiveTimers& Live() {
    static LiveTimers* const live = [] {
        auto* timers = new LiveTimers;
        SimClock::AddAdvanceListener([timers](std::int64_t nowMs) { FireDue(*timers, nowMs); });
        return timers;
    }();
    return *live;
}

}  // namespace

PoolTimer::PoolTimer(std::function<void()> callback) : impl_(std::make_shared<Impl>()) {
    impl_->Callback = std::move(callback);
    LiveTimers& live = Live();
    std::lock_guard guard(live.Lock);
    live.Timers.push_back(impl_);
}

PoolTimer::~PoolTimer() {
    {
        std::lock_guard guard(impl_->Lock);
        impl_->Released = true;
    }
    LiveTimers& live = Live();
    std::lock_guard guard(live.Lock);
    std::erase(live.Timers, impl_);
}

void PoolTimer::Arm(std::uint32_t dueMilliseconds, std::uint32_t periodMilliseconds) {
    const std::int64_t nowMs = SimClock::VirtualMonotonicMilliseconds().value_or(0);
    std::lock_guard guard(impl_->Lock);
    impl_->DueMs = nowMs + dueMilliseconds;
    impl_->PeriodMs = periodMilliseconds;
}

}  // namespace quorvane
