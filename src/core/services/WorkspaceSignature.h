#pragma once

#include <string>

#include "core/models/RectModel.h"
#include "core/models/Workspace.h"

namespace quorvane {

// One comparison text for the captured content of a workspace; never stored or shown.
class WorkspaceSignature {
public:
    // Throws NullReferenceException when a list, an entry's part or a rectangle is absent.
    static std::string Compute(const Workspace& workspace);
    static std::string Rect(const RectModel& rect);
};

}  // namespace quorvane
