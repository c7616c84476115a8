/*
 * Simulates folder watching without listening to the file system: changes come from
 * SimFolderWatch::Raise and Overflow, and ends from SimFileSystem::RemoveFolder. Each
 * FolderWatcher puts its Impl into one shared Registry, where Reach and EndWatchesOf pick the
 * watchers concerned under the mutex. The handlers then run outside the lock while Running counts
 * them, and the destructor waits for that count to reach 0 before the Impl goes away.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "core/text/PathText.h"
#include "platform/sim/core/SimFileSystem.h"
#include "platform/sim/tracker/SimFolderWatch.h"

namespace quorvane {

struct FolderWatcher::Impl {
    std::string Folder;
    Handler OnChange;
    EndHandler OnEnd;
    // Held open as the watch's handle is on Windows, so that the folder's identity is not
    // given to a folder made after it was removed.
    int Directory = -1;
    // Device and inode together identify the folder itself; its path may later name another one.
    dev_t Device = 0;
    ino_t Inode = 0;
    // Guarded by the registry's mutex: handlers running now, and whether the watch ended.
    int Running = 0;
    // Once set, the watcher gets no more changes and no second end, but stays registered until its
    // destructor runs.
    bool Ended = false;
};

namespace {

struct Registry {
    std::mutex Mutex;
    std::condition_variable Idle;
    // The watchers not yet released, ended or not.
    std::vector<FolderWatcher::Impl*> Watchers;

    // Runs the call on each watcher outside the lock, counted, so that a release waits for it.
    template <class Call>
    void RunCounted(const std::vector<FolderWatcher::Impl*>& reached, Call call) {
        // Lowers the counts in a destructor so that a throwing handler cannot leave a release
        // waiting forever. The caller has already raised them under the lock. They drop only after
        // the whole batch, so a handler must not destroy a watcher of its own batch: it would wait
        // for itself.
        struct Done {
            Registry& registry;
            const std::vector<FolderWatcher::Impl*>& reached;
            ~Done() {
                {
                    std::lock_guard lock(registry.Mutex);
                    for (auto* watcher : reached) --watcher->Running;
                }
                // Wakes all, since several destructors may wait, each for its own watcher.
                registry.Idle.notify_all();
            }
        } done{*this, reached};
        for (auto* watcher : reached) call(*watcher);
    }
};

bool IsAtOrBelow(std::string_view folder, std::string_view removed) {
    folder = PathText::WithoutTrailing(folder);
    removed = PathText::WithoutTrailing(removed);
    // With "/a/b" removed, "/a/b" and "/a/b/c" match, but "/a/bc" does not, as its character at
    // index 4 is no separator. The size test comes first and keeps that index in range.
    return folder.starts_with(removed) &&
           (folder.size() == removed.size() || PathText::IsSeparator(folder[removed.size()]));
}

void EndWatchesOf(Registry& registry, const std::string& removed) {
    std::vector<FolderWatcher::Impl*> ended;
    {
        std::lock_guard lock(registry.Mutex);
        for (auto* watcher : registry.Watchers) {
            if (watcher->Ended || !IsAtOrBelow(watcher->Folder, removed)) continue;
            watcher->Ended = true;
            // Counted under the same lock that selects the watcher, so a release cannot slip in
            // before its handler runs.
            ++watcher->Running;
            ::close(std::exchange(watcher->Directory, -1));
            ended.push_back(watcher);
        }
    }
    registry.RunCounted(ended, [](FolderWatcher::Impl& watcher) {
        if (watcher.OnEnd) watcher.OnEnd(SimFolderWatch::RemovedFolderError);
    });
}

Registry& Watchers() {
    static Registry* registry = [] {
        auto* made = new Registry();
        // Registered once, with the registry. The listener keeps the pointer for good, so the
        // registry is never deleted.
        SimFileSystem::AddFolderRemovalListener([made](const std::string& path) { EndWatchesOf(*made, path); });
        return made;
    }();
    return *registry;
}

void Reach(const std::string& folder, FolderChange change, const std::string& name) {
    Registry& registry = Watchers();
    std::vector<FolderWatcher::Impl*> reached;
    {
        std::lock_guard lock(registry.Mutex);
        for (auto* watcher : registry.Watchers) {
            // Folders are compared as exact text here, so "/a/b/" does not reach a watcher of
            // "/a/b".
            if (watcher->Ended || watcher->Folder != folder) continue;
            ++watcher->Running;
            reached.push_back(watcher);
        }
    }
    registry.RunCounted(reached, [&](FolderWatcher::Impl& watcher) { watcher.OnChange(change, name); });
}

}  // namespace

FolderWatcher::FolderWatcher(const std::string& folder, Handler onChange, EndHandler onEnd)
    : impl_(std::make_unique<Impl>()) {
    impl_->Folder = folder;
    impl_->OnChange = std::move(onChange);
    impl_->OnEnd = std::move(onEnd);
    if (!FileSystem::DirectoryExists(folder)) throw IOException("The folder to watch does not exist: " + folder);
    impl_->Directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (impl_->Directory < 0 || ::fstat(impl_->Directory, &info) != 0) {
        // The destructor does not run when the constructor throws, so the descriptor must be
        // closed here.
        if (impl_->Directory >= 0) ::close(impl_->Directory);
        throw IOException("The folder cannot be watched: " + folder);
    }
    impl_->Device = info.st_dev;
    impl_->Inode = info.st_ino;
    Registry& registry = Watchers();
    std::lock_guard lock(registry.Mutex);
    // Comes last, so that no handler reaches a half-made watcher and the throws above leave no
    // dangling pointer behind.
    registry.Watchers.push_back(impl_.get());
}

FolderWatcher::~FolderWatcher() {
    Registry& registry = Watchers();
    std::unique_lock lock(registry.Mutex);
    // Must come before the wait, which lets go of the mutex: once unregistered, the watcher cannot
    // be counted again.
    std::erase(registry.Watchers, impl_.get());
    registry.Idle.wait(lock, [&] { return impl_->Running == 0; });
    // Already -1 when EndWatchesOf closed it.
    if (impl_->Directory >= 0) ::close(impl_->Directory);
}

// Returns 0 only while the path still leads to the folder opened at the start; a new folder of the
// same name counts as lost.
std::uint32_t FolderWatcher::LostFolderError() const {
    struct stat info {};
    if (::stat(impl_->Folder.c_str(), &info) != 0) return FolderNotFound;
    return info.st_dev == impl_->Device && info.st_ino == impl_->Inode ? 0 : FolderNotFound;
}

void SimFolderWatch::Raise(const std::string& folder, FolderChange change, const std::string& name,
                           const std::string& oldName) {
    // A rename counts when either name matches, so a file renamed away from the pattern is still
    // reported, under its new name.
    const bool matches = FolderWatcher::MatchesJsonPattern(name) ||
                         (change == FolderChange::Renamed && FolderWatcher::MatchesJsonPattern(oldName));
    if (matches) Reach(folder, change, name);
}

// Skips the pattern test, as an overflow concerns no single file and its name is empty.
void SimFolderWatch::Overflow(const std::string& folder) { Reach(folder, FolderChange::Overflowed, {}); }

// Counts ended watchers too, until they are destroyed.
int SimFolderWatch::LiveWatchers() {
    Registry& registry = Watchers();
    std::lock_guard lock(registry.Mutex);
    return static_cast<int>(registry.Watchers.size());
}

}  // namespace quorvane
