#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace quorvane {

// Holds the handler's first report of Name until the test lets it go: while a handler
// runs, a watch asks for no changes.
class HeldHandler {
public:
    static constexpr char Name[] = "held.json";

    // For the handler, with each name it is given.
    void HoldOn(const std::string& name) {
        if (name != Name) return;
        std::unique_lock lock(mutex_);
        if (held_) return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return letGo_; });
    }
    bool WaitUntilHeld(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return held_; });
    }
    void LetGo() {
        std::lock_guard lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool letGo_ = false;
};

// Changes that a contract test makes to a watched folder, made so that each platform's
// FolderWatcher sees them: on Windows the file operations alone; the substitute's
// watchers see only what SimFolderWatch raises, so there each operation raises its change
// too. Each platform's test support defines them.
class ContractFolderChanges {
public:
    // Creates the file, or rewrites the one there.
    static void Write(const std::string& folder, const std::string& name);
    static void Rename(const std::string& folder, const std::string& from, const std::string& to);
    static void Remove(const std::string& folder, const std::string& name);
    // Makes the watch lose one batch of changes. On Windows more files arrive than the
    // watch holds while its handler is held (the test's handler calls held.HoldOn); the
    // substitute raises an overflow. False when the handler was never held.
    static bool LoseABatch(const std::string& folder, HeldHandler& held);
    // Removes the watched folder, which ends its watch; false where a removal ends none
    // (under Wine), and then nothing is removed.
    static bool RemoveWatchedFolder(const std::string& folder);
};

}  // namespace quorvane
