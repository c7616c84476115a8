#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/models/AppSettings.h"
#include "core/models/EnumText.h"
#include "core/models/JsonScanner.h"
#include "core/models/Workspace.h"

namespace quorvane {

// A validating single-pass reader of the documents: it reads the text straight into the
// model types by their JSON descriptions, skips unknown members after checking them, and
// refuses the whole document at the first fault with a JsonException (see JsonScanner).
class JsonReader {
public:
    static constexpr int MaxDepth = JsonScanner::MaxDepth;

    explicit JsonReader(std::string_view text);

    // None when the document is the literal null.
    std::optional<AppSettings> ReadSettings();
    std::optional<Workspace> ReadWorkspace();

private:
    using LoneSurrogates = JsonScanner::LoneSurrogates;

    template <class T>
    std::optional<T> ReadRoot();

    template <class T>
    void Read(T& object);
    template <class Member, class T>
    bool ReadMember(const Member& member, std::string_view name, T& object);

    template <class ApplyMember>
    void ReadObject(LoneSurrogates namesRule, ApplyMember&& applyMember);
    template <class ReadElement>
    void ReadArray(ReadElement&& readElement);
    template <class ReadItem>
    void ReadSequence(char close, std::string_view afterItemFailure, ReadItem&& readItem);

    void ReadValue(bool& target);
    void ReadValue(std::int32_t& target);
    void ReadValue(DateTimeOffset& target);
    void ReadValue(OptString& target);
    void ReadValue(StringList& target);
    template <class T>
    void ReadValue(std::optional<T>& target);
    template <class T>
    void ReadValue(ObjectList<T>& target);
    template <class Enum>
    Enum ReadEnum(EnumText::Names names);
    template <class Element, class ReadElement>
    void ReadList(std::optional<std::vector<Element>>& target, ReadElement&& readElement);

    void SkipValue();

    JsonScanner scan_;
};

}  // namespace quorvane
