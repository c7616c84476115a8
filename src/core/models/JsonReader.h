#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/AppSettings.h"
#include "core/models/EnumText.h"
#include "core/models/Workspace.h"

namespace quorvane {

// A validating single-pass reader of the documents (RFC 8259, nothing more): it reads the
// text straight into the model types, skips unknown members after checking them, and
// refuses the whole document at the first fault with a JsonException that names the
// path of the value, the line and the byte position in the line (both counted from 0).
class JsonReader {
public:
    // Objects and arrays may nest this deep, the root being at depth 1.
    static constexpr int MaxDepth = 64;

    explicit JsonReader(std::string_view text);

    // None when the document is the literal null.
    std::optional<AppSettings> ReadSettings();
    std::optional<Workspace> ReadWorkspace();

private:
    // Text that is read must be well-formed UTF-16; text that is skipped only needs to be
    // well-formed JSON, whose grammar lets a \u escape name half a pair.
    enum class LoneSurrogates { Refuse, Replace };

    struct PathFrame {
        std::string_view RawName;  // between the quotes, escapes unresolved
        std::int64_t Index = -1;
    };

    template <class T>
    std::optional<T> ReadRoot();

    void Read(AppSettings& settings);
    void Read(Workspace& workspace);
    void Read(MonitorInfoModel& monitor);
    void Read(RectModel& rect);
    void Read(WindowEntry& entry);
    void Read(WindowMatchKey& key);
    void Read(LaunchInfo& launch);
    void Read(PlacementInfo& placement);

    template <class ApplyMember>
    void ReadObject(LoneSurrogates namesRule, ApplyMember&& applyMember);
    template <class ReadElement>
    void ReadArray(ReadElement&& readElement);
    template <class ReadItem>
    void ReadSequence(char close, std::string_view afterItemFailure, ReadItem&& readItem);

    bool ReadBool();
    std::int32_t ReadInt();
    template <class Enum>
    Enum ReadEnum(EnumText::Names names);
    DateTimeOffset ReadDateTime();
    void ReadString(OptString& target);
    void ReadStringList(StringList& target);
    template <class T>
    void ReadOptionalObject(std::optional<T>& target);
    template <class T>
    void ReadObjectList(ObjectList<T>& target);
    template <class Element, class ReadElement>
    void ReadList(std::optional<std::vector<Element>>& target, ReadElement&& readElement);

    void SkipValue();
    void SkipNumber();
    std::string_view ReadMemberName(LoneSurrogates rule);
    std::string_view ReadStringText(LoneSurrogates rule);
    std::string_view ReadEscapedStringText(const char* start, const char* stop, LoneSurrogates rule);
    const char* DecodeEscape(const char* p, char*& out, LoneSurrogates rule) const;
    void ExpectLiteral(std::string_view literal);
    bool TryLiteral(std::string_view literal);
    void SkipWhiteSpace();
    char Peek() const;
    void Enter();
    void Leave();

    [[noreturn]] void Fail(std::string_view reason) const;
    [[noreturn]] void FailAt(const char* position, std::string_view reason) const;
    std::string Path() const;

    const char* const begin_;
    const char* const end_;
    const char* p_;
    int depth_ = 0;
    std::array<PathFrame, MaxDepth + 2> path_{};
    std::string scratch_;
};

}  // namespace quorvane
