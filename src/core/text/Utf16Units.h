#pragma once

#include <string>

namespace quorvane {

// Surrogate arithmetic of UTF-16, in one place for the text helpers, the file decoder and
// the JSON reader and writer.
class Utf16Units {
public:
    static constexpr char32_t ReplacementCharacter = 0xFFFD;

    static constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    static constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
    static constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

    // A scalar value beyond the Basic Multilingual Plane takes two units.
    static constexpr bool NeedsPair(char32_t codePoint) { return codePoint >= 0x10000; }

    static constexpr char32_t Combine(char32_t high, char32_t low) {
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }
    static constexpr char16_t HighOf(char32_t codePoint) {
        return static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    }
    static constexpr char16_t LowOf(char32_t codePoint) {
        return static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
    // The one unit, or the pair, of a scalar value at the end of units.
    static void Append(std::u16string& units, char32_t codePoint) {
        if (NeedsPair(codePoint)) {
            units += HighOf(codePoint);
            units += LowOf(codePoint);
        } else {
            units += static_cast<char16_t>(codePoint);
        }
    }

    // The "\uXXXX" form of one unit, hexadecimal digits in upper case, as the JSON files and
    // the log show a character they do not write as it is.
    static void AppendEscape(std::string& out, char32_t unit) {
        constexpr char HexDigits[] = "0123456789ABCDEF";
        const char escape[] = {'\\',
                               'u',
                               HexDigits[(unit >> 12) & 0xF],
                               HexDigits[(unit >> 8) & 0xF],
                               HexDigits[(unit >> 4) & 0xF],
                               HexDigits[unit & 0xF]};
        out.append(escape, sizeof escape);
    }

    // What a decoder keeps of a value: surrogates and values beyond U+10FFFF are no scalar
    // values and become U+FFFD.
    static constexpr char32_t ScalarOrReplacement(char32_t codePoint) {
        return codePoint > 0x10FFFF || IsSurrogate(codePoint) ? ReplacementCharacter : codePoint;
    }
};

static_assert(Utf16Units::Combine(Utf16Units::HighOf(0x1F600), Utf16Units::LowOf(0x1F600)) == 0x1F600);

}  // namespace quorvane
