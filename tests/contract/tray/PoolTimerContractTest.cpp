#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/Clock.h"
#include "support/ContractTime.h"
#include "tracker/PoolTimer.h"

namespace quorvane {
namespace {

// Counts firings; shared so that a late firing after the test cannot touch freed memory.
struct Counter {
    std::shared_ptr<std::atomic<int>> Firings = std::make_shared<std::atomic<int>>(0);
    std::function<void()> Callback() {
        return [firings = Firings] { ++*firings; };
    }
    int Value() const { return Firings->load(); }
};

void Wait(std::int64_t milliseconds) { Clock::SleepMilliseconds(milliseconds); }

TEST(PoolTimerContract, OneShotFiresOnceAfterItsDueTime) {
    const ContractTime time;
    Counter counter;
    PoolTimer timer(counter.Callback());
    timer.Arm(100);
    Wait(40);
    EXPECT_EQ(0, counter.Value());
    Wait(500);
    EXPECT_EQ(1, counter.Value());
}

TEST(PoolTimerContract, PeriodicFiresEveryPeriodUntilReleased) {
    const ContractTime time;
    Counter counter;
    auto timer = std::make_unique<PoolTimer>(counter.Callback());
    timer->Arm(50, 50);
    Wait(575);
    const int whileArmed = counter.Value();
    EXPECT_GE(whileArmed, 8);
    EXPECT_LE(whileArmed, 12);
    timer.reset();
    const int atRelease = counter.Value();
    Wait(300);
    EXPECT_EQ(atRelease, counter.Value());
}

TEST(PoolTimerContract, ArmingAgainMovesTheDueTime) {
    const ContractTime time;
    Counter counter;
    PoolTimer timer(counter.Callback());
    timer.Arm(400);
    Wait(200);
    timer.Arm(400);
    Wait(300);  // past the first due time
    EXPECT_EQ(0, counter.Value());
    Wait(500);
    EXPECT_EQ(1, counter.Value());
}

TEST(PoolTimerContract, IdleTimerNeverFires) {
    const ContractTime time;
    Counter counter;
    PoolTimer timer(counter.Callback());
    Wait(300);
    EXPECT_EQ(0, counter.Value());
}

// The thread pool keeps periods as signed 32-bit values; the longest period must still
// mean "much later", not "at once, again and again".
TEST(PoolTimerContract, LongestPeriodFiresOnlyTheFirstTime) {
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
        const ContractTime time;
        Counter counter;
        PoolTimer timer(counter.Callback());
        timer.Arm(20, row.periodMs);
        Wait(400);
        EXPECT_EQ(1, counter.Value());
    }
}

TEST(PoolTimerContract, TickThatReleasesItsTimerRunsToItsEnd) {
    const ContractTime time;
    std::unique_ptr<PoolTimer> timer;
    auto after = std::make_shared<std::vector<int>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    timer = std::make_unique<PoolTimer>([&timer, after, done, values = std::vector<int>{1, 2, 3}] {
        timer.reset();
        // The callback's own captures must outlive the timer that ran it.
        for (int value : values) after->push_back(value);
        *done = true;
    });
    timer->Arm(10);
    for (int waited = 0; waited < 100 && !*done; ++waited) Wait(10);
    ASSERT_TRUE(*done);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), *after);
}

}  // namespace
}  // namespace quorvane
