#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>

#include "core/models/AppSettings.h"
#include "core/models/EnumText.h"
#include "core/models/JsonMember.h"
#include "core/models/Workspace.h"

// The lists keep one member a line, which clang-format would pack into columns.
// clang-format off
namespace quorvane {

// The JSON form of each model type, its members in writing order. The writer walks them
// in that order; the reader looks a name up among them. A member of a type is one line
// here.
template <class T>
class JsonDescription;

template <>
class JsonDescription<AppSettings> {
public:
    using T = AppSettings;
    static constexpr std::tuple Members{
        JsonMember{"autoRestoreOnLogin", &T::AutoRestoreOnLogin},
        JsonMember{"activeWorkspaceId", &T::ActiveWorkspaceId},
        JsonMember{"captureMode", &T::CaptureMode, EnumText::CaptureModeNames},
        JsonMember{"theme", &T::Theme, EnumText::ThemeModeNames},
        JsonMember{"language", &T::Language, EnumText::AppLanguageNames},
        JsonMember{"captureIntervalSeconds", &T::CaptureIntervalSeconds},
        JsonMember{"runWithHighestPrivileges", &T::RunWithHighestPrivileges},
        JsonMember{"monitorChangeRestore", &T::MonitorChangeRestore},
        JsonMember{"autoSwitchByMonitor", &T::AutoSwitchByMonitor},
        JsonMember{"ignoredExeNames", &T::IgnoredExeNames},
        JsonMember{"ignoredClasses", &T::IgnoredClasses},
        JsonMember{"noRelaunchExeNames", &T::NoRelaunchExeNames},
    };
};

template <>
class JsonDescription<Workspace> {
public:
    using T = Workspace;
    static constexpr std::tuple Members{
        JsonMember{"schemaVersion", &T::SchemaVersion},
        JsonMember{"id", &T::Id},
        JsonMember{"name", &T::Name},
        JsonMember{"createdUtc", &T::CreatedUtc},
        JsonMember{"updatedUtc", &T::UpdatedUtc},
        JsonMember{"hotkeySlot", &T::HotkeySlot},
        JsonMember{"monitors", &T::Monitors},
        JsonMember{"windows", &T::Windows},
    };
};

template <>
class JsonDescription<MonitorInfoModel> {
public:
    using T = MonitorInfoModel;
    static constexpr std::tuple Members{
        JsonMember{"stableId", &T::StableId},
        JsonMember{"deviceName", &T::DeviceName},
        JsonMember{"boundsVirtual", &T::BoundsVirtual},
        JsonMember{"workAreaVirtual", &T::WorkAreaVirtual},
        JsonMember{"dpi", &T::Dpi},
        JsonMember{"isPrimary", &T::IsPrimary},
    };
};

// The four computed members are written from the edges and skipped when read.
template <>
class JsonDescription<RectModel> {
public:
    using T = RectModel;
    static constexpr std::tuple Members{
        JsonMember{"left", &T::Left},
        JsonMember{"top", &T::Top},
        JsonMember{"right", &T::Right},
        JsonMember{"bottom", &T::Bottom},
        JsonMember{"width", &T::Width},
        JsonMember{"height", &T::Height},
        JsonMember{"centerX", &T::CenterX},
        JsonMember{"centerY", &T::CenterY},
    };
};

template <>
class JsonDescription<WindowEntry> {
public:
    using T = WindowEntry;
    static constexpr std::tuple Members{
        JsonMember{"matchKey", &T::MatchKey},
        JsonMember{"launch", &T::Launch},
        JsonMember{"placement", &T::Placement},
        JsonMember{"instanceHint", &T::InstanceHint},
        JsonMember{"title", &T::Title},
        JsonMember{"lastSeenUtc", &T::LastSeenUtc},
        JsonMember{"restorable", &T::Restorable},
    };
};

template <>
class JsonDescription<WindowMatchKey> {
public:
    using T = WindowMatchKey;
    static constexpr std::tuple Members{
        JsonMember{"exePath", &T::ExePath},
        JsonMember{"exeName", &T::ExeName},
        JsonMember{"windowClass", &T::WindowClass},
        JsonMember{"aumid", &T::Aumid},
        JsonMember{"titlePattern", &T::TitlePattern},
        JsonMember{"argsHint", &T::ArgsHint},
    };
};

template <>
class JsonDescription<LaunchInfo> {
public:
    using T = LaunchInfo;
    static constexpr std::tuple Members{
        JsonMember{"type", &T::Type, EnumText::LaunchTypeNames},
        JsonMember{"exePath", &T::ExePath},
        JsonMember{"args", &T::Args},
        JsonMember{"workingDir", &T::WorkingDir},
        JsonMember{"aumid", &T::Aumid},
    };
};

template <>
class JsonDescription<PlacementInfo> {
public:
    using T = PlacementInfo;
    static constexpr std::tuple Members{
        JsonMember{"monitorStableId", &T::MonitorStableId},
        JsonMember{"state", &T::State, EnumText::WindowStateKindNames},
        JsonMember{"normalRectInMonitor", &T::NormalRectInMonitor},
        JsonMember{"dpiAtCapture", &T::DpiAtCapture},
    };
};

// clang-format on

// The reader applies a value to the first member its name matches, so of a name listed
// twice the later member would never be read, and the writer would write the name twice.
template <class... Members>
constexpr bool HasDistinctNames(const std::tuple<Members...>& members) {
    return std::apply(
        [](const auto&... member) {
            const std::array<std::string_view, sizeof...(Members)> names{member.Quoted()...};
            for (std::size_t i = 0; i < names.size(); ++i) {
                for (std::size_t j = i + 1; j < names.size(); ++j) {
                    if (names[i] == names[j]) return false;
                }
            }
            return true;
        },
        members);
}

// The members of a type's description, as the reader and the writer walk them: every
// description they use is checked here, a new one included.
template <class T>
constexpr const auto& MembersOf() {
    static_assert(HasDistinctNames(JsonDescription<T>::Members), "a JSON description lists one name twice");
    return JsonDescription<T>::Members;
}

}  // namespace quorvane
