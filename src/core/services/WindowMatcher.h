#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/Nullable.h"
#include "core/models/RectModel.h"
#include "core/models/WindowEntry.h"
#include "core/services/LiveWindow.h"
#include "core/services/MatchResult.h"

namespace quorvane {

// Scores saved entries against live windows and assigns them one to one, best score first.
class WindowMatcher {
public:
    static std::vector<MatchResult> MatchAll(const std::vector<std::shared_ptr<WindowEntry>>& entries,
                                             const LiveWindowList& windows, double minimumScore);
    // None when the pair is no candidate.
    static std::optional<double> Score(const WindowEntry& entry, const LiveWindow& window);
    static double ProximityScore(const RectModel& saved, const RectModel& live);
    static bool TitleMatches(const std::string& pattern, const OptString& title);
    static bool PathEquals(const OptString& a, const OptString& b);
};

}  // namespace quorvane
