#include "core/text/Text.h"

#include "core/text/UpperCaseTable.h"
#include "core/text/Utf16Units.h"
#include "core/text/Utf8Sequence.h"

namespace quorvane {

namespace {

// Decodes the code point at pos and moves past it. A malformed sequence yields U+FFFD
// and consumes only its maximal valid prefix, so the next sequence is not swallowed.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    char32_t codePoint = 0;
    const int length = Utf8Sequence::Decode(begin + pos, begin + text.size(), codePoint);
    pos += static_cast<std::size_t>(length > 0 ? length : -length);
    return length > 0 ? codePoint : Utf16Units::ReplacementCharacter;
}

std::size_t UnitsOf(char32_t codePoint) { return Utf16Units::NeedsPair(codePoint) ? 2 : 1; }

// The length in bytes of the longest prefix of at most maxUnits UTF-16 code units; a pair
// that does not fit whole stays out whole.
std::size_t PrefixBytes(std::string_view utf8, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t next = pos;
        const std::size_t width = UnitsOf(DecodeUtf8(utf8, next));
        if (units + width > maxUnits) break;
        units += width;
        pos = next;
    }
    return pos;
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// The code point must be a scalar value, since Encode would write a surrogate as ill-formed bytes.
// Four bytes hold the longest form.
void AppendUtf8(std::string& out, char32_t codePoint) {
    char bytes[4];
    out.append(bytes, Utf8Sequence::Encode(codePoint, bytes));
}

// The upper case of the character at pos; moves past it.
char32_t NextUpper(std::string_view text, std::size_t& pos) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
        ++pos;
        return static_cast<char32_t>(UpperAscii(c));
    }
    return UpperCaseTable::Of(DecodeUtf8(text, pos));
}

char32_t FirstUnitOf(char32_t codePoint) {
    return Utf16Units::NeedsPair(codePoint) ? Utf16Units::HighOf(codePoint) : codePoint;
}

// Orders two different characters as their UTF-16 forms: a pair sorts by its high
// surrogate, below U+E000 to U+FFFF although its value is higher.
int CompareAsUtf16(char32_t a, char32_t b) {
    const char32_t firstA = FirstUnitOf(a), firstB = FirstUnitOf(b);
    if (firstA != firstB) return firstA < firstB ? -1 : 1;
    return a < b ? -1 : 1;
}

}  // namespace

std::u16string Text::ToUtf16(std::string_view utf8) {
    std::u16string result;
    result.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) Utf16Units::Append(result, DecodeUtf8(utf8, pos));
    return result;
}

std::string Text::ToUtf8(std::u16string_view utf16) {
    std::string result;
    result.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        char32_t codePoint = unit;
        if (Utf16Units::IsHighSurrogate(unit) && i + 1 < utf16.size() && Utf16Units::IsLowSurrogate(utf16[i + 1])) {
            ++i;
            codePoint = Utf16Units::Combine(unit, utf16[i]);
        } else if (Utf16Units::IsSurrogate(unit)) {
            codePoint = Utf16Units::ReplacementCharacter;
        }
        AppendUtf8(result, codePoint);
    }
    return result;
}

std::size_t Text::Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) units += UnitsOf(DecodeUtf8(utf8, pos));
    return units;
}

std::string Text::TruncateUtf16(std::string_view utf8, std::size_t maxUnits) {
    return std::string(utf8.substr(0, PrefixBytes(utf8, maxUnits)));
}

bool Text::EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Different byte counts rule out equality just for ASCII. A stray byte FF, for example, equals
    // the three bytes of U+FFFD in the slower comparison.
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
        }
        return true;
    }
    return CompareIgnoreCase(a, b) == 0;
}

int Text::CompareIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t left = 0, right = 0;
    while (left < a.size() && right < b.size()) {
        const char32_t upperLeft = NextUpper(a, left), upperRight = NextUpper(b, right);
        if (upperLeft != upperRight) return CompareAsUtf16(upperLeft, upperRight);
    }
    if (left < a.size()) return 1;
    return right < b.size() ? -1 : 0;
}

bool Text::EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    if (IsAscii(suffix)) {
        // An ASCII suffix can only match ASCII characters, and no other character
        // upper-cases to ASCII, so the last bytes decide.
        if (suffix.size() > text.size()) return false;
        const std::string_view tail = text.substr(text.size() - suffix.size());
        for (std::size_t i = 0; i < suffix.size(); ++i) {
            if (static_cast<unsigned char>(tail[i]) >= 0x80) return false;
            if (UpperAscii(tail[i]) != UpperAscii(suffix[i])) return false;
        }
        return true;
    }
    const std::size_t textUnits = Utf16Length(text);
    const std::size_t suffixUnits = Utf16Length(suffix);
    if (suffixUnits > textUnits) return false;
    // Upper-casing keeps the number of units, so only the last suffixUnits units can match;
    // where they would begin inside a pair, the rest is longer and cannot.
    return CompareIgnoreCase(text.substr(PrefixBytes(text, textUnits - suffixUnits)), suffix) == 0;
}

std::string Text::ToUpperInvariant(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t upper = NextUpper(text, pos);
        if (upper < 0x80) {
            result += static_cast<char>(upper);
        } else {
            AppendUtf8(result, upper);
        }
    }
    return result;
}

std::string Text::ToLowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return result;
}

std::string Text::EscapeControls(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto unit = static_cast<unsigned char>(c);
        if (unit < 0x20 || unit == 0x7F) {
            Utf16Units::AppendEscape(result, unit);
        } else {
            result += c;
        }
    }
    return result;
}

bool Text::IsUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view Text::TrimUnicodeWhiteSpace(std::string_view text) {
    // These starting values mean that nothing but white space was seen; start then stays at or
    // above end and the result is empty. For "  a b " start becomes 2 and end 5, which keeps the
    // inner space.
    std::size_t start = text.size();
    std::size_t end = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        if (!IsUnicodeWhiteSpace(DecodeUtf8(text, pos))) {
            if (start == text.size()) start = at;
            end = pos;
        }
    }
    return start < end ? text.substr(start, end - start) : std::string_view{};
}

}  // namespace quorvane
