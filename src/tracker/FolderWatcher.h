#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quorvane {

enum class FolderChange { Created, Changed, Deleted, Renamed };

// Watches one folder, not its subfolders, for names matching "*.json" in any case, with
// ReadDirectoryChangesW (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE) on
// the process's thread pool, where the handler runs. A rename is reported when the old or
// the new name matches. Releasing the watcher stops it and waits for a handler that runs.
class FolderWatcher {
public:
    using Handler = std::function<void(FolderChange change, const std::string& name)>;

    // Throws IOException when the folder is missing or cannot be watched.
    FolderWatcher(const std::string& folder, Handler handler);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    static bool MatchesJsonPattern(const std::string& name);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
