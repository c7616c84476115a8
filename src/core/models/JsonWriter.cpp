#include "core/models/JsonWriter.h"

#include <array>
#include <charconv>
#include <tuple>
#include <type_traits>

#include "core/Exceptions.h"
#include "core/models/DateTimeText.h"
#include "core/models/JsonDescription.h"
#include "core/text/Text.h"
#include "core/text/Utf16Units.h"
#include "core/text/Utf8Sequence.h"

namespace quorvane {

namespace {

// A line break followed by a stock of spaces, from which NewLine takes as long a prefix as the
// depth asks for.
constexpr char Indentation[] = "\r\n                                                                                ";
// The 3 stands for CR, LF and the terminator; what is left is spaces, two for each level.
constexpr int MaxIndentedDepth = (sizeof(Indentation) - 3) / 2;

// How each ASCII character is written inside a string: 0 as it is, 'u' as a \u escape,
// any other letter as that short escape after a backslash.
constexpr auto MakeAsciiEscapes() {
    std::array<char, 128> escapes{};
    // Has to come first, because the lines after it replace some of these entries with short
    // escapes.
    for (int c = 0; c < 0x20; ++c) escapes[c] = 'u';
    escapes['\b'] = 'b';
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\f'] = 'f';
    escapes['\r'] = 'r';
    escapes['\\'] = '\\';
    for (const char c : {'"', '&', '\'', '+', '<', '>', '`', '\x7F'}) escapes[static_cast<unsigned char>(c)] = 'u';
    return escapes;
}
constexpr std::array<char, 128> AsciiEscapes = MakeAsciiEscapes();

void AppendCodePointEscape(std::string& out, char32_t codePoint) {
    if (Utf16Units::NeedsPair(codePoint)) {
        Utf16Units::AppendEscape(out, Utf16Units::HighOf(codePoint));
        Utf16Units::AppendEscape(out, Utf16Units::LowOf(codePoint));
    } else {
        Utf16Units::AppendEscape(out, codePoint);
    }
}

// Room for the usual documents without a reallocation; long titles only cost one.
constexpr std::size_t SettingsCapacity = 1024;
// This and the next two add up: 2 monitors and 10 windows reserve 512 + 1440 + 14000 = 15952
// bytes.
constexpr std::size_t WorkspaceCapacity = 512;
constexpr std::size_t MonitorCapacity = 720;
constexpr std::size_t WindowCapacity = 1400;

}  // namespace

JsonWriter::JsonWriter(std::size_t capacity) { out_.reserve(capacity); }

std::string JsonWriter::Write(const AppSettings& settings) {
    JsonWriter writer(SettingsCapacity);
    writer.WriteObject(settings);
    // out_ is a member and not a local variable, so without the move it would be copied.
    return std::move(writer.out_);
}

std::string JsonWriter::Write(const Workspace& workspace) {
    // A missing list counts as empty. Null elements count like the others, which is good enough
    // for an estimate.
    const std::size_t monitors = workspace.Monitors ? workspace.Monitors->size() : 0;
    const std::size_t windows = workspace.Windows ? workspace.Windows->size() : 0;
    JsonWriter writer(WorkspaceCapacity + monitors * MonitorCapacity + windows * WindowCapacity);
    writer.WriteObject(workspace);
    return std::move(writer.out_);
}

// The members in the order of the type's description.
template <class T>
void JsonWriter::WriteObject(const T& object) {
    BeginObject();
    std::apply([&](const auto&... member) { (WriteMemberOf(member, object), ...); }, MembersOf<T>());
    EndObject();
}

template <class Member, class T>
void JsonWriter::WriteMemberOf(const Member& member, const T& object) {
    const auto& value = member.Of(object);
    if constexpr (std::is_enum_v<std::remove_cvref_t<decltype(value)>>) {
        BeginMember(member.Quoted());
        WriteEnum(static_cast<std::int32_t>(value), member.EnumNames());
    } else {
        WriteMember(member.Quoted(), value);
    }
}

void JsonWriter::WriteMember(std::string_view quotedName, bool value) {
    BeginMember(quotedName);
    WriteBool(value);
}

void JsonWriter::WriteMember(std::string_view quotedName, std::int32_t value) {
    BeginMember(quotedName);
    WriteInt(value);
}

void JsonWriter::WriteMember(std::string_view quotedName, const DateTimeOffset& value) {
    BeginMember(quotedName);
    WriteDateTime(value);
}

void JsonWriter::WriteMember(std::string_view quotedName, const OptString& value) {
    if (!value) return;
    BeginMember(quotedName);
    WriteString(*value);
}

void JsonWriter::WriteMember(std::string_view quotedName, const StringList& list) {
    WriteList(quotedName, list, [this](const std::string& element) { WriteString(element); });
}

template <class T>
void JsonWriter::WriteMember(std::string_view quotedName, const std::optional<T>& value) {
    if (!value) return;
    BeginMember(quotedName);
    WriteObject(*value);
}

template <class T>
void JsonWriter::WriteMember(std::string_view quotedName, const ObjectList<T>& list) {
    WriteList(quotedName, list, [this](const T& element) { WriteObject(element); });
}

// An element without a value is written as null.
template <class List, class WriteElement>
void JsonWriter::WriteList(std::string_view quotedName, const List& list, WriteElement&& writeElement) {
    if (!list) return;
    BeginMember(quotedName);
    if (list->empty()) {
        out_ += "[]";
        afterValue_ = true;
        return;
    }
    out_ += '[';
    ++depth_;
    afterValue_ = false;
    for (const auto& element : *list) {
        BeginElement();
        if (element) {
            writeElement(*element);
        } else {
            WriteNull();
        }
    }
    --depth_;
    NewLine();
    out_ += ']';
}

// Starts no line of its own: the brace follows the member name or the indentation that the caller
// has just written, or opens the text.
void JsonWriter::BeginObject() {
    out_ += '{';
    ++depth_;
    afterValue_ = false;
}

// No value since the opening brace means no member was written: "{}" on one line.
void JsonWriter::EndObject() {
    --depth_;
    if (afterValue_) NewLine();
    out_ += '}';
    afterValue_ = true;
}

void JsonWriter::BeginMember(std::string_view quotedName) {
    BeginElement();
    out_ += quotedName;
}

void JsonWriter::BeginElement() {
    // The comma is written ahead of the next item and not behind the last one, so no writer needs
    // to know whether more items follow.
    if (afterValue_) out_ += ',';
    NewLine();
}

void JsonWriter::NewLine() {
    if (depth_ <= MaxIndentedDepth) {
        // Takes line break and indentation in one append: at depth 2 these are 2 + 2 * 2 = 6
        // characters.
        out_.append(Indentation, 2 + 2 * static_cast<std::size_t>(depth_));
    } else {
        // Deeper levels take only CR LF from the constant, since a longer prefix would read past
        // its end.
        out_.append(Indentation, 2);
        out_.append(2 * static_cast<std::size_t>(depth_), ' ');
    }
}

void JsonWriter::WriteBool(bool value) {
    out_ += value ? std::string_view("true") : std::string_view("false");
    afterValue_ = true;
}

void JsonWriter::WriteInt(std::int32_t value) {
    // The longest value, -2147483648, has 11 characters, so to_chars cannot run out of room and
    // its error code needs no test.
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, result.ptr);
    afterValue_ = true;
}

void JsonWriter::WriteEnum(std::int32_t value, EnumText::Names names) {
    const std::string_view name = EnumText::NameOf(value, names);
    // An empty name means that the table has none for this value. The number is written instead,
    // and ReadEnum accepts it.
    if (name.empty()) {
        WriteInt(value);
        return;
    }
    out_ += '"';
    // Appended without escaping, so the names in the tables must be free of quotes, backslashes
    // and controls.
    out_ += name;
    out_ += '"';
    afterValue_ = true;
}

void JsonWriter::WriteDateTime(const DateTimeOffset& value) {
    out_ += '"';
    // Adds the text straight to out_, without a temporary string, so both quotes have to be
    // written around the call.
    DateTimeText::Append(out_, value);
    out_ += '"';
    afterValue_ = true;
}

void JsonWriter::WriteString(std::string_view utf8) {
    // Each ill-formed part counts as the one U+FFFD it is written as.
    if (utf8.size() > MaxStringUnits && Text::Utf16Length(utf8) > MaxStringUnits) {
        throw JsonException("The string of " + std::to_string(Text::Utf16Length(utf8)) +
                            " UTF-16 code units is longer than the longest that can be written (" +
                            std::to_string(MaxStringUnits) + ").");
    }
    out_ += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    const auto* run = p;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80 && AsciiEscapes[c] == 0) {
            ++p;
            continue;
        }
        out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (c < 0x80) {
            const char escape = AsciiEscapes[c];
            if (escape == 'u') {
                Utf16Units::AppendEscape(out_, c);
            } else {
                out_ += '\\';
                out_ += escape;
            }
            ++p;
        } else {
            char32_t codePoint = 0;
            const int length = Utf8Sequence::Decode(p, end, codePoint);
            AppendCodePointEscape(out_, length > 0 ? codePoint : Utf16Units::ReplacementCharacter);
            p += length > 0 ? length : -length;
        }
        run = p;
    }
    out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    out_ += '"';
    afterValue_ = true;
}

// Serves list elements without a value, which must keep their place so that the elements after
// them keep their index.
void JsonWriter::WriteNull() {
    out_ += "null";
    afterValue_ = true;
}

}  // namespace quorvane
