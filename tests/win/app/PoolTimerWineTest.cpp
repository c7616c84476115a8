#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tracker/PoolTimer.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// On Windows the callbacks run on pool threads, so a release can meet one that runs; the
// substitute runs them on the thread that advances time.
TEST(PoolTimerOnWindows, ReleasingWhileATickRunsDoesNotWaitForIt) {
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The string is captured by value so that the callback has something to lose: if releasing the
    // timer destroyed the running callback, the comparison at its end would read a dead string.
    auto timer = std::make_unique<PoolTimer>([entered, release, finished, text = std::string("still here")] {
        *entered = true;
        while (!*release) std::this_thread::sleep_for(5ms);
        // Its own captures are still alive after the timer went.
        *finished = text == "still here";
    });
    timer->Arm(10);
    while (!*entered) std::this_thread::sleep_for(5ms);
    const auto before = std::chrono::steady_clock::now();
    // The callback is still blocked here and is let go only afterwards, so a destructor that
    // waited for it would never return.
    timer.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 200ms);
    *release = true;
    // Waits at most 200 times 5 ms, about one second, for the callback to finish.
    for (int i = 0; i < 200 && !*finished; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(*finished);
}

}  // namespace
}  // namespace quorvane
