#pragma once

#include <memory>

#include "core/models/WindowEntry.h"
#include "core/services/LiveWindow.h"

namespace quorvane {

// The outcome of matching one entry: its window (or none) and the pair's score.
// Equality compares the entry and the window by identity and the score by value (NaN equals NaN).
class MatchResult {
public:
    MatchResult(std::shared_ptr<WindowEntry> entry, std::shared_ptr<LiveWindow> match, double score)
        : entry_(std::move(entry)), match_(std::move(match)), score_(score) {}

    const std::shared_ptr<WindowEntry>& Entry() const { return entry_; }
    const std::shared_ptr<LiveWindow>& Match() const { return match_; }
    double Score() const { return score_; }
    bool IsMatched() const { return match_ != nullptr; }

    friend bool operator==(const MatchResult& a, const MatchResult& b);

private:
    std::shared_ptr<WindowEntry> entry_;
    std::shared_ptr<LiveWindow> match_;
    double score_;
};

}  // namespace quorvane
