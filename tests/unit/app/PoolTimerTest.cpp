#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/platform/Clock.h"
#include "platform/sim/core/SimClock.h"
#include "tracker/PoolTimer.h"

namespace quorvane {
namespace {

// The steps of a row act on one timer, so the advances add up: {99, 0}, {1, 1} looks at 99 ms and
// then at 100 ms.
struct Step {
    std::int64_t advanceMs;
    int expectedFirings;  // in total, after the advance
};

TEST(PoolTimer, FiresWhenVirtualTimeReachesItsDueTimeAndEachPeriod) {
    struct Row {
        const char* name;
        std::uint32_t dueMs;
        std::uint32_t periodMs;
        std::vector<Step> steps;
    };
    const std::vector<Row> rows = {
        {"one-shot fires once", 100, 0, {{99, 0}, {1, 1}, {10'000, 1}}},
        {"periodic fires after due then every period", 100, 50, {{99, 0}, {1, 1}, {49, 1}, {1, 2}, {50, 3}}},
        {"one advance over several periods fires for each", 100, 50, {{300, 5}}},
        {"due time 0 fires at the next advance", 0, 0, {{0, 1}, {1'000, 1}}},
        {"longest period waits it out",
         10,
         PoolTimer::MaxPeriodMilliseconds,
         {{10, 1}, {std::int64_t{PoolTimer::MaxPeriodMilliseconds} - 1, 1}, {1, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SimClock::VirtualTime time;
        int firings = 0;
        PoolTimer timer([&firings] { ++firings; });
        timer.Arm(row.dueMs, row.periodMs);
        for (const Step& step : row.steps) {
            SimClock::Advance(step.advanceMs);
            EXPECT_EQ(step.expectedFirings, firings) << "after advancing " << step.advanceMs;
        }
    }
}

TEST(PoolTimer, ArmingAgainReplacesTheDueTime) {
    const SimClock::VirtualTime time;
    int firings = 0;
    PoolTimer timer([&firings] { ++firings; });
    timer.Arm(100);
    SimClock::Advance(60);
    timer.Arm(100);
    // The clock now stands at 120, past the first due time of 100, but the second Arm at 60 moved
    // it to 160. The 40 ms below reach exactly that.
    SimClock::Advance(60);
    EXPECT_EQ(0, firings);
    SimClock::Advance(40);
    EXPECT_EQ(1, firings);
}

TEST(PoolTimer, TickThatReleasesItsTimerRunsToItsEnd) {
    const SimClock::VirtualTime time;
    std::unique_ptr<PoolTimer> timer;
    auto after = std::make_shared<std::vector<int>>();
    // The timer is captured by reference because it is assigned only after this lambda has been
    // built.
    timer = std::make_unique<PoolTimer>([&timer, after, values = std::vector<int>{1, 2, 3}] {
        timer.reset();
        // The callback's own captures must outlive the timer that ran it.
        for (int value : values) after->push_back(value);
    });
    timer->Arm(10, 10);
    SimClock::Advance(100);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), *after);
}

TEST(PoolTimer, FiresOnTheThreadThatAdvancesTime) {
    const SimClock::VirtualTime time;
    std::atomic<std::thread::id> firedOn;
    PoolTimer timer([&firedOn] { firedOn = std::this_thread::get_id(); });
    timer.Arm(500);
    // The sleep moves virtual time by 500 ms on this second thread, so the callback must run there
    // and not on the test's thread.
    std::thread sleeper([] { Clock::SleepMilliseconds(500); });
    const std::thread::id sleeperId = sleeper.get_id();
    sleeper.join();
    EXPECT_EQ(sleeperId, firedOn.load());
}

}  // namespace
}  // namespace quorvane
