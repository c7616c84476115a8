/*
 * Feeds raw file bytes to TextDecoder::DecodeFile and checks that UTF-8 comes out, with a leading
 * byte-order mark removed and broken sequences turned into U+FFFD. The first two tests pass their
 * tables through both a const string and a temporary, and the two calls must agree. The last
 * follows the buffer of a moved string to see that well-formed text is not copied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/TextDecoder.h"

namespace quorvane {
namespace {

// Takes numbers so that zero bytes can be listed; a plain literal turned into a string would end
// at its first NUL.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) bytes += static_cast<char>(value);
    return bytes;
}

TEST(TextDecoder, ByteOrderMarkChoosesTheEncodingAndIsDropped) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark FF FE, so the longer one has
    // to be recognised first. In the UTF-16 LE row 3D D8 00 DE are the units D83D DE00, the pair
    // for U+1F600, which UTF-8 writes as F0 9F 98 80.
    const std::vector<Row> rows = {
        {"no mark", "{\"a\": \"\xC3\xA9\"}", "{\"a\": \"\xC3\xA9\"}"},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "ab",
         "ab"},
        {"UTF-8 mark only", "\xEF\xBB\xBF", ""},
        {"UTF-16 LE", Bytes({0xFF, 0xFE, 'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}), "a\xC3\xA9\xF0\x9F\x98\x80"},
        {"UTF-16 BE", Bytes({0xFE, 0xFF, 0, 'a', 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}), "a\xC3\xA9\xF0\x9F\x98\x80"},
        {"UTF-32 LE", Bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0}), "a\xF0\x9F\x98\x80"},
        {"UTF-32 BE", Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0x01, 0xF6, 0x00}), "a\xF0\x9F\x98\x80"},
        {"UTF-16 LE odd last byte", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), "a\xEF\xBF\xBD"},
        {"UTF-16 LE lone surrogate", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 'b', 0}),
         "\xEF\xBF\xBD"
         "b"},
        {"UTF-32 LE beyond U+10FFFF", Bytes({0xFF, 0xFE, 0, 0, 0, 0, 0x11, 0}), "\xEF\xBF\xBD"},
        {"UTF-32 LE partial unit", Bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 'b', 0}), "a\xEF\xBF\xBD"},
        {"malformed UTF-8 without mark",
         "a\xE8"
         "b\xC3",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"malformed UTF-8 after its mark", "\xEF\xBB\xBF\xFF", "\xEF\xBF\xBD"},
        {"a mark in the middle stays", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, TextDecoder::DecodeFile(row.bytes));
        EXPECT_EQ(row.expected, TextDecoder::DecodeFile(std::string(row.bytes)));
    }
}

// Plain ASCII is checked a word at a time, so every sequence is tried at every offset of
// a word and at the end of the text.
TEST(TextDecoder, ASequenceAnywhereInAsciiIsKeptOrReplacedAsAlone) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // A valid start that is cut short, such as E2 82, becomes one U+FFFD. C0 can begin no
    // sequence, so C0 AF becomes two.
    const std::vector<Row> rows = {
        {"two-byte letter", "\xC3\xA9", "\xC3\xA9"},
        {"three-byte sign", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four-byte emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"lone continuation byte", "\x80", "\xEF\xBF\xBD"},
        {"cut three-byte sign", "\xE2\x82", "\xEF\xBF\xBD"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a byte never used", "\xFF", "\xEF\xBF\xBD"},
    };
    const std::string ascii = "{\"name\": \"abcdefghijklmnopqrstuvwxyz\"}";
    for (const Row& row : rows) {
        // The 38 ASCII bytes give 39 places, the last one after the closing brace.
        for (std::size_t offset = 0; offset <= ascii.size(); ++offset) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(offset));
            const std::string bytes = ascii.substr(0, offset) + row.bytes + ascii.substr(offset);
            const std::string expected = ascii.substr(0, offset) + row.expected + ascii.substr(offset);
            EXPECT_EQ(expected, TextDecoder::DecodeFile(bytes));
            EXPECT_EQ(expected, TextDecoder::DecodeFile(std::string(bytes)));
        }
    }
}

TEST(TextDecoder, AWellFormedFileIsHandedBackInItsOwnBuffer) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // 1002 bytes do not fit the storage inside a std::string object; a short text would be copied
    // by a move and so change its address.
    const std::string body = std::string(1000, 'a') + "\xC3\xA9";
    const std::vector<Row> rows = {
        {"no mark", body, body},
        {"UTF-8 mark", "\xEF\xBB\xBF" + body, body},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = row.bytes;
        const char* const buffer = bytes.data();
        const std::string decoded = TextDecoder::DecodeFile(std::move(bytes));
        EXPECT_EQ(row.expected, decoded);
        // The same address with the mark dropped means the body was shifted down within its
        // buffer. The casts make a failure print addresses instead of text.
        EXPECT_EQ(static_cast<const void*>(buffer), static_cast<const void*>(decoded.data()));
    }
}

}  // namespace
}  // namespace quorvane
