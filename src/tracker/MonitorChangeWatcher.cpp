/*
 * Runs a callback after display changes have settled, each notification pushing the pending run
 * back.
 */
#include "tracker/MonitorChangeWatcher.h"

#include <algorithm>
#include <exception>

#include "core/logging/Log.h"

namespace quorvane {

// The timer's lambda owns a copy of the callback, independent of this object.
MonitorChangeWatcher::MonitorChangeWatcher(std::function<void()> callback, std::int32_t debounceMilliseconds)
    : callback_(std::move(callback)),
      debounceMilliseconds_(debounceMilliseconds),
      timer_([callback = callback_] { Fire(callback); }) {}

MonitorChangeWatcher::~MonitorChangeWatcher() = default;

void MonitorChangeWatcher::NotifyChanged() {
    Log::Write("INFO", "Cambio configurazione monitor rilevato.");
    // Cast directly, -1 would become 4,294,967,295 ms; it is raised to 0 instead.
    timer_.Arm(static_cast<std::uint32_t>(std::max(debounceMilliseconds_, 0)));
}

void MonitorChangeWatcher::Fire(const std::function<void()>& callback) {
    // An exception leaving a pool callback would end the process.
    try {
        callback();
    } catch (...) {
        Log::Error("Re-apply su cambio monitor fallito", std::current_exception());
    }
}

}  // namespace quorvane
