/*
 * Spells the JSON member names as compile-time character arrays. The text of a constant is part of
 * the document format, so changing it changes what is written and recognized, while renaming the
 * constant itself leaves documents as they are.
 */
#pragma once

namespace quorvane {

// The JSON names of the model's members, shared by the writer and the reader. Members of
// several types with one name ("exePath", "aumid") share one constant.
class JsonMemberNames {
public:
    // These twelve names follow the fields of AppSettings in number and order, which makes a
    // missing one easy to spot. As arrays they keep their length in the type, with the closing
    // null counted: sizeof Id is 3 for "id".
    static constexpr char AutoRestoreOnLogin[] = "autoRestoreOnLogin";
    static constexpr char ActiveWorkspaceId[] = "activeWorkspaceId";
    // Inside this class the name means the text, not the enumeration of the same name in the
    // namespace.
    static constexpr char CaptureMode[] = "captureMode";
    static constexpr char Theme[] = "theme";
    static constexpr char Language[] = "language";
    static constexpr char CaptureIntervalSeconds[] = "captureIntervalSeconds";
    static constexpr char RunWithHighestPrivileges[] = "runWithHighestPrivileges";
    static constexpr char MonitorChangeRestore[] = "monitorChangeRestore";
    static constexpr char AutoSwitchByMonitor[] = "autoSwitchByMonitor";
    static constexpr char IgnoredExeNames[] = "ignoredExeNames";
    static constexpr char IgnoredClasses[] = "ignoredClasses";
    static constexpr char NoRelaunchExeNames[] = "noRelaunchExeNames";
    // From here on the names belong to no field of AppSettings.
    static constexpr char SchemaVersion[] = "schemaVersion";
    static constexpr char Id[] = "id";
    static constexpr char Name[] = "name";
    static constexpr char CreatedUtc[] = "createdUtc";
    static constexpr char UpdatedUtc[] = "updatedUtc";
    static constexpr char HotkeySlot[] = "hotkeySlot";
    static constexpr char Monitors[] = "monitors";
    static constexpr char Windows[] = "windows";
    static constexpr char StableId[] = "stableId";
    static constexpr char DeviceName[] = "deviceName";
    static constexpr char BoundsVirtual[] = "boundsVirtual";
    static constexpr char WorkAreaVirtual[] = "workAreaVirtual";
    static constexpr char Dpi[] = "dpi";
    static constexpr char IsPrimary[] = "isPrimary";
    static constexpr char Left[] = "left";
    static constexpr char Top[] = "top";
    static constexpr char Right[] = "right";
    static constexpr char Bottom[] = "bottom";
    static constexpr char Width[] = "width";
    static constexpr char Height[] = "height";
    static constexpr char CenterX[] = "centerX";
    static constexpr char CenterY[] = "centerY";
    static constexpr char MatchKey[] = "matchKey";
    static constexpr char Launch[] = "launch";
    static constexpr char Placement[] = "placement";
    static constexpr char InstanceHint[] = "instanceHint";
    static constexpr char Title[] = "title";
    static constexpr char LastSeenUtc[] = "lastSeenUtc";
    static constexpr char Restorable[] = "restorable";
    // Because one constant serves several types, a new spelling meant for one of them would reach
    // the others too; such a change needs a constant of its own.
    static constexpr char ExePath[] = "exePath";
    static constexpr char ExeName[] = "exeName";
    static constexpr char WindowClass[] = "windowClass";
    static constexpr char Aumid[] = "aumid";
    static constexpr char TitlePattern[] = "titlePattern";
    static constexpr char ArgsHint[] = "argsHint";
    static constexpr char Type[] = "type";
    static constexpr char Args[] = "args";
    static constexpr char WorkingDir[] = "workingDir";
    static constexpr char MonitorStableId[] = "monitorStableId";
    static constexpr char State[] = "state";
    static constexpr char NormalRectInMonitor[] = "normalRectInMonitor";
    static constexpr char DpiAtCapture[] = "dpiAtCapture";
};

}  // namespace quorvane
