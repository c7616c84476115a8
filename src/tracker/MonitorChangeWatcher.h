#pragma once

#include <cstdint>
#include <functional>

#include "tracker/PoolTimer.h"

namespace quorvane {

// Debounces display-change notifications: every notification re-arms a one-shot timer, so
// a series of them leads to one run of the callback on a pool thread.
class MonitorChangeWatcher {
public:
    MonitorChangeWatcher(std::function<void()> callback, std::int32_t debounceMilliseconds);
    ~MonitorChangeWatcher();  // Dispose: a pending firing no longer comes
    MonitorChangeWatcher(const MonitorChangeWatcher&) = delete;
    MonitorChangeWatcher& operator=(const MonitorChangeWatcher&) = delete;

    void NotifyChanged();

private:
    // Takes the callback itself, not the watcher: a firing that runs on while the watcher
    // goes must not reach into it.
    static void Fire(const std::function<void()>& callback);

    std::function<void()> callback_;
    std::int32_t debounceMilliseconds_;
    PoolTimer timer_;
};

}  // namespace quorvane
