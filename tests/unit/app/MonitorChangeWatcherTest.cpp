/*
 * Checks how a burst of change notifications becomes one delayed callback, and what happens when
 * that callback throws or destroys its own watcher. Virtual time replaces waiting: each test
 * notifies, advances SimClock to just before or onto the due time, then looks at a run counter or
 * the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/core/SimClock.h"
#include "tracker/MonitorChangeWatcher.h"
#include "unit/app/AppTest.h"

namespace quorvane {
namespace {

const std::string NoticeLine = "[INFO] Cambio configurazione monitor rilevato.";

class MonitorChangeWatcherTest : public apptest::AppTest {
protected:
    // Leaves what the watcher logged besides its notices, so an unexpected error line shows up in
    // a comparison.
    static std::vector<std::string> LinesOtherThanNotices() {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines()) {
            if (line != NoticeLine) lines.push_back(line);
        }
        return lines;
    }

    static int Notices() {
        int count = 0;
        for (const std::string& line : LogLines()) count += line == NoticeLine ? 1 : 0;
        return count;
    }

    // Declared in the derived fixture, so it starts after the simulated desktop, shell and tools
    // and ends before them.
    SimClock::VirtualTime time_;
};

TEST_F(MonitorChangeWatcherTest, SeriesOfNotificationsGivesOneRunAfterTheLast) {
    int runs = 0;
    MonitorChangeWatcher watcher([&runs] { ++runs; }, 2500);
    watcher.NotifyChanged();
    SimClock::Advance(1000);
    watcher.NotifyChanged();
    SimClock::Advance(1000);
    watcher.NotifyChanged();
    // Notifications are logged one by one, even though their runs are merged.
    EXPECT_EQ(3, Notices());

    // The last notification came at 2000 ms, so the run is due at 4500. This step ends at 4499; a
    // delay counted from the first notification would already have fired at 2500.
    SimClock::Advance(2499);
    EXPECT_EQ(0, runs);
    SimClock::Advance(1);
    EXPECT_EQ(1, runs);
    // A long further wait shows that the timer does not repeat.
    SimClock::Advance(60'000);
    EXPECT_EQ(1, runs);
}

TEST_F(MonitorChangeWatcherTest, NotificationAfterARunStartsAnotherRun) {
    int runs = 0;
    MonitorChangeWatcher watcher([&runs] { ++runs; }, 2500);
    watcher.NotifyChanged();
    SimClock::Advance(2500);
    watcher.NotifyChanged();
    SimClock::Advance(2500);
    EXPECT_EQ(2, runs);
    EXPECT_EQ(2, Notices());
}

TEST_F(MonitorChangeWatcherTest, DisposalWithAFiringPendingCancelsIt) {
    auto runs = std::make_shared<int>(0);
    auto watcher = std::make_unique<MonitorChangeWatcher>([runs] { ++*runs; }, 2500);
    watcher->NotifyChanged();
    SimClock::Advance(2000);
    // Destroyed at 2000 ms, 500 ms before the run is due; the next step passes that moment.
    watcher.reset();
    SimClock::Advance(10'000);
    EXPECT_EQ(0, *runs);
}

TEST_F(MonitorChangeWatcherTest, FailingRunIsLoggedAndTheWatcherStaysUsable) {
    int runs = 0;
    MonitorChangeWatcher watcher(
        [&runs] {
            if (++runs == 1) throw std::runtime_error("monitor gone");
        },
        2500);
    watcher.NotifyChanged();
    SimClock::Advance(2500);
    // The whole list is compared, so the failure must be logged exactly once, with exception type
    // and message, and nothing else beside the notices.
    EXPECT_EQ((std::vector<std::string>{"[ERROR] Re-apply su cambio monitor fallito :: runtime_error: monitor gone"}),
              LinesOtherThanNotices());

    watcher.NotifyChanged();
    SimClock::Advance(2500);
    EXPECT_EQ(2, runs);
}

TEST_F(MonitorChangeWatcherTest, RunThatDisposesItsWatcherFinishes) {
    std::unique_ptr<MonitorChangeWatcher> watcher;
    auto finished = std::make_shared<std::string>();
    watcher = std::make_unique<MonitorChangeWatcher>(
        [&watcher, finished, text = std::string("reaction ran to its end")] {
            // Destroys the watcher from inside its own callback. The text is captured by value, so
            // reading it afterwards works only if the running callback outlives the watcher. A
            // destructor that waited for this run to end would wait for itself.
            watcher.reset();
            *finished = text;
        },
        2500);
    watcher->NotifyChanged();
    SimClock::Advance(2500);
    EXPECT_EQ("reaction ran to its end", *finished);
}

}  // namespace
}  // namespace quorvane
