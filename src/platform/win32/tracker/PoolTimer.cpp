#include "tracker/PoolTimer.h"

#include <windows.h>

#include <cstdint>
#include <mutex>

namespace quorvane {
namespace {

// SetThreadpoolTimer takes its period as a DWORD, but the thread pool beneath it keeps the
// period as a signed 32-bit value: above this one a periodic timer does not wait a period.
// Longer periods are armed one firing at a time, each firing arming the next.
constexpr std::uint32_t LongestSystemPeriod = 0x7FFFFFFF;

void SetRelative(PTP_TIMER timer, std::uint32_t dueMilliseconds, std::uint32_t periodMilliseconds) {
    // A negative due time counts from now, in 100 ns units.
    ULARGE_INTEGER due;
    due.QuadPart = static_cast<ULONGLONG>(-static_cast<std::int64_t>(dueMilliseconds) * 10'000);
    FILETIME dueTime;
    dueTime.dwLowDateTime = due.LowPart;
    dueTime.dwHighDateTime = due.HighPart;
    ::SetThreadpoolTimer(timer, &dueTime, periodMilliseconds, 0);
}

// What the pool's callbacks reach. CloseThreadpoolTimer does not wait, and the pool does
// not tell when the last callback it had already queued has run, so this small record is
// never freed. Once the timer is released it holds no target, and a late callback returns.
struct TimerContext {
    std::mutex Lock;
    std::shared_ptr<PoolTimer::Impl> Target;
    PTP_TIMER Timer = nullptr;
    std::uint32_t SelfArmedPeriod = 0;  // a period the system cannot take, or 0
};

}  // namespace

struct PoolTimer::Impl {
    std::function<void()> Callback;
    TimerContext* Context = nullptr;
};

namespace {

void CALLBACK OnTimer(PTP_CALLBACK_INSTANCE, PVOID context, PTP_TIMER) {
    auto& timer = *static_cast<TimerContext*>(context);
    std::shared_ptr<PoolTimer::Impl> target;
    {
        std::lock_guard guard(timer.Lock);
        target = timer.Target;
        if (!target) return;
        if (timer.SelfArmedPeriod != 0) SetRelative(timer.Timer, timer.SelfArmedPeriod, 0);
    }
    // The copy keeps the callback alive while it runs, even when the timer goes meanwhile.
    target->Callback();
}

}  // namespace

// A timer that cannot be created never fires; arming and releasing it do nothing.
PoolTimer::PoolTimer(std::function<void()> callback) : impl_(std::make_shared<Impl>()) {
    impl_->Callback = std::move(callback);
    impl_->Context = new TimerContext;
    impl_->Context->Target = impl_;
    impl_->Context->Timer = ::CreateThreadpoolTimer(&OnTimer, impl_->Context, nullptr);
}

PoolTimer::~PoolTimer() {
    TimerContext& timer = *impl_->Context;
    std::lock_guard guard(timer.Lock);
    timer.Target.reset();
    if (timer.Timer == nullptr) return;
    ::SetThreadpoolTimer(timer.Timer, nullptr, 0, 0);
    ::CloseThreadpoolTimer(timer.Timer);
    timer.Timer = nullptr;
}

void PoolTimer::Arm(std::uint32_t dueMilliseconds, std::uint32_t periodMilliseconds) {
    TimerContext& timer = *impl_->Context;
    std::lock_guard guard(timer.Lock);
    if (timer.Timer == nullptr) return;
    const bool selfArmed = periodMilliseconds > LongestSystemPeriod;
    timer.SelfArmedPeriod = selfArmed ? periodMilliseconds : 0;
    SetRelative(timer.Timer, dueMilliseconds, selfArmed ? 0 : periodMilliseconds);
}

}  // namespace quorvane
