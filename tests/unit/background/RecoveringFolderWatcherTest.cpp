/*
 * Checks a watcher that outlives its folder: it logs the loss once, looks again every 2000 ms of
 * virtual time and resumes when the folder is back. The callback counts both reported changes and
 * the registration passes made on loss and on return, so calls_ shows which of them ran. Tests
 * move the clock to run the checks and raise changes through the simulated watch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "core/platform/FileSystem.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimFileSystem.h"
#include "platform/sim/tracker/SimFolderWatch.h"
#include "tracker/RecoveringFolderWatcher.h"
#include "unit/background/BackgroundTestSupport.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

class RecoveringFolderWatcherTest : public BackgroundTest {
protected:
    // The returned function holds this, so a watcher that uses it must be gone before the fixture
    // is; the tests keep theirs local.
    std::function<void()> CountCalls() {
        return [this] { ++calls_; };
    }
    std::string WarnLine(std::uint32_t error) const {
        return "[WARN] Osservazione interrotta (errore " + std::to_string(error) +
               "), riprende quando la cartella torna: " + folder_;
    }
    // A rename leaves the files and the open watch intact, so no end is reported and only the
    // periodic check can notice the loss.
    void MoveAway() const { fs::rename(FsPath(folder_), FsPath(folder_ + "-moved")); }

    const std::string folder_ = AppPaths::WorkspacesFolder();
    // Atomic because the callback may run on another thread than the one that reads the count.
    std::atomic<int> calls_{0};
};

TEST_F(RecoveringFolderWatcherTest, AFolderThatGoesIsLoggedOnceAndWatchedAgainWhenItIsBack) {
    const struct {
        const char* name;
        std::function<void(const std::string& folder)> remove;
        std::uint32_t error;
    } rows[] = {
        {"removed, which ends the watch", [](const std::string& folder) { SimFileSystem::RemoveFolder(folder); }, 5},
        {"removed without an end, as under Wine", [](const std::string& folder) { fs::remove_all(FsPath(folder)); }, 2},
        {"moved away, as into the recycle bin", [this](const std::string&) { MoveAway(); }, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives the row a fresh folder and an empty log. The watcher of the row before has already
        // been released, as it lives inside the loop body.
        RemoveRoot();
        AppPaths::EnsureCreated();
        StartLog();
        calls_ = 0;
        RecoveringFolderWatcher watcher(folder_, CountCalls());

        row.remove(folder_);
        SimClock::Advance(2000);
        EXPECT_EQ((std::vector<std::string>{WarnLine(row.error)}), LogLines());
        EXPECT_EQ(1, calls_.load()) << "one registration pass for the files gone with it";
        // Five more checks find the folder still missing and must add neither a call nor a log
        // line.
        SimClock::Advance(10'000);
        EXPECT_EQ(1, calls_.load());
        EXPECT_EQ(0, SimFolderWatch::LiveWatchers()) << "the lost watch keeps its folder";

        FileSystem::CreateDirectories(folder_);
        // Checks fall on multiples of 2000 ms from the start of the watcher. 12,000 ms have
        // passed, so this stops at 13,999, and the next millisecond reaches the check at 14,000.
        SimClock::Advance(1999);
        EXPECT_EQ(1, calls_.load());
        SimClock::Advance(1);
        EXPECT_EQ(2, calls_.load()) << "one registration pass for the files that came meanwhile";
        SimFolderWatch::Raise(folder_, FolderChange::Created, "new.json");
        EXPECT_EQ(3, calls_.load());
        EXPECT_EQ(1u, LogLines().size());
    }
}

TEST_F(RecoveringFolderWatcherTest, AFolderMadeAgainBeforeTheCheckIsWatchedAgainAtIt) {
    RecoveringFolderWatcher watcher(folder_, CountCalls());
    MoveAway();
    // The path exists again at the check, but the watch still belongs to the moved folder. Testing
    // for existence alone would miss that and leave the new folder unwatched.
    FileSystem::CreateDirectories(folder_);

    SimClock::Advance(2000);

    EXPECT_EQ((std::vector<std::string>{WarnLine(2)}), LogLines());
    // One pass for the loss and one for the new watch, both within the same check.
    EXPECT_EQ(2, calls_.load());
    SimFolderWatch::Raise(folder_, FolderChange::Changed, "a.json");
    EXPECT_EQ(3, calls_.load());
    EXPECT_EQ(1, SimFolderWatch::LiveWatchers());
}

TEST_F(RecoveringFolderWatcherTest, EveryChangeAndEveryOverflowedBatchCallsOnce) {
    RecoveringFolderWatcher watcher(folder_, CountCalls());

    SimFolderWatch::Raise(folder_, FolderChange::Created, "a.json");
    SimFolderWatch::Raise(folder_, FolderChange::Renamed, "b.json", "b.json.tmp");
    SimFolderWatch::Overflow(folder_);
    // Ten checks of a folder that is still in place add nothing to the three calls: one each for
    // the creation, the rename with its two names, and the overflow.
    SimClock::Advance(20'000);

    EXPECT_EQ(3, calls_.load());
    EXPECT_EQ("", LogText());
}

TEST_F(RecoveringFolderWatcherTest, ControlCharactersOfTheFolderAreEscapedInTheLine) {
    const std::string folder = FileSystem::Join(AppPaths::Root(), "a\nb");
    FileSystem::CreateDirectories(folder);
    RecoveringFolderWatcher watcher(folder, [] {});

    // No clock step is needed here: a watch that ends reports the loss at once. Unescaped, the
    // line feed in the name would split the log entry in two.
    SimFileSystem::RemoveFolder(folder);

    EXPECT_EQ(
        (std::vector<std::string>{"[WARN] Osservazione interrotta (errore 5), riprende quando la cartella torna: " +
                                  FileSystem::Join(AppPaths::Root(), "a\\u000Ab")}),
        LogLines());
}

TEST_F(RecoveringFolderWatcherTest, ReleaseWaitsForARunningCheckAndNothingRunsAfterIt) {
    std::atomic<bool> held{false};
    std::promise<void> letGo;
    std::shared_future<void> gate = letGo.get_future().share();
    auto watcher = std::make_unique<RecoveringFolderWatcher>(folder_, [&] {
        // Lets the pass for the loss through and holds the second one, made when the folder is
        // watched again.
        if (++calls_ < 2) return;
        held = true;
        gate.wait();
    });
    SimFileSystem::RemoveFolder(folder_);
    FileSystem::CreateDirectories(folder_);
    // The check that sets the watch up again holds in its registration call.
    std::thread checker([] { SimClock::Advance(2000); });
    bool wasHeld = false;
    // Waits up to about 10 seconds of real time and then goes on with wasHeld false, so a check
    // that never comes fails the test instead of hanging it.
    for (int i = 0; i < 1000 && !(wasHeld = held); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // Runs on a thread of its own because the release is expected to block until the gate opens.
    auto released = std::async(std::launch::async, [&] { watcher.reset(); });
    const std::future_status whileHeld =
        wasHeld ? released.wait_for(std::chrono::milliseconds(200)) : std::future_status::ready;
    // The gate must open before the waits below, or the release and the check would never end.
    letGo.set_value();
    released.get();
    checker.join();
    // Asserted only after the join: returning earlier would destroy a joinable std::thread, which
    // terminates the program.
    ASSERT_TRUE(wasHeld);
    EXPECT_EQ(std::future_status::timeout, whileHeld) << "the release returned while a check ran";

    EXPECT_EQ(0, SimFolderWatch::LiveWatchers());
    SimFileSystem::RemoveFolder(folder_);
    SimClock::Advance(20'000);
    // Still the two calls from before the release, although the folder went again and ten check
    // intervals passed.
    EXPECT_EQ(2, calls_.load());
    EXPECT_EQ(1u, LogLines().size());
}

}  // namespace
}  // namespace quorvane::testing
