#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/models/DateTimeOffset.h"
#include "core/platform/Clock.h"

namespace quorvane {

// The text form of a date-time with offset in the documents.
class DateTimeText {
public:
    // The clock time in its own offset, the fraction without trailing zeros, and the offset
    // as "+hh:mm" or "-hh:mm" (zero is "+00:00"): 2025-01-15T08:30:12.5+00:00.
    static void Append(std::string& out, const DateTimeOffset& value);

    // A date, or a date and time to the minute, second or fraction, with "Z", "+hh",
    // "+hh:mm" or no offset (the local time at that date). None when refused.
    static std::optional<DateTimeOffset> Parse(std::string_view text);

    // "yyyy-MM-dd HH:mm", with the same digits in every culture: 2025-01-15 08:30.
    static std::string ToTheMinute(const LocalDateTime& time);
};

}  // namespace quorvane
