#include "core/text/Text.h"

#include "core/text/PathText.h"
#include "core/text/Utf8Sequence.h"

namespace quorvane {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Decodes the code point at pos and moves past it. A malformed sequence yields U+FFFD
// and consumes only its maximal valid prefix, so the next sequence is not swallowed.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    char32_t codePoint = 0;
    const int length = Utf8Sequence::Decode(begin + pos, begin + text.size(), codePoint);
    pos += static_cast<std::size_t>(length > 0 ? length : -length);
    return length > 0 ? codePoint : ReplacementCharacter;
}

std::size_t UnitsOf(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }

// Walks UTF-8 text as UTF-16 code units without building the UTF-16 string.
class Utf16Units {
public:
    explicit Utf16Units(std::string_view text) : text_(text) {}

    bool Next(char16_t& unit) {
        if (pendingLow_ != 0) {
            unit = pendingLow_;
            pendingLow_ = 0;
            return true;
        }
        if (pos_ >= text_.size()) return false;
        const char32_t codePoint = DecodeUtf8(text_, pos_);
        if (codePoint > 0xFFFF) {
            const char32_t offset = codePoint - 0x10000;
            unit = static_cast<char16_t>(0xD800 + (offset >> 10));
            pendingLow_ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            unit = static_cast<char16_t>(codePoint);
        }
        return true;
    }

    void Skip(std::size_t units) {
        char16_t ignored;
        for (std::size_t i = 0; i < units && Next(ignored); ++i) {
        }
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    char16_t pendingLow_ = 0;
};

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

void AppendUtf8(std::string& out, char32_t codePoint) {
    char bytes[4];
    out.append(bytes, Utf8Sequence::Encode(codePoint, bytes));
}

// Upper case of the pairs laid out upper-even/lower-odd (or the reverse) in a range.
char16_t UpperOfPair(char16_t c, bool upperIsEven) {
    const bool isEven = (c & 1) == 0;
    return isEven == upperIsEven ? c : static_cast<char16_t>(c - 1);
}

}  // namespace

std::u16string Text::ToUtf16(std::string_view utf8) {
    std::u16string result;
    result.reserve(utf8.size());
    Utf16Units units(utf8);
    char16_t unit;
    while (units.Next(unit)) result += unit;
    return result;
}

std::string Text::ToUtf8(std::u16string_view utf16) {
    std::string result;
    result.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        char32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            codePoint = ReplacementCharacter;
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
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t next = pos;
        const std::size_t width = UnitsOf(DecodeUtf8(utf8, next));
        // A pair that does not fit whole is dropped whole.
        if (units + width > maxUnits) break;
        units += width;
        pos = next;
    }
    return std::string(utf8.substr(0, pos));
}

// Simple upper-case mapping for ASCII, Latin-1, Latin Extended-A, basic Greek and basic
// Cyrillic; every other unit maps to itself. The dotless i (U+0131) and the long s
// (U+017F) also map to themselves, as in the Windows file system's upper-case table,
// so they never equal an ASCII letter.
char16_t Text::ToUpperInvariant(char16_t c) {
    if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    if (c < 0x100) {
        if (c == 0xB5) return 0x039C;
        if (c == 0xFF) return 0x0178;
        if (c >= 0xE0 && c != 0xF7) return static_cast<char16_t>(c - 0x20);
        return c;
    }
    if (c < 0x180) {
        if (c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F) return c;
        if (c <= 0x0137 || (c >= 0x014A && c <= 0x0177)) return UpperOfPair(c, true);
        if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) return UpperOfPair(c, false);
        return c;
    }
    if (c >= 0x0370 && c < 0x0400) {
        if (c >= 0x03B1 && c <= 0x03CB && c != 0x03C2) return static_cast<char16_t>(c - 0x20);
        switch (c) {
            case 0x03C2: return 0x03A3;
            case 0x03AC: return 0x0386;
            case 0x03AD: return 0x0388;
            case 0x03AE: return 0x0389;
            case 0x03AF: return 0x038A;
            case 0x03CC: return 0x038C;
            case 0x03CD: return 0x038E;
            case 0x03CE: return 0x038F;
            default: return c;
        }
    }
    if (c >= 0x0400 && c < 0x0530) {
        if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
        if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
        if ((c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || c >= 0x04D0)
            return UpperOfPair(c, true);
        if (c >= 0x04C1 && c <= 0x04CE) return UpperOfPair(c, false);
        if (c == 0x04CF) return 0x04C0;
        return c;
    }
    return c;
}

bool Text::EqualsIgnoreCase(std::string_view a, std::string_view b) {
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
    Utf16Units left(a), right(b);
    while (true) {
        char16_t l = 0, r = 0;
        const bool hasLeft = left.Next(l);
        const bool hasRight = right.Next(r);
        if (!hasLeft || !hasRight) return hasLeft == hasRight ? 0 : (hasLeft ? 1 : -1);
        const char16_t upperLeft = ToUpperInvariant(l), upperRight = ToUpperInvariant(r);
        if (upperLeft != upperRight) return upperLeft < upperRight ? -1 : 1;
    }
}

bool Text::EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    if (IsAscii(suffix)) {
        // An ASCII suffix can only match ASCII units, and no non-ASCII unit upper-cases
        // to ASCII, so the last bytes decide.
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
    Utf16Units left(text), right(suffix);
    left.Skip(textUnits - suffixUnits);
    char16_t l, r;
    while (left.Next(l) && right.Next(r)) {
        if (ToUpperInvariant(l) != ToUpperInvariant(r)) return false;
    }
    return true;
}

std::string Text::ToLowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return result;
}

bool Text::IsUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view Text::TrimUnicodeWhiteSpace(std::string_view text) {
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

std::string_view Text::FileNamePart(std::string_view path) {
    const std::size_t last = path.find_last_of("\\/");
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view Text::FolderPart(std::string_view path) { return PathText::FolderPart(path); }

}  // namespace quorvane
