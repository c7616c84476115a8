/*
 * Compares match results; NaN gets its own test because a plain comparison finds it unequal to
 * itself.
 */
#include "core/services/MatchResult.h"

#include <cmath>

namespace quorvane {

bool operator==(const MatchResult& a, const MatchResult& b) {
    const bool sameScore = a.score_ == b.score_ || (std::isnan(a.score_) && std::isnan(b.score_));
    return a.entry_ == b.entry_ && a.match_ == b.match_ && sameScore;
}

}  // namespace quorvane
