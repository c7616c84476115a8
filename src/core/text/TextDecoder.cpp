#include "core/text/TextDecoder.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "core/text/Text.h"
#include "core/text/Utf16Units.h"
#include "core/text/Utf8Sequence.h"

namespace quorvane {

namespace {

// substr clips at the end of the input, so bytes shorter than the mark compare unequal.
bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// Without the unsigned step a byte from 0x80 up could be sign-extended and spoil the bits it is
// combined with.
std::uint32_t Byte(std::string_view bytes, std::size_t index) { return static_cast<unsigned char>(bytes[index]); }

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t first = Byte(bytes, i), second = Byte(bytes, i + 1);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    // An odd byte at the end.
    if (i < bytes.size()) units += static_cast<char16_t>(Utf16Units::ReplacementCharacter);
    return Text::ToUtf8(units);
}

void AppendCodePoint(std::u16string& units, char32_t codePoint) {
    Utf16Units::Append(units, Utf16Units::ScalarOrReplacement(codePoint));
}

std::string DecodeUtf32(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 4 + 1);
    std::size_t i = 0;
    for (; i + 3 < bytes.size(); i += 4) {
        const std::uint32_t b0 = Byte(bytes, i), b1 = Byte(bytes, i + 1), b2 = Byte(bytes, i + 2),
                            b3 = Byte(bytes, i + 3);
        AppendCodePoint(
            units, bigEndian ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3 : (b3 << 24) | (b2 << 16) | (b1 << 8) | b0);
    }
    // A partial unit at the end.
    if (i < bytes.size()) units += static_cast<char16_t>(Utf16Units::ReplacementCharacter);
    return Text::ToUtf8(units);
}

// ASCII is checked eight bytes at a time; only a byte with its top bit set takes the
// careful look at its sequence.
bool IsWellFormedUtf8(std::string_view bytes) {
    constexpr std::uint64_t TopBits = 0x8080808080808080ULL;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        while (end - p >= 8) {
            std::uint64_t word;
            // Copying avoids an unaligned read through a cast pointer. Byte order does not matter,
            // as the mask tests the same bit in all eight bytes.
            std::memcpy(&word, p, sizeof word);
            if ((word & TopBits) != 0) break;
            p += 8;
        }
        while (p < end && *p < 0x80) ++p;
        if (p == end) return true;
        char32_t codePoint = 0;
        const int length = Utf8Sequence::Decode(p, end, codePoint);
        if (length < 0) return false;
        p += length;
    }
    return true;
}

std::string DecodeUtf8(std::string_view bytes) {
    if (IsWellFormedUtf8(bytes)) return std::string(bytes);
    // The round trip through UTF-16 does the repair: ToUtf16 puts U+FFFD in place of each
    // malformed sequence.
    return Text::ToUtf8(Text::ToUtf16(bytes));
}

}  // namespace

std::string TextDecoder::DecodeFile(std::string_view bytes) {
    using namespace std::string_view_literals;
    // UTF-32 LE starts with the UTF-16 LE mark, so it is tested first.
    if (StartsWith(bytes, "\xFF\xFE\x00\x00"sv)) return DecodeUtf32(bytes.substr(4), false);
    // The sv suffix keeps the zero bytes. As a plain C string this mark would be empty and would
    // match every input.
    if (StartsWith(bytes, "\x00\x00\xFE\xFF"sv)) return DecodeUtf32(bytes.substr(4), true);
    if (StartsWith(bytes, "\xFF\xFE"sv)) return DecodeUtf16(bytes.substr(2), false);
    if (StartsWith(bytes, "\xFE\xFF"sv)) return DecodeUtf16(bytes.substr(2), true);
    if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) return DecodeUtf8(bytes.substr(3));
    return DecodeUtf8(bytes);
}

// The UTF-16 and UTF-32 marks are ill-formed UTF-8, so a well-formed text has at most the
// UTF-8 mark to lose.
std::string TextDecoder::DecodeFile(std::string&& bytes) {
    using namespace std::string_view_literals;
    const std::size_t mark = StartsWith(bytes, "\xEF\xBB\xBF"sv) ? 3 : 0;
    // The explicit string_view selects the other overload, which looks for the remaining marks and
    // repairs the text.
    if (!IsWellFormedUtf8(std::string_view(bytes).substr(mark))) return DecodeFile(std::string_view(bytes));
    bytes.erase(0, mark);
    // A named rvalue reference is an lvalue, so the move is what hands the buffer over without a
    // copy.
    return std::move(bytes);
}

}  // namespace quorvane
