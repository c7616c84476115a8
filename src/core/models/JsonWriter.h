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
// per depth, members in their fixed order, members without a value left out. One pass into
// one string, no intermediate tree.
class JsonWriter {
public:
    // The longest string that can be written, in UTF-16 code units.
    static constexpr std::size_t MaxStringUnits = 166'666'666;

    static std::string Write(const AppSettings& settings);
    static std::string Write(const Workspace& workspace);

private:
    explicit JsonWriter(std::size_t capacity);

    void WriteObject(const AppSettings& settings);
    void WriteObject(const Workspace& workspace);
    void WriteObject(const MonitorInfoModel& monitor);
    void WriteObject(const RectModel& rect);
    void WriteObject(const WindowEntry& entry);
    void WriteObject(const WindowMatchKey& key);
    void WriteObject(const LaunchInfo& launch);
    void WriteObject(const PlacementInfo& placement);

    template <class T>
    void WriteOptionalObject(std::string_view encodedName, const std::optional<T>& value);
    template <class T>
    void WriteObjectList(std::string_view encodedName, const ObjectList<T>& list);
    void WriteStringList(std::string_view encodedName, const StringList& list);
    template <class List, class WriteElement>
    void WriteList(std::string_view encodedName, const List& list, WriteElement&& writeElement);
    void WriteOptionalString(std::string_view encodedName, const OptString& value);

    void BeginObject();
    void EndObject();
    void BeginMember(std::string_view encodedName);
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
