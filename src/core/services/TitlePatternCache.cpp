/*
 * Keeps a bounded set of compiled title patterns and drops the least recently used one when full.
 * Get looks a pattern up, compiles it on a miss and then inserts it, taking the mutex separately
 * for the lookup and for the insertion. The list holds the entries in order of use and the map
 * points into that list, so both must change together under the mutex.
 */
#include "core/services/TitlePatternCache.h"

#include <re2/re2.h>

namespace quorvane {
namespace {

std::shared_ptr<const re2::RE2> Compile(const std::string& pattern) {
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingUTF8);
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    try {
        return std::make_shared<const re2::RE2>(pattern, options);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<const re2::RE2> TitlePatternCache::Get(const std::string& pattern) {
    if (auto cached = FindAndTouch(pattern)) return cached;
    // Compiled outside the lock so that one long pattern does not hold up other restores.
    auto compiled = Compile(pattern);
    if (!compiled) return nullptr;
    return Insert(pattern, std::move(compiled));
}

std::shared_ptr<const re2::RE2> TitlePatternCache::FindAndTouch(const std::string& pattern) {
    std::lock_guard lock(mutex_);
    const auto found = byPattern_.find(pattern);
    if (found == byPattern_.end()) return nullptr;
    // Splicing relinks the node without copying it, so the iterator held in the map stays valid.
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->second;
}

std::shared_ptr<const re2::RE2> TitlePatternCache::Insert(const std::string& pattern,
                                                          std::shared_ptr<const re2::RE2> compiled) {
    std::lock_guard lock(mutex_);
    // Another thread may have compiled the same pattern meanwhile; keep the first.
    if (const auto found = byPattern_.find(pattern); found != byPattern_.end()) return found->second->second;
    if (recent_.size() >= capacity_) {
        // The key is read from the last list node, so the map entry must go before the node is
        // popped.
        byPattern_.erase(recent_.back().first);
        recent_.pop_back();
    }
    recent_.emplace_front(pattern, std::move(compiled));
    byPattern_.emplace(pattern, recent_.begin());
    return recent_.front().second;
}

}  // namespace quorvane
