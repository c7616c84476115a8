#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

// The tokens of a document (RFC 8259, nothing more), scanned eight bytes at a time where
// the layout allows: white space, literals, numbers and strings. It also keeps where the
// cursor stands, so that a fault throws a JsonException naming the path of the value, the
// line and the byte position in the line (both counted from 0).
class JsonScanner {
public:
    // Objects and arrays may nest this deep, the root being at depth 1.
    static constexpr int MaxDepth = 64;

    // Text that is read must be well-formed UTF-16; text that is skipped only needs to be
    // well-formed JSON, whose grammar lets a \u escape name half a pair.
    enum class LoneSurrogates { Refuse, Replace };

    explicit JsonScanner(std::string_view text);

    // The byte at the cursor, or NUL at the end of the text.
    char Peek() const { return p_ < end_ ? *p_ : '\0'; }
    void Advance() { ++p_; }
    bool AtEnd() const { return p_ == end_; }
    const char* Position() const { return p_; }
    bool AtNumber() const { return Peek() == '-' || (Peek() >= '0' && Peek() <= '9'); }

    void SkipWhiteSpace();
    bool TryLiteral(std::string_view literal);
    void ExpectLiteral(std::string_view literal);
    std::int32_t ReadInt();
    void SkipNumber();
    // The text of the string at the cursor with its escapes resolved, valid until the
    // next string is read.
    std::string_view ReadStringText(LoneSurrogates rule);
    // Also names the member in the path, before reading the name, so that a fault inside it
    // is reported at this member. Inline: it runs for every member.
    std::string_view ReadMemberName(LoneSurrogates rule) {
        path_[depth_].NameStart = p_ + 1;
        return ReadStringText(rule);
    }

    // Into and out of an object or array.
    void Enter();
    void Leave();
    void SetElementIndex(std::int64_t index) { path_[depth_].Index = index; }

    [[noreturn]] void Fail(std::string_view reason) const;
    [[noreturn]] void FailAt(const char* position, std::string_view reason) const;

private:
    // An object's frame holds where the name of its current member starts (after the quote,
    // escapes unresolved); only the path needs its end. An array's holds the element index.
    struct PathFrame {
        const char* NameStart = nullptr;
        std::int64_t Index = -1;
    };

    std::string_view ReadEscapedStringText(const char* start, const char* stop, LoneSurrogates rule);
    const char* DecodeEscape(const char* p, const char* stop, char*& out, LoneSurrogates rule) const;
    std::string Path(const char* failure) const;

    const char* const begin_;
    const char* const end_;
    const char* p_;
    int depth_ = 0;
    std::array<PathFrame, MaxDepth + 2> path_{};
    std::string scratch_;
};

}  // namespace quorvane
