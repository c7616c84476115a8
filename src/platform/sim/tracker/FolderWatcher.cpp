/*
 * Implements folder watching without the operating system: live watchers are listed in a registry,
 * and SimFolderWatch::Raise plays a change to those on the named folder. Handlers run on the
 * thread that calls Raise, before it returns.
 */
#include <algorithm>
#include <mutex>
#include <vector>

#include "core/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "platform/sim/tracker/SimFolderWatch.h"

namespace quorvane {

struct FolderWatcher::Impl {
    std::string Folder;
    Handler OnChange;
};

namespace {

struct Registry {
    std::mutex Mutex;
    std::vector<FolderWatcher::Impl*> Watchers;
};

Registry& Watchers() {
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace

FolderWatcher::FolderWatcher(const std::string& folder, Handler handler)
    : impl_(std::make_unique<Impl>(Impl{folder, std::move(handler)})) {
    // Checked before registering: when a constructor throws, its destructor does not run, so an
    // entry added earlier would be left pointing at a freed Impl.
    if (!FileSystem::DirectoryExists(folder)) throw IOException("The folder to watch does not exist: " + folder);
    std::lock_guard lock(Watchers().Mutex);
    Watchers().Watchers.push_back(impl_.get());
}

FolderWatcher::~FolderWatcher() {
    std::lock_guard lock(Watchers().Mutex);
    std::erase(Watchers().Watchers, impl_.get());
}

void SimFolderWatch::Raise(const std::string& folder, FolderChange change, const std::string& name,
                           const std::string& oldName) {
    // A rename counts when either name matches, so moving a file away from the pattern is reported
    // too, though handlers get only the new name.
    const bool matches = FolderWatcher::MatchesJsonPattern(name) ||
                         (change == FolderChange::Renamed && FolderWatcher::MatchesJsonPattern(oldName));
    if (!matches) return;
    // Handlers are copied under the lock and called after it is released, so a handler can create
    // or destroy a watcher without locking the mutex twice.
    std::vector<FolderWatcher::Handler> handlers;
    {
        std::lock_guard lock(Watchers().Mutex);
        for (auto* watcher : Watchers().Watchers) {
            // Compared as exact text: "/tmp/a" and "/tmp/a/" count as different folders.
            if (watcher->Folder == folder) handlers.push_back(watcher->OnChange);
        }
    }
    for (auto& handler : handlers) handler(change, name);
}

int SimFolderWatch::LiveWatchers() {
    std::lock_guard lock(Watchers().Mutex);
    return static_cast<int>(Watchers().Watchers.size());
}

}  // namespace quorvane
