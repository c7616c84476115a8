#include "core/services/WindowMatcher.h"

#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "core/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/services/TitlePatternCache.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

constexpr std::int64_t TitleMatchLimitMilliseconds = 50;

// Created on first use; the language makes that initialisation safe when several threads arrive
// together.
TitlePatternCache& Patterns() {
    static TitlePatternCache cache(64);
    return cache;
}

bool HasText(const OptString& text) { return text && !text->empty(); }

// Upper-cased UTF-8 is well-formed, so a byte search finds whole characters only.
bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    return Text::ToUpperInvariant(text).find(Text::ToUpperInvariant(part)) != std::string::npos;
}

// The engine's answer, unless it refused the pattern or took longer than the limit: then
// the plain-text answer stands.
bool TestTitle(const re2::RE2* compiled, const std::string& pattern, std::string_view title) {
    // An empty title matches no pattern, not even one such as ".*" that accepts empty text.
    if (title.empty()) return false;
    if (compiled && compiled->ok()) {
        const std::int64_t start = Clock::MonotonicMilliseconds();
        const bool found = re2::RE2::PartialMatch(re2::StringPiece(title.data(), title.size()), *compiled);
        // The clock is read after the search has finished, so the limit discards a late answer
        // rather than interrupting the search. At 50 ms the engine's answer still counts; at 51 ms
        // the pattern is looked for as literal text.
        if (Clock::MonotonicMilliseconds() - start <= TitleMatchLimitMilliseconds) return found;
    }
    return ContainsIgnoreCase(title, pattern);
}

// A full path loses the platform's separators at its end, a path that cannot be resolved
// only its backslashes.
std::string NormalisePath(const std::string& path) {
    if (const auto full = FileSystem::GetFullPath(path)) {
        const std::string separators{'\\', FileSystem::Separator()};
        return std::string(PathText::WithoutTrailing(*full, separators));
    }
    return std::string(PathText::WithoutTrailing(Text::TrimUnicodeWhiteSpace(path), "\\"));
}

// Numbers the texts of one matching so that the pairs compare numbers: two texts get the
// same number exactly when Text::EqualsIgnoreCase holds for them (each text upper-cased
// once), and an empty or absent text gets none, which agrees with nothing.
class CaseKeys {
public:
    static constexpr int None = -1;

    int Of(const OptString& text) { return HasText(text) ? Number(Text::ToUpperInvariant(*text)) : None; }
    int OfPath(const OptString& path) {
        return HasText(path) ? Number(Text::ToUpperInvariant(NormalisePath(*path))) : None;
    }

private:
    int Number(std::string key) {
        return numbers_.try_emplace(std::move(key), static_cast<int>(numbers_.size())).first->second;
    }

    std::unordered_map<std::string, int> numbers_;
};

// Two absent values both carry None, so plain equality would wrongly count them as agreeing.
bool SameKey(int a, int b) { return a != CaseKeys::None && a == b; }

// Holds references to the entry and its key, so the entry must outlive it. Members are initialised
// in declaration order: key has to stay above path, name and aumid, which are computed from it.
struct PreparedEntry {
    const WindowEntry& entry;
    const WindowMatchKey& key;
    int path;
    int name;
    int aumid;
    std::shared_ptr<const re2::RE2> pattern;

    PreparedEntry(const WindowEntry& e, CaseKeys& keys)
        : entry(e),
          key(Required(e.MatchKey, "MatchKey")),
          path(keys.OfPath(key.ExePath)),
          name(keys.Of(key.ExeName)),
          aumid(keys.Of(key.Aumid)) {
        if (HasText(key.TitlePattern)) pattern = Patterns().Get(*key.TitlePattern);
    }
};

struct PreparedWindow {
    const LiveWindow& window;
    int path;
    int name;
    int aumid;

    PreparedWindow(const LiveWindow& w, CaseKeys& keys)
        : window(w), path(keys.OfPath(w.ExePath)), name(keys.Of(w.ExeName)), aumid(keys.Of(w.Aumid)) {}
};

// Adds up the evidence for a pair; the highest total is 50 + 40 + 25 + 10 + 15 = 140. Both sides
// must have been numbered by the same CaseKeys, or their numbers mean nothing to each other.
std::optional<double> ScorePrepared(const PreparedEntry& saved, const PreparedWindow& live) {
    const WindowMatchKey& key = saved.key;
    const LiveWindow& window = live.window;
    const bool pathsAgree = SameKey(saved.path, live.path);
    const bool namesAgree = SameKey(saved.name, live.name);
    // An agreeing path or executable name is the entry condition. An equal Aumid, class or title
    // cannot make a candidate on its own.
    if (!pathsAgree && !namesAgree) return std::nullopt;

    // Path and name do not add up: the path's 50 replaces the name's 30. An equal path and class
    // with centres 500 apart, and nothing else, give 50 + 25 + 11.25 = 86.25.
    double score = pathsAgree ? 50.0 : 30.0;
    if (SameKey(saved.aumid, live.aumid)) score += 40.0;
    // Compared exactly, case included, unlike the paths and names.
    if (HasText(key.WindowClass) && *key.WindowClass == window.ClassName) score += 25.0;
    if (HasText(key.TitlePattern) && TestTitle(saved.pattern.get(), *key.TitlePattern, window.Title)) score += 10.0;
    const PlacementInfo& placement = Required(saved.entry.Placement, "Placement");
    score += WindowMatcher::ProximityScore(Required(placement.NormalRectInMonitor, "NormalRectInMonitor"),
                                           window.NormalRect);
    return score;
}

struct Candidate {
    std::size_t entry;
    std::size_t window;
    double score;
};

}  // namespace

// Assigns greedily. Suppose entry 0 scores 90 on window 0, and entry 1 scores 80 on window 0 and
// 60 on window 1: entry 0 takes window 0, the 80 is skipped because that window is gone, and entry
// 1 gets window 1.
std::vector<MatchResult> WindowMatcher::MatchAll(const std::vector<std::shared_ptr<WindowEntry>>& entries,
                                                 const LiveWindowList& windows, double minimumScore) {
    CaseKeys keys;
    std::vector<PreparedEntry> savedSides;
    savedSides.reserve(entries.size());
    for (const auto& entry : entries) savedSides.emplace_back(Required(entry, "WindowEntry"), keys);
    std::vector<PreparedWindow> liveSides;
    liveSides.reserve(windows.size());
    for (const auto& window : windows) liveSides.emplace_back(*window, keys);

    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < savedSides.size(); ++i) {
        for (std::size_t j = 0; j < liveSides.size(); ++j) {
            const auto score = ScorePrepared(savedSides[i], liveSides[j]);
            if (score && *score >= minimumScore) candidates.push_back({i, j, *score});
        }
    }
    // Stable, so equal scores keep generation order: entry order, then z order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    // Points into candidates, which must not grow or be reordered from here on.
    std::vector<const Candidate*> assigned(entries.size(), nullptr);
    std::vector<bool> windowTaken(windows.size(), false);
    for (const Candidate& candidate : candidates) {
        if (assigned[candidate.entry] || windowTaken[candidate.window]) continue;
        assigned[candidate.entry] = &candidate;
        windowTaken[candidate.window] = true;
    }

    std::vector<MatchResult> results;
    results.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Candidate* pick = assigned[i];
        // Each entry gets a result, in the order of the input; one without a window carries null
        // and a score of 0.
        results.emplace_back(entries[i], pick ? windows[pick->window] : nullptr, pick ? pick->score : 0.0);
    }
    return results;
}

std::optional<double> WindowMatcher::Score(const WindowEntry& entry, const LiveWindow& window) {
    CaseKeys keys;
    // The two arguments may be built in either order, since the numbers are only tested for
    // equality.
    return ScorePrepared(PreparedEntry(entry, keys), PreparedWindow(window, keys));
}

double WindowMatcher::ProximityScore(const RectModel& saved, const RectModel& live) {
    // Centres in integers first, as RectModel defines them; the difference in doubles cannot overflow.
    const double dx = static_cast<double>(saved.CenterX()) - static_cast<double>(live.CenterX());
    const double dy = static_cast<double>(saved.CenterY()) - static_cast<double>(live.CenterY());
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Falls in a straight line from 15 at the same centre to 0 at a distance of 2000: 500 gives 15
    // * 0.75 = 11.25. The maximum with 0 keeps farther windows from losing points.
    return 15.0 * std::max(0.0, 1.0 - distance / 2000.0);
}

bool WindowMatcher::TitleMatches(const std::string& pattern, const OptString& title) {
    if (!HasText(title)) return false;
    const auto compiled = Patterns().Get(pattern);
    // The compiled pattern may be null here; TestTitle then falls back to the literal search.
    return TestTitle(compiled.get(), pattern, *title);
}

bool WindowMatcher::PathEquals(const OptString& a, const OptString& b) {
    if (!HasText(a) || !HasText(b)) return false;
    return Text::EqualsIgnoreCase(NormalisePath(*a), NormalisePath(*b));
}

}  // namespace quorvane
