#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace quorvane {

// A timer that calls back on a pool thread (the thread pool timers of Windows). Created
// idle. Releasing it stops a pending firing, does not wait for a callback that runs, and
// frees nothing that a running callback still uses. The substitute runs on SimClock.
class PoolTimer {
public:
    explicit PoolTimer(std::function<void()> callback);
    ~PoolTimer();
    PoolTimer(const PoolTimer&) = delete;
    PoolTimer& operator=(const PoolTimer&) = delete;

    // Fires once after dueMilliseconds, then every periodMilliseconds when that is not 0;
    // arming an armed timer replaces its due time. Ticks may overlap.
    void Arm(std::uint32_t dueMilliseconds, std::uint32_t periodMilliseconds = 0);

    static constexpr std::uint32_t MaxPeriodMilliseconds = 4294967294u;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace quorvane
