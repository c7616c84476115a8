#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// Text helpers of the core. Strings are UTF-8; where Windows counts UTF-16 code units,
// these count them so. All comparisons are ordinal and culture-invariant.
class Text {
public:
    // Malformed UTF-8 becomes U+FFFD.
    static std::u16string ToUtf16(std::string_view utf8);
    // A lone surrogate becomes U+FFFD.
    static std::string ToUtf8(std::u16string_view utf16);
    static std::size_t Utf16Length(std::string_view utf8);
    // The longest prefix of at most maxUnits UTF-16 code units.
    static std::string TruncateUtf16(std::string_view utf8, std::size_t maxUnits);

    // Ordinal comparison ignoring case: each character, a surrogate pair taken whole, is
    // upper-cased by its simple mapping in the Unicode character database, and the results
    // are compared in UTF-16 code unit order. The dotless i and the long s keep their case.
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
    static int CompareIgnoreCase(std::string_view a, std::string_view b);
    static bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
    // Upper-cased as the comparisons do it: two texts are equal ignoring case exactly when
    // their upper-cased forms are equal. Malformed UTF-8 becomes U+FFFD.
    static std::string ToUpperInvariant(std::string_view text);
    // ASCII letters only.
    static std::string ToLowerAscii(std::string_view text);

    // Outside text (a name, a path, an id) as it may stand in a log or console line: each C0
    // control character and DEL becomes its \uXXXX escape, so that the text can neither
    // end the line nor start a forged one; everything else stays as it is.
    static std::string EscapeControls(std::string_view text);

    static bool IsUnicodeWhiteSpace(char32_t c);
    static std::string_view TrimUnicodeWhiteSpace(std::string_view text);
};

}  // namespace quorvane
