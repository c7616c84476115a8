#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/models/AppSettings.h"
#include "core/models/EnumText.h"
#include "core/models/Workspace.h"

namespace quorvane {

// Writes the documents in their indented layout: 7-bit ASCII, CR LF line ends, two spaces
// per depth, members in the order of their JSON description, members without a value left
// out. One pass into one string, no intermediate tree.
class JsonWriter {
public:
    // The longest string that can be written, in UTF-16 code units.
    static constexpr std::size_t MaxStringUnits = 166'666'666;

    static std::string Write(const AppSettings& settings);
    static std::string Write(const Workspace& workspace);

private:
    explicit JsonWriter(std::size_t capacity);

    template <class T>
    void WriteObject(const T& object);
    template <class Member, class T>
    void WriteMemberOf(const Member& member, const T& object);
    void WriteMember(std::string_view quotedName, bool value);
    void WriteMember(std::string_view quotedName, std::int32_t value);
    void WriteMember(std::string_view quotedName, const DateTimeOffset& value);
    void WriteMember(std::string_view quotedName, const OptString& value);
    void WriteMember(std::string_view quotedName, const StringList& list);
    template <class T>
    void WriteMember(std::string_view quotedName, const std::optional<T>& value);
    template <class T>
    void WriteMember(std::string_view quotedName, const ObjectList<T>& list);
    template <class List, class WriteElement>
    void WriteList(std::string_view quotedName, const List& list, WriteElement&& writeElement);

    void BeginObject();
    void EndObject();
    void BeginMember(std::string_view quotedName);
    void BeginElement();
    void NewLine();

    void WriteBool(bool value);
    void WriteInt(std::int32_t value);
    void WriteEnum(std::int32_t value, EnumText::Names names);
    void WriteDateTime(const DateTimeOffset& value);
    void WriteString(std::string_view utf8);
    void WriteNull();

    std::string out_;
    int depth_ = 0;
    bool afterValue_ = false;
};

}  // namespace quorvane
