#pragma once

#include <cstddef>

#include "core/models/Workspace.h"

namespace quorvane {

// A realistic workspace for measurements: three monitors (one left of and above the
// primary), windows of common applications under non-ASCII user folders, titles with
// accents, emoji, quotes, ampersands and angle brackets. The same counts give the same
// workspace.
class WorkspaceGenerator {
public:
    static Workspace Make(std::size_t windowCount);
};

}  // namespace quorvane
