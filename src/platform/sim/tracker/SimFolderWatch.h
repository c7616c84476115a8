#pragma once

#include <string>

#include "tracker/FolderWatcher.h"

namespace quorvane {

// Drives the substitute folder watchers: a raised change reaches, on the calling thread,
// every live watcher of that folder whose filter lets it through.
class SimFolderWatch {
public:
    // For a rename, oldName is the name before it.
    static void Raise(const std::string& folder, FolderChange change, const std::string& name,
                      const std::string& oldName = {});
    static int LiveWatchers();
};

}  // namespace quorvane
