#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "support/ContractFolderChanges.h"
#include "support/TempDataRoot.h"
#include "tracker/FolderWatcher.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Changes = ContractFolderChanges;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The changes a watcher reported, as "Created a.json" and so on.
class Recorder {
public:
    FolderWatcher::Handler Handler() {
        return [this](FolderChange change, const std::string& name) { Record(change, name); };
    }
    void Record(FolderChange change, const std::string& name) {
        static const char* const kinds[] = {"Created", "Changed", "Deleted", "Renamed", "Overflowed"};
        std::lock_guard lock(mutex_);
        seen_.push_back(std::string(kinds[static_cast<int>(change)]) + (name.empty() ? "" : " " + name));
    }
    int Count(const std::string& text) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(seen_.begin(), seen_.end(), text));
    }
    bool Saw(const std::string& text) { return Count(text) > 0; }
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

class FolderWatcherContract : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        FileSystem::CreateDirectories(FileSystem::Join(folder_, "sub"));
    }

    const std::string folder_ = FileSystem::Join(AppPaths::Root(), "watched");
};

TEST_F(FolderWatcherContract, ReportsJsonFilesOfTheFolderByKindAndNothingElse) {
    Recorder recorder;
    FolderWatcher watcher(folder_, recorder.Handler());

    Changes::Write(folder_, "notes.txt");
    Changes::Write(FileSystem::Join(folder_, "sub"), "inner.json");
    Changes::Write(folder_, "a.JSON");
    ASSERT_TRUE(WaitFor([&] { return recorder.Saw("Created a.JSON"); }));
    Changes::Write(folder_, "a.JSON");
    Changes::Write(folder_, "b.json.tmp");
    Changes::Rename(folder_, "b.json.tmp", "b.json");
    Changes::Rename(folder_, "b.json", "b.old");
    Changes::Remove(folder_, "a.JSON");

    EXPECT_TRUE(WaitFor([&] { return recorder.Saw("Deleted a.JSON"); }));
    EXPECT_TRUE(recorder.Saw("Changed a.JSON"));
    EXPECT_TRUE(recorder.Saw("Renamed b.json"));
    EXPECT_TRUE(recorder.Saw("Renamed b.old")) << "a rename away from a .json name counts too";
    for (const std::string& seen : recorder.Seen()) {
        SCOPED_TRACE(seen);
        EXPECT_EQ(std::string::npos, seen.find("notes.txt"));
        EXPECT_EQ(std::string::npos, seen.find("inner.json"));
        EXPECT_EQ(std::string::npos, seen.find("b.json.tmp"));
        EXPECT_EQ(std::string::npos, seen.find("Overflowed"));
    }
}

TEST_F(FolderWatcherContract, ReleasingWaitsForARunningHandlerAndEndsTheWatch) {
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    auto watcher = std::make_unique<FolderWatcher>(folder_, [&](FolderChange, const std::string&) {
        if (calls++ > 0) return;
        entered = true;
        std::this_thread::sleep_for(300ms);
        finished = true;
    });

    // The substitute reports on the thread that makes the change: not the releasing one.
    std::thread writer([&] { Changes::Write(folder_, "a.json"); });
    const bool handlerRan = WaitFor([&] { return entered.load(); });
    watcher.reset();
    const bool finishedAtRelease = finished;
    writer.join();
    ASSERT_TRUE(handlerRan);
    EXPECT_TRUE(finishedAtRelease) << "the release returned while the handler still ran";

    const int callsAtRelease = calls;
    Changes::Write(folder_, "b.json");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(callsAtRelease, calls.load()) << "a change after the release was reported";
}

TEST_F(FolderWatcherContract, AnOverflowedBatchIsReportedOnceAndTheWatchGoesOn) {
    Recorder recorder;
    HeldHandler held;
    FolderWatcher watcher(folder_, [&](FolderChange change, const std::string& name) {
        held.HoldOn(name);
        recorder.Record(change, name);
    });

    ASSERT_TRUE(Changes::LoseABatch(folder_, held));

    EXPECT_TRUE(WaitFor([&] { return recorder.Saw("Overflowed"); }));
    // Written until seen: a change made before the overflow is reported goes down with it.
    EXPECT_TRUE(WaitFor([&] {
        Changes::Write(folder_, "after.json");
        return recorder.Saw("Created after.json") || recorder.Saw("Changed after.json");
    }));
    EXPECT_EQ(1, recorder.Count("Overflowed"));
}

TEST_F(FolderWatcherContract, ARemovedFolderEndsTheWatchOnceWithItsHandleClosed) {
    Recorder recorder;
    std::atomic<int> ends{0};
    std::atomic<std::uint32_t> error{0};
    std::atomic<bool> madeAgainAtTheEnd{false};
    FolderWatcher watcher(folder_, recorder.Handler(), [&](std::uint32_t code) {
        error = code;
        madeAgainAtTheEnd = std::filesystem::create_directory(TempDataRoot::FsPath(folder_));
        ++ends;
    });

    if (!Changes::RemoveWatchedFolder(folder_)) GTEST_SKIP() << "no removal ends a watch on this platform";

    ASSERT_TRUE(WaitFor([&] { return ends.load() > 0; }));
    EXPECT_NE(0u, error.load());
    EXPECT_TRUE(madeAgainAtTheEnd) << "an open handle keeps a removed folder from being made again";
    Changes::Write(folder_, "later.json");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(1, ends.load());
    EXPECT_FALSE(recorder.Saw("Created later.json")) << "the ended watch reported a change";
}

TEST_F(FolderWatcherContract, TellsWhenItsPathNoLongerNamesTheWatchedFolder) {
    namespace fs = std::filesystem;
    const auto moveAway = [](const fs::path& folder) {
        fs::path moved = folder;
        moved += "-moved";
        fs::rename(folder, moved);
    };
    const struct {
        const char* name;
        std::function<void(const fs::path& folder)> change;
        std::uint32_t expected;
    } rows[] = {
        {"still there", [](const fs::path&) {}, 0},
        {"moved away", moveAway, 2},
        {"moved away and made again",
         [&](const fs::path& folder) {
             moveAway(folder);
             fs::create_directory(folder);
         },
         2},
        {"a file in its place",
         [&](const fs::path& folder) {
             moveAway(folder);
             std::ofstream(folder) << "{}";
         },
         2},
    };
    int made = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = FileSystem::Join(AppPaths::Root(), "row" + std::to_string(++made));
        FileSystem::CreateDirectories(folder);
        FolderWatcher watcher(folder, [](FolderChange, const std::string&) {});
        row.change(TempDataRoot::FsPath(folder));
        EXPECT_EQ(row.expected, watcher.LostFolderError());
    }
}

TEST_F(FolderWatcherContract, AFolderThatCannotBeWatchedFailsTheSetUp) {
    FileSystem::WriteAllBytes(FileSystem::Join(folder_, "plain-file"), "x");
    const struct {
        const char* name;
        std::string path;
    } rows[] = {{"missing folder", FileSystem::Join(folder_, "missing")},
                {"a file in its place", FileSystem::Join(folder_, "plain-file")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(FolderWatcher(row.path, [](FolderChange, const std::string&) {}), IOException);
    }
}

}  // namespace
}  // namespace quorvane
