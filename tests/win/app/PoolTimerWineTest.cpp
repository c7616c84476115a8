/*
 * Checks the pool timer and the named mutex against the real system, with real waiting instead of
 * a simulated clock. The timer tests arm a timer, sleep and compare a firing count, so their
 * results depend on the margins between sleep times and due times. Callbacks run on pool threads
 * and may outlive the test body, so what they touch is atomic and held through shared pointers.
 * The mutex test needs no waiting and follows the order in which handles are closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tracker/NamedMutex.h"
#include "tracker/PoolTimer.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// Counts firings; shared so that a late firing after the test cannot touch freed memory.
struct Counter {
    // Atomic because a pool thread increments it while the test's thread reads it.
    std::shared_ptr<std::atomic<int>> Firings = std::make_shared<std::atomic<int>>(0);
    std::function<void()> Callback() {
        return [firings = Firings] { ++*firings; };
    }
    int Value() const { return Firings->load(); }
};

TEST(PoolTimerOnWindows, OneShotFiresOnceAfterItsDueTime) {
    Counter counter;
    PoolTimer timer(counter.Callback());
    // Due at 100 ms: the check at about 40 ms must see nothing, and the one at about 540 ms would
    // also reveal a second firing.
    timer.Arm(100);
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(0, counter.Value());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(1, counter.Value());
}

TEST(PoolTimerOnWindows, PeriodicFiresEveryPeriodUntilReleased) {
    Counter counter;
    auto timer = std::make_unique<PoolTimer>(counter.Callback());
    // Firings are due at 50, 100 and so on up to 550 ms, which makes 11 within 575 ms. The
    // accepted range of 8 to 12 leaves room for a loaded machine.
    timer->Arm(50, 50);
    std::this_thread::sleep_for(575ms);
    const int whileArmed = counter.Value();
    EXPECT_GE(whileArmed, 8);
    EXPECT_LE(whileArmed, 12);
    timer.reset();
    // Read again after the release, because a tick may have landed since the earlier count.
    const int atRelease = counter.Value();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(atRelease, counter.Value());
}

TEST(PoolTimerOnWindows, ArmingAgainMovesTheDueTime) {
    Counter counter;
    PoolTimer timer(counter.Callback());
    timer.Arm(400);
    std::this_thread::sleep_for(200ms);
    // Armed again at about 200 ms, so the due time moves from 400 to 600 ms. The count is still 0
    // at 500 ms and is 1 at 1000 ms; a surviving first due time would make it 2.
    timer.Arm(400);
    std::this_thread::sleep_for(300ms);  // past the first due time
    EXPECT_EQ(0, counter.Value());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(1, counter.Value());
}

// The thread pool keeps periods as signed 32-bit values; the longest period must still
// mean "much later", not "at once, again and again".
TEST(PoolTimerOnWindows, LongestPeriodFiresOnlyTheFirstTime) {
    struct Row {
        const char* name;
        std::uint32_t periodMs;
    };
    const Row rows[] = {
        {"largest signed period", 0x7FFFFFFFu},
        {"just above it", 0x80000000u},
        {"longest period the timer takes", PoolTimer::MaxPeriodMilliseconds},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Counter counter;
        PoolTimer timer(counter.Callback());
        // The first firing comes after 20 ms. 0x80000000 read as a signed 32-bit value is
        // negative, and a period passed on like that could fire repeatedly within the 400 ms wait.
        timer.Arm(20, row.periodMs);
        std::this_thread::sleep_for(400ms);
        EXPECT_EQ(1, counter.Value());
    }
}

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

TEST(NamedMutexOnWindows, ReportsAnExistingMutexUntilEveryHandleIsClosed) {
    const std::string name = "Quorvane.Test.NamedMutex." + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    NamedMutex first = NamedMutex::Create(name);
    ASSERT_TRUE(static_cast<bool>(first));
    EXPECT_FALSE(first.AlreadyExisted());
    {
        // This handle closes at the end of the block, but the first one still keeps the mutex
        // alive, so the next Create finds it again.
        const NamedMutex second = NamedMutex::Create(name);
        EXPECT_TRUE(second.AlreadyExisted());
    }
    EXPECT_TRUE(NamedMutex::Create(name).AlreadyExisted());
    // The temporary of the line above is closed already, so this closes the last handle. The
    // system then drops the mutex, and the final Create makes a new one.
    first.Close();
    EXPECT_FALSE(NamedMutex::Create(name).AlreadyExisted());
}

}  // namespace
}  // namespace quorvane
