#include "core/models/JsonWriter.h"

#include <array>
#include <charconv>

#include "core/Exceptions.h"
#include "core/models/DateTimeText.h"
#include "core/models/JsonMemberNames.h"
#include "core/text/Text.h"
#include "core/text/Utf16Units.h"
#include "core/text/Utf8Sequence.h"

namespace quorvane {

namespace {

// A member name as the writer emits it, quotes, colon and space included, made once at
// compile time.
template <std::size_t N>
struct EncodedName {
    char text[N + 3]{};
    consteval EncodedName(const char (&name)[N]) {
        text[0] = '"';
        for (std::size_t i = 0; i + 1 < N; ++i) text[i + 1] = name[i];
        text[N] = '"';
        text[N + 1] = ':';
        text[N + 2] = ' ';
    }
    constexpr operator std::string_view() const { return {text, N + 3}; }
};

namespace Encoded {
constexpr EncodedName AutoRestoreOnLogin{JsonMemberNames::AutoRestoreOnLogin};
constexpr EncodedName ActiveWorkspaceId{JsonMemberNames::ActiveWorkspaceId};
constexpr EncodedName CaptureMode{JsonMemberNames::CaptureMode};
constexpr EncodedName Theme{JsonMemberNames::Theme};
constexpr EncodedName Language{JsonMemberNames::Language};
constexpr EncodedName CaptureIntervalSeconds{JsonMemberNames::CaptureIntervalSeconds};
constexpr EncodedName RunWithHighestPrivileges{JsonMemberNames::RunWithHighestPrivileges};
constexpr EncodedName MonitorChangeRestore{JsonMemberNames::MonitorChangeRestore};
constexpr EncodedName AutoSwitchByMonitor{JsonMemberNames::AutoSwitchByMonitor};
constexpr EncodedName IgnoredExeNames{JsonMemberNames::IgnoredExeNames};
constexpr EncodedName IgnoredClasses{JsonMemberNames::IgnoredClasses};
constexpr EncodedName NoRelaunchExeNames{JsonMemberNames::NoRelaunchExeNames};
constexpr EncodedName SchemaVersion{JsonMemberNames::SchemaVersion};
constexpr EncodedName Id{JsonMemberNames::Id};
constexpr EncodedName Name{JsonMemberNames::Name};
constexpr EncodedName CreatedUtc{JsonMemberNames::CreatedUtc};
constexpr EncodedName UpdatedUtc{JsonMemberNames::UpdatedUtc};
constexpr EncodedName HotkeySlot{JsonMemberNames::HotkeySlot};
constexpr EncodedName Monitors{JsonMemberNames::Monitors};
constexpr EncodedName Windows{JsonMemberNames::Windows};
constexpr EncodedName StableId{JsonMemberNames::StableId};
constexpr EncodedName DeviceName{JsonMemberNames::DeviceName};
constexpr EncodedName BoundsVirtual{JsonMemberNames::BoundsVirtual};
constexpr EncodedName WorkAreaVirtual{JsonMemberNames::WorkAreaVirtual};
constexpr EncodedName Dpi{JsonMemberNames::Dpi};
constexpr EncodedName IsPrimary{JsonMemberNames::IsPrimary};
constexpr EncodedName Left{JsonMemberNames::Left};
constexpr EncodedName Top{JsonMemberNames::Top};
constexpr EncodedName Right{JsonMemberNames::Right};
constexpr EncodedName Bottom{JsonMemberNames::Bottom};
constexpr EncodedName Width{JsonMemberNames::Width};
constexpr EncodedName Height{JsonMemberNames::Height};
constexpr EncodedName CenterX{JsonMemberNames::CenterX};
constexpr EncodedName CenterY{JsonMemberNames::CenterY};
constexpr EncodedName MatchKey{JsonMemberNames::MatchKey};
constexpr EncodedName Launch{JsonMemberNames::Launch};
constexpr EncodedName Placement{JsonMemberNames::Placement};
constexpr EncodedName InstanceHint{JsonMemberNames::InstanceHint};
constexpr EncodedName Title{JsonMemberNames::Title};
constexpr EncodedName LastSeenUtc{JsonMemberNames::LastSeenUtc};
constexpr EncodedName Restorable{JsonMemberNames::Restorable};
constexpr EncodedName ExePath{JsonMemberNames::ExePath};
constexpr EncodedName ExeName{JsonMemberNames::ExeName};
constexpr EncodedName WindowClass{JsonMemberNames::WindowClass};
constexpr EncodedName Aumid{JsonMemberNames::Aumid};
constexpr EncodedName TitlePattern{JsonMemberNames::TitlePattern};
constexpr EncodedName ArgsHint{JsonMemberNames::ArgsHint};
constexpr EncodedName Type{JsonMemberNames::Type};
constexpr EncodedName Args{JsonMemberNames::Args};
constexpr EncodedName WorkingDir{JsonMemberNames::WorkingDir};
constexpr EncodedName MonitorStableId{JsonMemberNames::MonitorStableId};
constexpr EncodedName State{JsonMemberNames::State};
constexpr EncodedName NormalRectInMonitor{JsonMemberNames::NormalRectInMonitor};
constexpr EncodedName DpiAtCapture{JsonMemberNames::DpiAtCapture};
}  // namespace Encoded

constexpr char Indentation[] = "\r\n                                                                                ";
constexpr int MaxIndentedDepth = (sizeof(Indentation) - 3) / 2;

constexpr char HexDigits[] = "0123456789ABCDEF";

// How each ASCII character is written inside a string: 0 as it is, 'u' as a \u escape,
// any other letter as that short escape after a backslash.
constexpr auto MakeAsciiEscapes() {
    std::array<char, 128> escapes{};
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

void AppendUnitEscape(std::string& out, std::uint32_t unit) {
    const char escape[] = {'\\',
                           'u',
                           HexDigits[(unit >> 12) & 0xF],
                           HexDigits[(unit >> 8) & 0xF],
                           HexDigits[(unit >> 4) & 0xF],
                           HexDigits[unit & 0xF]};
    out.append(escape, sizeof escape);
}

void AppendCodePointEscape(std::string& out, char32_t codePoint) {
    if (Utf16Units::NeedsPair(codePoint)) {
        AppendUnitEscape(out, Utf16Units::HighOf(codePoint));
        AppendUnitEscape(out, Utf16Units::LowOf(codePoint));
    } else {
        AppendUnitEscape(out, codePoint);
    }
}

// Room for the usual documents without a reallocation; long titles only cost one.
constexpr std::size_t SettingsCapacity = 1024;
constexpr std::size_t WorkspaceCapacity = 512;
constexpr std::size_t MonitorCapacity = 720;
constexpr std::size_t WindowCapacity = 1400;

}  // namespace

JsonWriter::JsonWriter(std::size_t capacity) { out_.reserve(capacity); }

std::string JsonWriter::Write(const AppSettings& settings) {
    JsonWriter writer(SettingsCapacity);
    writer.WriteObject(settings);
    return std::move(writer.out_);
}

std::string JsonWriter::Write(const Workspace& workspace) {
    const std::size_t monitors = workspace.Monitors ? workspace.Monitors->size() : 0;
    const std::size_t windows = workspace.Windows ? workspace.Windows->size() : 0;
    JsonWriter writer(WorkspaceCapacity + monitors * MonitorCapacity + windows * WindowCapacity);
    writer.WriteObject(workspace);
    return std::move(writer.out_);
}

void JsonWriter::WriteObject(const AppSettings& settings) {
    BeginObject();
    BeginMember(Encoded::AutoRestoreOnLogin);
    WriteBool(settings.AutoRestoreOnLogin);
    WriteOptionalString(Encoded::ActiveWorkspaceId, settings.ActiveWorkspaceId);
    BeginMember(Encoded::CaptureMode);
    WriteEnum(static_cast<std::int32_t>(settings.CaptureMode), EnumText::CaptureModeNames);
    BeginMember(Encoded::Theme);
    WriteEnum(static_cast<std::int32_t>(settings.Theme), EnumText::ThemeModeNames);
    BeginMember(Encoded::Language);
    WriteEnum(static_cast<std::int32_t>(settings.Language), EnumText::AppLanguageNames);
    BeginMember(Encoded::CaptureIntervalSeconds);
    WriteInt(settings.CaptureIntervalSeconds);
    BeginMember(Encoded::RunWithHighestPrivileges);
    WriteBool(settings.RunWithHighestPrivileges);
    BeginMember(Encoded::MonitorChangeRestore);
    WriteBool(settings.MonitorChangeRestore);
    BeginMember(Encoded::AutoSwitchByMonitor);
    WriteBool(settings.AutoSwitchByMonitor);
    WriteStringList(Encoded::IgnoredExeNames, settings.IgnoredExeNames);
    WriteStringList(Encoded::IgnoredClasses, settings.IgnoredClasses);
    WriteStringList(Encoded::NoRelaunchExeNames, settings.NoRelaunchExeNames);
    EndObject();
}

void JsonWriter::WriteObject(const Workspace& workspace) {
    BeginObject();
    BeginMember(Encoded::SchemaVersion);
    WriteInt(workspace.SchemaVersion);
    WriteOptionalString(Encoded::Id, workspace.Id);
    WriteOptionalString(Encoded::Name, workspace.Name);
    BeginMember(Encoded::CreatedUtc);
    WriteDateTime(workspace.CreatedUtc);
    BeginMember(Encoded::UpdatedUtc);
    WriteDateTime(workspace.UpdatedUtc);
    BeginMember(Encoded::HotkeySlot);
    WriteInt(workspace.HotkeySlot);
    WriteObjectList(Encoded::Monitors, workspace.Monitors);
    WriteObjectList(Encoded::Windows, workspace.Windows);
    EndObject();
}

void JsonWriter::WriteObject(const MonitorInfoModel& monitor) {
    BeginObject();
    WriteOptionalString(Encoded::StableId, monitor.StableId);
    WriteOptionalString(Encoded::DeviceName, monitor.DeviceName);
    WriteOptionalObject(Encoded::BoundsVirtual, monitor.BoundsVirtual);
    WriteOptionalObject(Encoded::WorkAreaVirtual, monitor.WorkAreaVirtual);
    BeginMember(Encoded::Dpi);
    WriteInt(monitor.Dpi);
    BeginMember(Encoded::IsPrimary);
    WriteBool(monitor.IsPrimary);
    EndObject();
}

void JsonWriter::WriteObject(const RectModel& rect) {
    BeginObject();
    BeginMember(Encoded::Left);
    WriteInt(rect.Left);
    BeginMember(Encoded::Top);
    WriteInt(rect.Top);
    BeginMember(Encoded::Right);
    WriteInt(rect.Right);
    BeginMember(Encoded::Bottom);
    WriteInt(rect.Bottom);
    BeginMember(Encoded::Width);
    WriteInt(rect.Width());
    BeginMember(Encoded::Height);
    WriteInt(rect.Height());
    BeginMember(Encoded::CenterX);
    WriteInt(rect.CenterX());
    BeginMember(Encoded::CenterY);
    WriteInt(rect.CenterY());
    EndObject();
}

void JsonWriter::WriteObject(const WindowEntry& entry) {
    BeginObject();
    WriteOptionalObject(Encoded::MatchKey, entry.MatchKey);
    WriteOptionalObject(Encoded::Launch, entry.Launch);
    WriteOptionalObject(Encoded::Placement, entry.Placement);
    BeginMember(Encoded::InstanceHint);
    WriteInt(entry.InstanceHint);
    WriteOptionalString(Encoded::Title, entry.Title);
    BeginMember(Encoded::LastSeenUtc);
    WriteDateTime(entry.LastSeenUtc);
    BeginMember(Encoded::Restorable);
    WriteBool(entry.Restorable);
    EndObject();
}

void JsonWriter::WriteObject(const WindowMatchKey& key) {
    BeginObject();
    WriteOptionalString(Encoded::ExePath, key.ExePath);
    WriteOptionalString(Encoded::ExeName, key.ExeName);
    WriteOptionalString(Encoded::WindowClass, key.WindowClass);
    WriteOptionalString(Encoded::Aumid, key.Aumid);
    WriteOptionalString(Encoded::TitlePattern, key.TitlePattern);
    WriteOptionalString(Encoded::ArgsHint, key.ArgsHint);
    EndObject();
}

void JsonWriter::WriteObject(const LaunchInfo& launch) {
    BeginObject();
    BeginMember(Encoded::Type);
    WriteEnum(static_cast<std::int32_t>(launch.Type), EnumText::LaunchTypeNames);
    WriteOptionalString(Encoded::ExePath, launch.ExePath);
    WriteOptionalString(Encoded::Args, launch.Args);
    WriteOptionalString(Encoded::WorkingDir, launch.WorkingDir);
    WriteOptionalString(Encoded::Aumid, launch.Aumid);
    EndObject();
}

void JsonWriter::WriteObject(const PlacementInfo& placement) {
    BeginObject();
    WriteOptionalString(Encoded::MonitorStableId, placement.MonitorStableId);
    BeginMember(Encoded::State);
    WriteEnum(static_cast<std::int32_t>(placement.State), EnumText::WindowStateKindNames);
    WriteOptionalObject(Encoded::NormalRectInMonitor, placement.NormalRectInMonitor);
    BeginMember(Encoded::DpiAtCapture);
    WriteInt(placement.DpiAtCapture);
    EndObject();
}

template <class T>
void JsonWriter::WriteOptionalObject(std::string_view encodedName, const std::optional<T>& value) {
    if (!value) return;
    BeginMember(encodedName);
    WriteObject(*value);
}

template <class T>
void JsonWriter::WriteObjectList(std::string_view encodedName, const ObjectList<T>& list) {
    WriteList(encodedName, list, [this](const T& element) { WriteObject(element); });
}

void JsonWriter::WriteStringList(std::string_view encodedName, const StringList& list) {
    WriteList(encodedName, list, [this](const std::string& element) { WriteString(element); });
}

// An element without a value is written as null.
template <class List, class WriteElement>
void JsonWriter::WriteList(std::string_view encodedName, const List& list, WriteElement&& writeElement) {
    if (!list) return;
    BeginMember(encodedName);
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

void JsonWriter::WriteOptionalString(std::string_view encodedName, const OptString& value) {
    if (!value) return;
    BeginMember(encodedName);
    WriteString(*value);
}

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

void JsonWriter::BeginMember(std::string_view encodedName) {
    BeginElement();
    out_ += encodedName;
}

void JsonWriter::BeginElement() {
    if (afterValue_) out_ += ',';
    NewLine();
}

void JsonWriter::NewLine() {
    if (depth_ <= MaxIndentedDepth) {
        out_.append(Indentation, 2 + 2 * static_cast<std::size_t>(depth_));
    } else {
        out_.append(Indentation, 2);
        out_.append(2 * static_cast<std::size_t>(depth_), ' ');
    }
}

void JsonWriter::WriteBool(bool value) {
    out_ += value ? std::string_view("true") : std::string_view("false");
    afterValue_ = true;
}

void JsonWriter::WriteInt(std::int32_t value) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, result.ptr);
    afterValue_ = true;
}

void JsonWriter::WriteEnum(std::int32_t value, EnumText::Names names) {
    const std::string_view name = EnumText::NameOf(value, names);
    if (name.empty()) {
        WriteInt(value);
        return;
    }
    out_ += '"';
    out_ += name;
    out_ += '"';
    afterValue_ = true;
}

void JsonWriter::WriteDateTime(const DateTimeOffset& value) {
    out_ += '"';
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
                AppendUnitEscape(out_, c);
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

void JsonWriter::WriteNull() {
    out_ += "null";
    afterValue_ = true;
}

}  // namespace quorvane
