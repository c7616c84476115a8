#include "core/models/JsonReader.h"

#include <memory>
#include <tuple>
#include <type_traits>

#include "core/models/DateTimeText.h"
#include "core/models/JsonDescription.h"

namespace quorvane {

JsonReader::JsonReader(std::string_view text) : scan_(text) {}

// A reader is good for one document: a successful read leaves p_ at the end, and another call
// would fail as if the text were empty.
std::optional<AppSettings> JsonReader::ReadSettings() { return ReadRoot<AppSettings>(); }

std::optional<Workspace> JsonReader::ReadWorkspace() { return ReadRoot<Workspace>(); }

template <class T>
std::optional<T> JsonReader::ReadRoot() {
    scan_.SkipWhiteSpace();
    if (scan_.AtEnd()) scan_.Fail("The text holds no JSON value.");
    std::optional<T> document;
    if (scan_.Peek() == '{') {
        document.emplace();
        Read(*document);
    } else if (!scan_.TryLiteral("null")) {
        scan_.Fail("The root value must be an object or null.");
    }
    scan_.SkipWhiteSpace();
    if (!scan_.AtEnd()) scan_.Fail("Only white space may follow the root value.");
    return document;
}

// The object at the cursor into object: each name is looked up among the members of the
// type's description, in their order; a name that matches none is skipped with its value.
template <class T>
void JsonReader::Read(T& object) {
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        return std::apply([&](const auto&... member) { return (ReadMember(member, name, object) || ...); },
                          MembersOf<T>());
    });
}

// A computed member has no setter: its name matches nothing, so its value is skipped.
template <class Member, class T>
bool JsonReader::ReadMember(const Member& member, std::string_view name, T& object) {
    if constexpr (Member::IsComputed) {
        return false;
    } else {
        if (!member.Matches(name)) return false;
        auto& target = member.Of(object);
        using Value = std::remove_reference_t<decltype(target)>;
        if constexpr (std::is_enum_v<Value>) {
            target = ReadEnum<Value>(member.EnumNames());
        } else {
            ReadValue(target);
        }
        return true;
    }
}

// applyMember reads the value of a member it knows and returns true, or returns false
// and leaves the value to be skipped.
template <class ApplyMember>
void JsonReader::ReadObject(LoneSurrogates namesRule, ApplyMember&& applyMember) {
    ReadSequence('}', "Expected ',' or '}' after the member value.", [&](std::int64_t) {
        if (scan_.Peek() != '"') scan_.Fail("Expected a member name in double quotes.");
        const std::string_view name = scan_.ReadMemberName(namesRule);
        scan_.SkipWhiteSpace();
        if (scan_.Peek() != ':') scan_.Fail("Expected ':' after the member name.");
        scan_.Advance();
        scan_.SkipWhiteSpace();
        if (!applyMember(name)) SkipValue();
    });
}

template <class ReadElement>
void JsonReader::ReadArray(ReadElement&& readElement) {
    ReadSequence(']', "Expected ',' or ']' after the array element.", [&](std::int64_t index) {
        scan_.SetElementIndex(index);
        readElement();
    });
}

// The items between the bracket at the cursor and its closing one, separated by commas;
// readItem reads the item at the cursor and is given its index.
template <class ReadItem>
void JsonReader::ReadSequence(char close, std::string_view afterItemFailure, ReadItem&& readItem) {
    scan_.Enter();
    scan_.Advance();
    scan_.SkipWhiteSpace();
    if (scan_.Peek() == close) {
        scan_.Advance();
        scan_.Leave();
        return;
    }
    for (std::int64_t index = 0;; ++index) {
        readItem(index);
        scan_.SkipWhiteSpace();
        const char next = scan_.Peek();
        if (next == ',') {
            scan_.Advance();
            scan_.SkipWhiteSpace();
            continue;
        }
        if (next != close) scan_.Fail(afterItemFailure);
        scan_.Advance();
        break;
    }
    scan_.Leave();
}

void JsonReader::ReadValue(bool& target) {
    if (scan_.TryLiteral("true")) {
        target = true;
    } else if (scan_.TryLiteral("false")) {
        target = false;
    } else {
        scan_.Fail("The value must be true or false.");
    }
}

void JsonReader::ReadValue(std::int32_t& target) { target = scan_.ReadInt(); }

void JsonReader::ReadValue(DateTimeOffset& target) {
    if (scan_.Peek() != '"') scan_.Fail("The value must be a date-time string.");
    const char* const start = scan_.Position();
    const std::optional<DateTimeOffset> value = DateTimeText::Parse(scan_.ReadStringText(LoneSurrogates::Refuse));
    if (!value) scan_.FailAt(start, "The text is not a valid date-time.");
    target = *value;
}

void JsonReader::ReadValue(OptString& target) {
    if (scan_.Peek() == '"') {
        target.emplace(scan_.ReadStringText(LoneSurrogates::Refuse));
    } else if (scan_.TryLiteral("null")) {
        target.reset();
    } else {
        scan_.Fail("The value must be a string or null.");
    }
}

void JsonReader::ReadValue(StringList& target) {
    ReadList(target, [this](OptString& element) { ReadValue(element); });
}

template <class T>
void JsonReader::ReadValue(std::optional<T>& target) {
    if (scan_.Peek() == '{') {
        Read(target.emplace());
    } else if (scan_.TryLiteral("null")) {
        target.reset();
    } else {
        scan_.Fail("The value must be an object or null.");
    }
}

template <class T>
void JsonReader::ReadValue(ObjectList<T>& target) {
    ReadList(target, [this](std::shared_ptr<T>& element) {
        if (scan_.Peek() == '{') {
            element = std::make_shared<T>();
            Read(*element);
        } else if (!scan_.TryLiteral("null")) {
            scan_.Fail("The element must be an object or null.");
        }
    });
}

template <class Enum>
Enum JsonReader::ReadEnum(EnumText::Names names) {
    if (scan_.AtNumber()) return static_cast<Enum>(scan_.ReadInt());
    if (scan_.Peek() != '"') scan_.Fail("The value must be a member name or an integer number.");
    const char* const start = scan_.Position();
    const std::optional<std::int32_t> value = EnumText::Parse(scan_.ReadStringText(LoneSurrogates::Refuse), names);
    if (!value) scan_.FailAt(start, "The text names no member of the enumeration.");
    return static_cast<Enum>(*value);
}

// An array or null; readElement reads each element into the place made for it at the end.
template <class Element, class ReadElement>
void JsonReader::ReadList(std::optional<std::vector<Element>>& target, ReadElement&& readElement) {
    if (scan_.TryLiteral("null")) {
        target.reset();
        return;
    }
    if (scan_.Peek() != '[') scan_.Fail("The value must be an array or null.");
    std::vector<Element> list;
    ReadArray([&] { readElement(list.emplace_back()); });
    target = std::move(list);
}

void JsonReader::SkipValue() {
    switch (scan_.Peek()) {
        case '{':
            ReadObject(LoneSurrogates::Replace, [](std::string_view) { return false; });
            return;
        case '[':
            ReadArray([this] { SkipValue(); });
            return;
        case '"':
            scan_.ReadStringText(LoneSurrogates::Replace);
            return;
        case 't':
            scan_.ExpectLiteral("true");
            return;
        case 'f':
            scan_.ExpectLiteral("false");
            return;
        case 'n':
            scan_.ExpectLiteral("null");
            return;
        default:
            scan_.SkipNumber();
    }
}

}  // namespace quorvane
