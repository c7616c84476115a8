#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvane {

// Overflowed: a batch of changes was lost because more came than the watch holds; its
// names are unknown (the name is empty), so the folder has to be read again.
enum class FolderChange { Created, Changed, Deleted, Renamed, Overflowed };

// Watches one folder, not its subfolders, for names matching "*.json" in any case, with
// ReadDirectoryChangesW (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE) on
// the process's thread pool, where the handlers run. A rename is reported when the old or
// the new name matches; each overflowed batch is reported once. When the watch fails, its
// folder handle is closed and the end is reported once with the Windows error; nothing is
// reported after it. Releasing the watcher stops it and waits for a handler that runs; a
// handler must not release its own watcher. Nothing throws after construction.
class FolderWatcher {
public:
    using Handler = std::function<void(FolderChange change, const std::string& name)>;
    using EndHandler = std::function<void(std::uint32_t error)>;

    // Throws IOException when the folder is missing or cannot be watched.
    FolderWatcher(const std::string& folder, Handler onChange, EndHandler onEnd = {});
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // 0 while the path still names the watched folder; else the Windows error of opening
    // it, and FolderNotFound when another file or folder now stands there. A folder moved
    // away (as into the recycle bin) keeps its watch on Windows, and Wine reports no end
    // for a removed folder at all: this tells them.
    std::uint32_t LostFolderError() const;

    static bool MatchesJsonPattern(const std::string& name);

    static constexpr std::uint32_t FolderNotFound = 2;  // ERROR_FILE_NOT_FOUND

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
