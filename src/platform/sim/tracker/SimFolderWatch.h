#pragma once

#include <string>

#include "tracker/FolderWatcher.h"

namespace quorvane {

// Drives the substitute folder watchers: a raised change or overflow reaches, on the
// calling thread, every live watcher of that folder whose filter lets it through. A
// folder that SimFileSystem::RemoveFolder removes ends the watches of it and below it, on
// the removing thread, with ERROR_ACCESS_DENIED as Windows ends them.
class SimFolderWatch {
public:
    // For a rename, oldName is the name before it.
    static void Raise(const std::string& folder, FolderChange change, const std::string& name,
                      const std::string& oldName = {});
    // A batch of changes lost, as when more arrive than the watch's buffer holds.
    static void Overflow(const std::string& folder);
    // Watchers made and not yet released, ended or not.
    static int LiveWatchers();

    static constexpr std::uint32_t RemovedFolderError = 5;  // ERROR_ACCESS_DENIED
};

}  // namespace quorvane
