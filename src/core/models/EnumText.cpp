/*
 * Reads an enumeration value from its text. An exact member name is answered at once; other text
 * loses its leading white space, and its first character then decides between ParseNumber and
 * ParseNames. The value of a name is its position in the given table, so reordering a table
 * changes what documents mean. A number is not checked against the table and may name no member.
 */
#include "core/models/EnumText.h"

#include "core/text/Text.h"
#include "core/text/Utf8Sequence.h"

namespace quorvane {

namespace {

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string_view TrimLeadingWhiteSpace(std::string_view text) {
    const unsigned char* const begin = Bytes(text);
    const unsigned char* const end = begin + text.size();
    const unsigned char* p = begin;
    while (p < end) {
        char32_t codePoint = 0;
        const int length = Utf8Sequence::Decode(p, end, codePoint);
        // A malformed sequence ends the trimming and stays in the text.
        if (length < 0 || !Text::IsUnicodeWhiteSpace(codePoint)) break;
        p += length;
    }
    return text.substr(static_cast<std::size_t>(p - begin));
}

bool IsNumberTrailer(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The text must not be empty, which Parse ensures before calling.
std::optional<std::int32_t> ParseNumber(std::string_view text) {
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') ++i;
    const std::size_t firstDigit = i;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Testing after each digit keeps the 64-bit sum from overflowing. 2147483648 passes here
        // because it is valid after a minus sign; without one it is refused below.
        if (magnitude > 2147483648LL) return std::nullopt;
    }
    if (i == firstDigit) return std::nullopt;
    // Only ASCII blanks may follow the digits, so "1,2" is refused: numbers cannot be joined as
    // names can.
    for (; i < text.size(); ++i) {
        if (!IsNumberTrailer(text[i])) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ValueOfName(std::string_view name, EnumText::Names names) {
    // A full exact pass comes first, so an exact match wins over an earlier entry that differs
    // only in case.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<std::int32_t>(i);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (Text::EqualsIgnoreCase(names[i], name)) return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

// Exact names first, else ignoring case: the names differ even ignoring case, so deciding
// name by name gives what comparing the whole text twice would.
std::optional<std::int32_t> ParseNames(std::string_view text, EnumText::Names names) {
    std::int32_t combined = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view name = Text::TrimUnicodeWhiteSpace(text.substr(0, comma));
        // Refuses doubled, leading and trailing commas, as in "Light,,Dark".
        if (name.empty()) return std::nullopt;
        const std::optional<std::int32_t> value = ValueOfName(name, names);
        if (!value) return std::nullopt;
        // "Light, Dark" gives 1 | 2 = 3, a value that names no member of that table.
        combined |= *value;
        if (comma == std::string_view::npos) return combined;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

std::optional<std::int32_t> EnumText::Parse(std::string_view text, Names names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text) return static_cast<std::int32_t>(i);  // the usual text, written by a writer
    }
    text = TrimLeadingWhiteSpace(text);
    if (text.empty()) return std::nullopt;
    const char first = text[0];
    if ((first >= '0' && first <= '9') || first == '+' || first == '-') return ParseNumber(text);
    return ParseNames(text, names);
}

}  // namespace quorvane
