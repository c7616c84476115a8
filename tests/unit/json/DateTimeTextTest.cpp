/*
 * Checks that DateTimeText::ToTheMinute pads its fields with zeros and cuts the time at the
 * minute.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/models/DateTimeText.h"

namespace quorvane {
namespace {

TEST(DateTimeText, ToTheMinuteWritesFixedWidthFieldsWithoutTheSeconds) {
    struct Row {
        const char* name;
        LocalDateTime time;
        std::string expected;
    };
    // Seconds are dropped, not rounded: 23:59:59.999 on 31 December must not carry into the next
    // year.
    const std::vector<Row> rows = {
        {"single digits padded", {2025, 3, 7, 4, 5, 0, 0}, "2025-03-07 04:05"},
        {"seconds and milliseconds left out", {2025, 12, 31, 23, 59, 59, 999}, "2025-12-31 23:59"},
        {"year below a thousand", {987, 1, 1, 0, 0, 0, 0}, "0987-01-01 00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, DateTimeText::ToTheMinute(row.time));
    }
}

}  // namespace
}  // namespace quorvane
