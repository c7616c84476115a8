#pragma once

#include <string>

#include "core/models/Nullable.h"

namespace quorvane {

// Where the data lives for the logged-on user, and which workspace ids may name a file.
class AppPaths {
public:
    // The local application-data folder joined with "Quorvane", fixed at first use.
    static const std::string& Root();
    static std::string WorkspacesFolder();
    static std::string WorkspaceFile(const std::string& id);
    static bool IsValidWorkspaceId(const OptString& id);
    static void EnsureCreated();
};

}  // namespace quorvane
