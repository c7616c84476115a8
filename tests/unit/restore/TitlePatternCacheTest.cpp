#include <gtest/gtest.h>

#include <re2/re2.h>

#include <string>

#include "core/services/TitlePatternCache.h"

namespace quorvane {
namespace {

TEST(TitlePatternCache, CompilesCaseInsensitiveAndKeepsRefusals) {
    TitlePatternCache cache(4);
    const auto compiled = cache.Get("report");
    ASSERT_NE(nullptr, compiled);
    EXPECT_TRUE(re2::RE2::PartialMatch("Q3 REPORT", *compiled));
    const auto refused = cache.Get("[");
    ASSERT_NE(nullptr, refused);
    EXPECT_FALSE(refused->ok());
    EXPECT_EQ(refused, cache.Get("["));
}

// Keeping the recently used patterns, not the first ones: a pattern tested for every
// window must survive a stream of patterns tested once each.
TEST(TitlePatternCache, EvictsTheLeastRecentlyUsed) {
    TitlePatternCache cache(3);
    const auto kept = cache.Get("kept");
    const auto dropped = cache.Get("dropped");
    cache.Get("third");
    EXPECT_EQ(kept, cache.Get("kept"));  // now the most recent
    cache.Get("fourth");                 // evicts "dropped"
    EXPECT_EQ(kept, cache.Get("kept"));
    EXPECT_NE(dropped, cache.Get("dropped"));  // compiled anew; this evicts "third"
    EXPECT_EQ(kept, cache.Get("kept"));
}

}  // namespace
}  // namespace quorvane
