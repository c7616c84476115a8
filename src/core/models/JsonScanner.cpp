#include "core/models/JsonScanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Exceptions.h"
#include "core/text/Utf16Units.h"
#include "core/text/Utf8Sequence.h"

namespace quorvane {

namespace {

// Bytes that a string holds as they are: printable ASCII apart from the quote and the
// backslash. Everything else takes the careful path.
constexpr auto MakePlainStringBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}
constexpr std::array<bool, 256> PlainStringBytes = MakePlainStringBytes();

// What each character after a backslash stands for; 'u' starts four hex digits, 0 is no
// escape at all.
constexpr auto MakeShortEscapes() {
    std::array<char, 256> escapes{};
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['/'] = '/';
    escapes['b'] = '\b';
    escapes['f'] = '\f';
    escapes['n'] = '\n';
    escapes['r'] = '\r';
    escapes['t'] = '\t';
    escapes['u'] = 'u';
    return escapes;
}
constexpr std::array<char, 256> ShortEscapes = MakeShortEscapes();

constexpr std::uint64_t EveryByte(std::uint8_t value) { return 0x0101010101010101ULL * value; }

std::uint64_t Load8(const char* p) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// Marks with its top bit each of eight bytes that is a quote, a backslash, a control or
// non-ASCII. A borrow can also mark a plain byte, but only above a marked one, so the
// lowest mark is always exact.
std::uint64_t SpecialStringBytes(std::uint64_t bytes) {
    const std::uint64_t quote = bytes ^ EveryByte('"');
    const std::uint64_t backslash = bytes ^ EveryByte('\\');
    const std::uint64_t zeroOrBelow = ((quote - EveryByte(1)) & ~quote) | ((backslash - EveryByte(1)) & ~backslash) |
                                      ((bytes - EveryByte(0x20)) & ~bytes);
    return (zeroOrBelow | bytes) & EveryByte(0x80);
}

const char* SkipPlainStringBytes(const char* p, const char* end) {
    while (end - p >= 8) {
        const std::uint64_t special = SpecialStringBytes(Load8(p));
        if (special != 0) return p + std::countr_zero(special) / 8;
        p += 8;
    }
    while (p < end && PlainStringBytes[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// The quote that ends the string whose text starts at start, searching from p: the first
// one not escaped by an odd run of backslashes (a backslash inside an escape can only be
// the second of "\\"). The end when there is none.
const char* FindClosingQuote(const char* start, const char* p, const char* end) {
    for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (quote == nullptr) return end;
        const char* backslashes = quote;
        while (backslashes > start && backslashes[-1] == '\\') --backslashes;
        if ((quote - backslashes) % 2 == 0) return quote;
        p = quote + 1;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsPlainPathName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
        if (!plain) return false;
    }
    return true;
}

// The error text reaches the log as one line of C text, so a name's control characters
// (C0, DEL and C1) are shown as escapes: a NUL would end the line and a line feed split it.
// An apostrophe and a backslash take a backslash before them, so that no name reads as the
// end of its brackets or as one of those escapes.
void AppendPathName(std::string& path, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto unit = static_cast<unsigned char>(name[i]);
        const bool c1 = unit == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0;
        if (c1) unit = static_cast<unsigned char>(name[++i]);
        if (unit < 0x20 || unit == 0x7F || c1) {
            Utf16Units::AppendEscape(path, unit);
        } else if (unit == '\'' || unit == '\\') {
            path += '\\';
            path += static_cast<char>(unit);
        } else {
            path += static_cast<char>(unit);
        }
    }
}

}  // namespace

JsonScanner::JsonScanner(std::string_view text) : begin_(text.data()), end_(text.data() + text.size()), p_(begin_) {}

std::int32_t JsonScanner::ReadInt() {
    const char* const start = p_;
    const bool negative = Peek() == '-';
    if (negative) ++p_;
    if (!IsDigit(Peek())) FailAt(start, "The value must be an integer number.");
    std::uint64_t magnitude = 0;
    if (*p_ == '0') {
        ++p_;
        if (IsDigit(Peek())) FailAt(start, "A number may not have leading zeros.");
    } else {
        int digits = 0;
        while (IsDigit(Peek())) {
            if (++digits <= 11) magnitude = magnitude * 10 + static_cast<unsigned>(*p_ - '0');
            ++p_;
        }
        if (digits > 11) magnitude = UINT64_MAX;
    }
    const char next = Peek();
    if (next == '.' || next == 'e' || next == 'E')
        FailAt(start, "The number must be an integer without fraction or exponent.");
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL))
        FailAt(start, "The number is outside the 32-bit range.");
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

// number = [ "-" ] ( "0" / 1-9 *DIGIT ) [ "." 1*DIGIT ] [ ( "e" / "E" ) [ "+" / "-" ] 1*DIGIT ]
void JsonScanner::SkipNumber() {
    const char* const start = p_;
    if (Peek() == '-') ++p_;
    if (!IsDigit(Peek())) FailAt(start, "Expected a JSON value.");
    if (*p_++ == '0') {
        if (IsDigit(Peek())) FailAt(start, "A number may not have leading zeros.");
    } else {
        while (IsDigit(Peek())) ++p_;
    }
    if (Peek() == '.') {
        ++p_;
        if (!IsDigit(Peek())) Fail("Expected a digit after the decimal point.");
        while (IsDigit(Peek())) ++p_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
        ++p_;
        if (Peek() == '+' || Peek() == '-') ++p_;
        if (!IsDigit(Peek())) Fail("Expected a digit in the exponent.");
        while (IsDigit(Peek())) ++p_;
    }
}

// The text of the string at p_ with its escapes resolved: a view of the document itself
// when it has no escape, else of the scratch buffer (valid until the next string).
std::string_view JsonScanner::ReadStringText(LoneSurrogates rule) {
    const char* const start = p_ + 1;
    const char* const stop = SkipPlainStringBytes(start, end_);
    if (stop < end_ && *stop == '"') {
        p_ = stop + 1;
        return {start, static_cast<std::size_t>(stop - start)};
    }
    return ReadEscapedStringText(start, stop, rule);
}

// Resolving an escape never lengthens the text, so the raw length up to the closing quote
// bounds the result and the buffer is sized once.
std::string_view JsonScanner::ReadEscapedStringText(const char* start, const char* stop, LoneSurrogates rule) {
    const char* const close = FindClosingQuote(start, stop, end_);
    scratch_.resize(static_cast<std::size_t>(close - start));
    char* const text = scratch_.data();
    std::memcpy(text, start, static_cast<std::size_t>(stop - start));
    char* out = text + (stop - start);
    const char* p = stop;
    while (p < close) {
        const auto c = static_cast<unsigned char>(*p);
        if (PlainStringBytes[c]) {
            const char* const run = p;
            p = SkipPlainStringBytes(p, close);
            std::memcpy(out, run, static_cast<std::size_t>(p - run));
            out += p - run;
        } else if (c == '\\') {
            p = DecodeEscape(p, end_, out, rule);
        } else if (c < 0x20) {
            FailAt(p, "A control character must be escaped in a string.");
        } else {
            char32_t codePoint = 0;
            const int length = Utf8Sequence::Decode(reinterpret_cast<const unsigned char*>(p),
                                                    reinterpret_cast<const unsigned char*>(close), codePoint);
            if (length < 0) FailAt(p, "The string is not valid UTF-8.");
            std::memcpy(out, p, static_cast<std::size_t>(length));
            out += length;
            p += length;
        }
    }
    if (close == end_) FailAt(end_, "The string has no closing quote.");
    p_ = close + 1;
    return {text, static_cast<std::size_t>(out - text)};
}

// Resolves the escape at p (its backslash), reading no further than stop, into out; returns
// the position after it.
const char* JsonScanner::DecodeEscape(const char* p, const char* stop, char*& out, LoneSurrogates rule) const {
    const char* const start = p;
    if (stop - p < 2) FailAt(start, "The string has no closing quote.");
    const char shortForm = ShortEscapes[static_cast<unsigned char>(p[1])];
    if (shortForm == 0) FailAt(start, "The string holds an invalid escape sequence.");
    if (shortForm != 'u') {
        *out++ = shortForm;
        return p + 2;
    }
    const auto readUnit = [&](const char* at) {
        if (stop - at < 6 || at[0] != '\\' || at[1] != 'u') return -1;
        int unit = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = HexValue(at[i]);
            if (digit < 0) return -2;
            unit = unit * 16 + digit;
        }
        return unit;
    };
    const int unit = readUnit(p);
    if (unit < 0) FailAt(start, "A \\u escape needs four hexadecimal digits.");
    p += 6;
    char32_t codePoint = static_cast<char32_t>(unit);
    if (Utf16Units::IsHighSurrogate(codePoint)) {
        const int low = readUnit(p);
        if (low == -2) FailAt(p, "A \\u escape needs four hexadecimal digits.");
        if (low >= 0 && Utf16Units::IsLowSurrogate(static_cast<char32_t>(low))) {
            codePoint = Utf16Units::Combine(codePoint, static_cast<char32_t>(low));
            p += 6;
        }
    }
    if (Utf16Units::IsSurrogate(codePoint)) {
        if (rule == LoneSurrogates::Refuse) {
            FailAt(start, Utf16Units::IsLowSurrogate(codePoint)
                              ? "The string holds a low surrogate without its high surrogate."
                              : "The string holds a high surrogate without its low surrogate.");
        }
        codePoint = Utf16Units::ReplacementCharacter;
    }
    out = Utf8Sequence::Encode(codePoint, out);
    return p;
}

void JsonScanner::ExpectLiteral(std::string_view literal) {
    if (!TryLiteral(literal)) Fail("Expected a JSON value.");
}

bool JsonScanner::TryLiteral(std::string_view literal) {
    if (static_cast<std::size_t>(end_ - p_) < literal.size() || std::memcmp(p_, literal.data(), literal.size()) != 0) {
        return false;
    }
    p_ += literal.size();
    return true;
}

// The indented layout puts CR LF and a run of spaces between tokens: eight bytes at a time
// tell how many spaces lead. Anything else goes byte by byte.
void JsonScanner::SkipWhiteSpace() {
    static_assert(std::endian::native == std::endian::little);
    const char* p = p_;
    while (p < end_ && static_cast<unsigned char>(*p) <= ' ') {
        if (end_ - p >= 2 && p[0] == '\r' && p[1] == '\n') p += 2;
        while (end_ - p >= 8) {
            const std::uint64_t notSpaces = Load8(p) ^ EveryByte(' ');
            if (notSpaces != 0) {
                p += std::countr_zero(notSpaces) / 8;
                break;
            }
            p += 8;
        }
        if (p == end_ || (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t')) break;
        ++p;
    }
    p_ = p;
}

void JsonScanner::Enter() {
    if (depth_ == MaxDepth) Fail("Objects and arrays nest deeper than 64 levels.");
    ++depth_;
    path_[depth_] = PathFrame{};
}

void JsonScanner::Leave() { --depth_; }

void JsonScanner::Fail(std::string_view reason) const { FailAt(p_, reason); }

void JsonScanner::FailAt(const char* position, std::string_view reason) const {
    std::int64_t line = 0;
    const char* lineStart = begin_;
    for (const char* p = begin_; p < position; ++p) {
        if (*p == '\n') {
            ++line;
            lineStart = p + 1;
        }
    }
    throw JsonException(std::string(reason) + " Path: " + Path(position) + " | LineNumber: " + std::to_string(line) +
                        " | BytePositionInLine: " + std::to_string(position - lineStart) + ".");
}

// A name ends at its closing quote, or at the failure when that lies inside it: then it is
// the part read so far, which resolves without a fault. An escape at its end must not look
// past it for the second half of a pair.
std::string JsonScanner::Path(const char* failure) const {
    std::string path = "$";
    for (int depth = 1; depth <= depth_; ++depth) {
        const PathFrame& frame = path_[depth];
        if (frame.Index >= 0) {
            path += '[' + std::to_string(frame.Index) + ']';
        } else if (frame.NameStart != nullptr) {
            const char* const nameEnd = std::min(FindClosingQuote(frame.NameStart, frame.NameStart, end_), failure);
            std::string name;
            for (const char* p = frame.NameStart; p < nameEnd;) {
                if (*p == '\\') {
                    char resolved[4];
                    char* out = resolved;
                    p = DecodeEscape(p, nameEnd, out, LoneSurrogates::Replace);
                    name.append(resolved, out);
                } else {
                    name += *p++;
                }
            }
            if (IsPlainPathName(name)) {
                path += '.';
                path += name;
            } else {
                path += "['";
                AppendPathName(path, name);
                path += "']";
            }
        }
    }
    return path;
}

}  // namespace quorvane
