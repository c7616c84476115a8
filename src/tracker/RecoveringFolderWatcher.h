#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvane {

class PoolTimer;

// A FolderWatcher that outlives its folder. Every change, and every overflowed batch,
// calls onChange. When the watch ends or its folder goes (removed, moved away or made
// anew), it logs one WARN line with the folder and the error, calls onChange, and sets the
// watch up again once the folder exists, then calls onChange once more. A pool timer
// checks every CheckMilliseconds; the handlers and the checks run on pool threads.
// Releasing it stops the checks and waits for a handler or a check that runs.
class RecoveringFolderWatcher {
public:
    // Throws IOException when the folder cannot be watched now.
    RecoveringFolderWatcher(std::string folder, std::function<void()> onChange);
    ~RecoveringFolderWatcher();
    RecoveringFolderWatcher(const RecoveringFolderWatcher&) = delete;
    RecoveringFolderWatcher& operator=(const RecoveringFolderWatcher&) = delete;

    static constexpr std::uint32_t CheckMilliseconds = 2000;

    struct State;

private:
    // Shared with the timer's callback, which PoolTimer may still call after its release.
    std::shared_ptr<State> state_;
    std::unique_ptr<PoolTimer> checks_;
};

}  // namespace quorvane
