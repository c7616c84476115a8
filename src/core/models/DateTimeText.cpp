#include "core/models/DateTimeText.h"

#include <chrono>
#include <cstdint>

#include "core/platform/Clock.h"

namespace quorvane {

namespace {

constexpr std::int64_t TicksPerHour = 60 * DateTimeOffset::TicksPerMinute;
constexpr int MaxFractionDigits = 16;
constexpr int TickDigits = 7;
constexpr int MaxOffsetMinutes = 14 * 60;

// Days from 0001-01-01 in the proleptic Gregorian calendar.
constexpr std::chrono::sys_days FirstDay{std::chrono::year{1} / 1 / 1};

// Rounds down where the language rounds towards zero: -1 over 10 gives -1, not 0. This keeps the
// time of day in Append from going negative. The divisor must be positive.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient - ((value % divisor != 0 && value < 0) ? 1 : 0);
}

// Collects digits from the lowest up and appends them reversed. The width is a minimum, so 45 with
// width 4 gives "0045" and longer values keep all digits; a negative value is written as zero. The
// buffer holds the 20 digits of the largest 64-bit value, so the width must not exceed 20.
void AppendDigits(std::string& out, std::int64_t value, int width) {
    char digits[20];
    int count = 0;
    std::uint64_t rest = value < 0 ? 0 : static_cast<std::uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 || count < width);
    while (count > 0) out += digits[--count];
}

// Reads fixed-width digit fields and single separators from left to right.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    bool Digits(int count, int& value) {
        // The position never passes the end of the text, so this subtraction cannot wrap.
        if (text_.size() - position_ < static_cast<std::size_t>(count)) return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[position_ + i];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        position_ += count;
        return true;
    }
    // A mismatch leaves the position alone, so callers can probe for optional separators.
    bool Take(char c) {
        if (position_ >= text_.size() || text_[position_] != c) return false;
        ++position_;
        return true;
    }
    bool AtEnd() const { return position_ == text_.size(); }
    // 1 to 16 digits, of which the first seven count.
    bool Fraction(std::int64_t& ticks) {
        ticks = 0;
        int count = 0;
        while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
            // Digits after the seventh are cut off, not rounded, but still count towards the
            // length limit.
            if (count < TickDigits) ticks = ticks * 10 + (text_[position_] - '0');
            ++count;
            ++position_;
        }
        if (count == 0 || count > MaxFractionDigits) return false;
        // Scales short fractions to ticks: "5" becomes 5000000.
        for (int i = count; i < TickDigits; ++i) ticks *= 10;
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

struct ClockFields {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    std::int64_t FractionTicks = 0;
};

bool ReadDate(FieldReader& reader, ClockFields& fields) {
    return reader.Digits(4, fields.Year) && reader.Take('-') && reader.Digits(2, fields.Month) && reader.Take('-') &&
           reader.Digits(2, fields.Day);
}

bool ReadTime(FieldReader& reader, ClockFields& fields) {
    if (!reader.Take('T') || !reader.Digits(2, fields.Hour) || !reader.Take(':') || !reader.Digits(2, fields.Minute)) {
        return false;
    }
    // Seconds are optional, and a fraction is looked for only after them.
    if (!reader.Take(':')) return true;
    if (!reader.Digits(2, fields.Second)) return false;
    return !reader.Take('.') || reader.Fraction(fields.FractionTicks);
}

// An explicit offset, or none when the text ends without one.
bool ReadOffset(FieldReader& reader, std::optional<std::int32_t>& offsetMinutes) {
    if (reader.AtEnd()) return true;
    if (reader.Take('Z')) {
        offsetMinutes = 0;
        return reader.AtEnd();
    }
    int sign;
    if (reader.Take('+')) {
        sign = 1;
    } else if (reader.Take('-')) {
        sign = -1;
    } else {
        return false;
    }
    int hours = 0, minutes = 0;
    if (!reader.Digits(2, hours)) return false;
    // Minutes may be left out, but a colon demands them: "+05" gives 300, while "+05:" is refused.
    if (reader.Take(':') && !reader.Digits(2, minutes)) return false;
    if (!reader.AtEnd() || minutes > 59 || hours * 60 + minutes > MaxOffsetMinutes) return false;
    offsetMinutes = sign * (hours * 60 + minutes);
    return true;
}

std::chrono::year_month_day DateOf(const ClockFields& f) {
    return {std::chrono::year{f.Year}, std::chrono::month{static_cast<unsigned>(f.Month)},
            std::chrono::day{static_cast<unsigned>(f.Day)}};
}

bool FieldsInRange(const ClockFields& f) {
    return f.Year >= 1 && DateOf(f).ok() && f.Hour <= 23 && f.Minute <= 59 && f.Second <= 59;
}

std::int64_t ClockTicksOf(const ClockFields& f) {
    const std::int64_t days = (std::chrono::sys_days{DateOf(f)} - FirstDay).count();
    return days * DateTimeOffset::TicksPerDay + f.Hour * TicksPerHour + f.Minute * DateTimeOffset::TicksPerMinute +
           f.Second * DateTimeOffset::TicksPerSecond + f.FractionTicks;
}

}  // namespace

void DateTimeText::Append(std::string& out, const DateTimeOffset& value) {
    const std::int64_t ticks = value.ClockTicks();
    const std::int64_t days = FloorDiv(ticks, DateTimeOffset::TicksPerDay);
    const std::int64_t ticksOfDay = ticks - days * DateTimeOffset::TicksPerDay;
    const std::chrono::year_month_day date{FirstDay + std::chrono::days{days}};
    AppendDigits(out, static_cast<int>(date.year()), 4);
    out += '-';
    AppendDigits(out, static_cast<unsigned>(date.month()), 2);
    out += '-';
    AppendDigits(out, static_cast<unsigned>(date.day()), 2);
    out += 'T';
    AppendDigits(out, ticksOfDay / TicksPerHour, 2);
    out += ':';
    AppendDigits(out, ticksOfDay / DateTimeOffset::TicksPerMinute % 60, 2);
    out += ':';
    AppendDigits(out, ticksOfDay / DateTimeOffset::TicksPerSecond % 60, 2);
    std::int64_t fraction = ticksOfDay % DateTimeOffset::TicksPerSecond;
    if (fraction != 0) {
        int width = TickDigits;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --width;
        }
        out += '.';
        AppendDigits(out, fraction, width);
    }
    const std::int64_t offset = value.OffsetMinutes();
    out += offset < 0 ? '-' : '+';
    const std::int64_t magnitude = offset < 0 ? -offset : offset;
    AppendDigits(out, magnitude / 60, 2);
    out += ':';
    AppendDigits(out, magnitude % 60, 2);
}

std::string DateTimeText::ToTheMinute(const LocalDateTime& time) {
    std::string text;
    AppendDigits(text, time.Year, 4);
    text += '-';
    AppendDigits(text, time.Month, 2);
    text += '-';
    AppendDigits(text, time.Day, 2);
    text += ' ';
    AppendDigits(text, time.Hour, 2);
    text += ':';
    AppendDigits(text, time.Minute, 2);
    return text;
}

std::optional<DateTimeOffset> DateTimeText::Parse(std::string_view text) {
    FieldReader reader(text);
    ClockFields fields;
    if (!ReadDate(reader, fields)) return std::nullopt;
    std::optional<std::int32_t> offsetMinutes;
    // A date alone means midnight at the local offset. An offset cannot follow the date directly,
    // because ReadTime demands 'T'.
    if (!reader.AtEnd() && (!ReadTime(reader, fields) || !ReadOffset(reader, offsetMinutes))) return std::nullopt;
    if (!FieldsInRange(fields)) return std::nullopt;
    const std::int64_t clockTicks = ClockTicksOf(fields);
    const std::int32_t offset = offsetMinutes ? *offsetMinutes : Clock::LocalOffsetMinutesAt(clockTicks);
    const DateTimeOffset value(clockTicks, offset);
    // The offset can push a valid clock time out of range: 0001-01-01T00:00+01:00 lies an hour
    // before tick 0 and is refused.
    if (value.UtcTicks() < 0 || value.UtcTicks() > DateTimeOffset::MaxTicks) return std::nullopt;
    return value;
}

}  // namespace quorvane
