// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "support/win/WinTempDataRoot.h"
#include "support/win/WinTest.h"
#include "tracker/FolderWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::wintest {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The changes a watcher reported, as "Created a.json" and so on.
class Recorder {
public:
    // The handler keeps a pointer to this recorder, so the recorder must outlive the watcher.
    // Declaring it first ensures that, since locals are destroyed in reverse order.
    FolderWatcher::Handler Handler() {
        return [this](FolderChange change, const std::string& name) {
            // Indexed by the numeric value of the change, so the order of these words must match
            // the order of the enum's values.
            static const char* const kinds[] = {"Created", "Changed", "Deleted", "Renamed"};
            std::lock_guard lock(mutex_);
            seen_.push_back(std::string(kinds[static_cast<int>(change)]) + " " + name);
        };
    }
    bool Saw(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (const auto& one : seen_) {
            if (one == text) return true;
        }
        return false;
    }
    // Returns a copy made under the lock, so the caller can loop over it while further changes
    // arrive.
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    // Guards the list, which the handler fills while the test's thread reads it.
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

class FolderWatcherWineTest : public WinTempDataRoot {
protected:
    void SetUp() override {
        WinTempDataRoot::SetUp();
        // The base class must be set up first, because this folder lies below the data root. The
        // watcher needs it to exist beforehand.
        folder_ = FsPath(AppPaths::Root()) / L"watched";
        fs::create_directories(folder_ / L"sub");
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next step renames or removes it.
    static void Write(const fs::path& path) { std::ofstream(path) << "{}"; }

    fs::path folder_;
};

TEST_F(FolderWatcherWineTest, ReportsJsonFilesOfTheFolderAndNothingElse) {
    Recorder recorder;
    FolderWatcher watcher(Utf8(folder_.wstring()), recorder.Handler());

    Write(folder_ / L"notes.txt");
    Write(folder_ / L"sub" / L"inner.json");
    Write(folder_ / L"a.JSON");
    Write(folder_ / L"b.json.tmp");
    fs::rename(folder_ / L"b.json.tmp", folder_ / L"b.json");
    fs::rename(folder_ / L"b.json", folder_ / L"b.old");
    fs::remove(folder_ / L"a.JSON");

    // The removal is the last step, so once it is reported the earlier changes should have arrived
    // too and can be checked without further waiting. The name also shows that the extension is
    // matched regardless of case.
    EXPECT_TRUE(WaitFor([&] { return recorder.Saw("Deleted a.JSON"); }, 5s));
    EXPECT_TRUE(recorder.Saw("Created a.JSON"));
    EXPECT_TRUE(recorder.Saw("Renamed b.json"));
    EXPECT_TRUE(recorder.Saw("Renamed b.old")) << "a rename away from a .json name counts too";
    for (const std::string& seen : recorder.Seen()) {
        SCOPED_TRACE(seen);
        EXPECT_EQ(std::string::npos, seen.find("notes.txt"));
        EXPECT_EQ(std::string::npos, seen.find("inner.json"));
        // The temporary file becomes visible only through its rename, reported under the new name
        // b.json; its old name must not appear in an entry.
        EXPECT_EQ(std::string::npos, seen.find("b.json.tmp"));
    }
}

TEST_F(FolderWatcherWineTest, ReleasingWaitsForARunningHandlerAndEndsTheWatch) {
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    auto watcher = std::make_unique<FolderWatcher>(Utf8(folder_.wstring()), [&](FolderChange, const std::string&) {
        if (calls++ > 0) return;
        entered = true;
        std::this_thread::sleep_for(300ms);
        finished = true;
    });

    Write(folder_ / L"a.json");
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }, 5s));
    watcher.reset();
    EXPECT_TRUE(finished) << "the release returned while the handler still ran";

    const int callsAtRelease = calls;
    Write(folder_ / L"b.json");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(callsAtRelease, calls.load()) << "a change after the release was reported";
}

// While a handler runs no request is pending; more changes than the buffer holds are then
// lost as one overflowed batch, and the watch goes on.
TEST_F(FolderWatcherWineTest, AnOverflowedBatchLosesItsChangesButNotTheWatch) {
    Recorder recorder;
    std::atomic<bool> held{false};
    std::atomic<bool> burstWritten{false};
    FolderWatcher watcher(Utf8(folder_.wstring()),
                          [&, record = recorder.Handler()](FolderChange change, const std::string& name) {
                              if (name == "held.json" && !held.exchange(true))
                                  WaitFor([&] { return burstWritten.load(); }, 60s);
                              record(change, name);
                          });

    Write(folder_ / L"held.json");
    ASSERT_TRUE(WaitFor([&] { return held.load(); }, 5s));
    for (int i = 0; i < 2000; ++i)
        Write(folder_ / (L"a-burst-that-overflows-the-buffer-" + std::to_wstring(i) + L".json"));
    burstWritten = true;

    // Written until seen: a change made before the overflow is reported goes down with it.
    EXPECT_TRUE(WaitFor(
        [&] {
            Write(folder_ / L"after.json");
            return recorder.Saw("Created after.json") || recorder.Saw("Changed after.json");
        },
        5s));
}

TEST_F(FolderWatcherWineTest, AFolderThatCannotBeWatchedFailsTheSetUp) {
    Write(folder_ / L"plain-file");
    const struct {
        const char* name;
        fs::path path;
    } rows[] = {{"missing folder", folder_ / L"missing"}, {"a file in its place", folder_ / L"plain-file"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The failure has to come from the constructor itself, for a path that does not exist as
        // well as for one that is a file. A caller thus learns at once that nothing is being
        // watched.
        EXPECT_THROW(FolderWatcher(Utf8(row.path.wstring()), [](FolderChange, const std::string&) {}), IOException);
    }
}

}  // namespace
}  // namespace quorvane::wintest
