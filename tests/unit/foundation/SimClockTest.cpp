/*
 * Checks the simulated clock that replaces real time while a VirtualTime object exists. Sleeps and
 * advances then move a shared counter at once and call the registered listeners, so tests with
 * long waits finish immediately. The later tests cover listeners that call back into the clock and
 * removal while a listener runs on another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/platform/Clock.h"
#include "platform/sim/core/SimClock.h"

namespace quorvane {
namespace {

TEST(SimClock, VirtualTimeMovesOnlyBySleepsAndAdvances) {
    const DateTimeOffset start = DateTimeOffset::FromUtcTicks(638'725'410'000'000'000);
    const SimClock::VirtualTime time(start);
    EXPECT_TRUE(SimClock::IsVirtual());
    EXPECT_EQ(0, Clock::MonotonicMilliseconds());
    EXPECT_EQ(start.UtcTicks(), Clock::UtcNowTicks());

    Clock::SleepMilliseconds(8000);
    SimClock::Advance(250);
    Clock::SleepMilliseconds(-5);

    // 8000 + 250 = 8250 ms, and the negative sleep changes nothing. The wall clock moves by the
    // same amount in 100 ns ticks, while the slept total leaves out the 250 ms from Advance.
    EXPECT_EQ(8250, Clock::MonotonicMilliseconds());
    EXPECT_EQ(start.UtcTicks() + 8250 * 10'000, Clock::UtcNowTicks());
    EXPECT_EQ(8000, SimClock::SleptMilliseconds());
}

// Sleeps are added up, not overlapped as in real time: 8 threads * 100 sleeps * 10 ms = 8000 ms. A
// lost update between threads would lower the sum.
TEST(SimClock, SleepsOnManyThreadsAddUp) {
    const SimClock::VirtualTime time;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) Clock::SleepMilliseconds(10);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(8000, Clock::MonotonicMilliseconds());
    EXPECT_EQ(8000, SimClock::SleptMilliseconds());
}

TEST(SimClock, ANewScopeStartsAgainAndTheRealClockReturnsAfterIt) {
    {
        const SimClock::VirtualTime time;
        Clock::SleepMilliseconds(500);
    }
    EXPECT_FALSE(SimClock::IsVirtual());
    const std::int64_t before = Clock::MonotonicMilliseconds();
    Clock::SleepMilliseconds(20);
    EXPECT_GE(Clock::MonotonicMilliseconds() - before, 20);
    SimClock::Advance(1000);  // no effect outside a scope

    const SimClock::VirtualTime time;
    EXPECT_EQ(0, Clock::MonotonicMilliseconds());
    EXPECT_EQ(0, SimClock::SleptMilliseconds());
}

TEST(SimClock, ListenersSeeEveryAdvanceUntilRemoved) {
    const SimClock::VirtualTime time;
    std::vector<std::int64_t> seen;
    const int id = SimClock::AddAdvanceListener([&](std::int64_t nowMs) { seen.push_back(nowMs); });
    Clock::SleepMilliseconds(100);
    SimClock::Advance(50);
    SimClock::RemoveAdvanceListener(id);
    Clock::SleepMilliseconds(100);
    EXPECT_EQ((std::vector<std::int64_t>{100, 150}), seen);
}

// The sleep to 10 calls the listener, whose own sleep of 5 calls it again at 15, where it removes
// itself. That removal must not wait for the running call, or it would wait for itself. The last
// sleep reaches 25 unseen.
TEST(SimClock, AListenerMayAdvanceAndRemoveItself) {
    const SimClock::VirtualTime time;
    std::vector<std::int64_t> seen;
    int id = 0;
    id = SimClock::AddAdvanceListener([&](std::int64_t nowMs) {
        seen.push_back(nowMs);
        if (nowMs == 10) Clock::SleepMilliseconds(5);
        if (nowMs == 15) SimClock::RemoveAdvanceListener(id);
    });
    Clock::SleepMilliseconds(10);
    Clock::SleepMilliseconds(10);
    EXPECT_EQ((std::vector<std::int64_t>{10, 15}), seen);
    EXPECT_EQ(25, Clock::MonotonicMilliseconds());
}

TEST(SimClock, RemovalWaitsForACallRunningOnAnotherThread) {
    const SimClock::VirtualTime time;
    std::atomic<bool> inside{false}, release{false}, finished{false};
    const int id = SimClock::AddAdvanceListener([&](std::int64_t) {
        inside = true;
        while (!release) std::this_thread::yield();
        finished = true;
    });
    std::thread sleeper([] { Clock::SleepMilliseconds(10); });
    while (!inside) std::this_thread::yield();
    std::thread remover([&] {
        SimClock::RemoveAdvanceListener(id);
        EXPECT_TRUE(finished.load());
    });
    // A real pause, giving the remover time to start waiting while the listener is held.
    // Clock::SleepMilliseconds would only move the virtual time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    remover.join();
    sleeper.join();
}

}  // namespace
}  // namespace quorvane
