#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace re2 {
class RE2;
}

namespace quorvane {

// The compiled forms of the most recently used title patterns, shared by concurrent
// restores: one pattern tested against many windows is compiled once.
class TitlePatternCache {
public:
    // Holds at least one pattern.
    explicit TitlePatternCache(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

    // Case-insensitive, UTF-8. A pattern RE2 refuses comes back with ok() false; none only
    // when compiling itself failed.
    std::shared_ptr<const re2::RE2> Get(const std::string& pattern);

private:
    using Slot = std::pair<std::string, std::shared_ptr<const re2::RE2>>;

    std::shared_ptr<const re2::RE2> FindAndTouch(const std::string& pattern);
    std::shared_ptr<const re2::RE2> Insert(const std::string& pattern, std::shared_ptr<const re2::RE2> compiled);

    const std::size_t capacity_;
    std::mutex mutex_;
    std::list<Slot> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<Slot>::iterator> byPattern_;
};

}  // namespace quorvane
