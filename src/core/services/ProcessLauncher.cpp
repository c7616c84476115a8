#include "core/services/ProcessLauncher.h"

#include <exception>

#include "core/Exceptions.h"
#include "core/logging/Log.h"
#include "core/platform/FileSystem.h"
#include "core/platform/ShellExecution.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

constexpr std::size_t MaxAumidUnits = 256;

bool HasText(const OptString& text) { return text && !text->empty(); }

const char* TypeName(LaunchType type) { return type == LaunchType::Aumid ? "Aumid" : "Exe"; }

bool IsAumidCharacter(char c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '!' || c == '+' || c == '-' || c == '.' || c == '=' || c == '_';
}

std::optional<std::uint32_t> StartThroughShell(const std::string& file, const std::string& arguments,
                                               const std::string& workingFolder) {
    const ShellStartResult result = ShellExecution::Start(file, arguments, workingFolder);
    if (!result.Started) throw Win32Exception(result.ErrorCode, result.ErrorMessage);
    return result.ProcessId;
}

}  // namespace

std::optional<std::int32_t> ProcessLauncher::Launch(const LaunchInfo& launch) const {
    const bool byPath = launch.Type == LaunchType::Exe && HasText(launch.ExePath);
    const bool byAumid = launch.Type == LaunchType::Aumid && HasText(launch.Aumid);
    if (!byPath && !byAumid) return std::nullopt;
    try {
        return byPath ? LaunchExe(launch) : LaunchAumid(*launch.Aumid);
    } catch (...) {
        const std::string target = launch.ExePath ? *launch.ExePath : launch.Aumid.value_or("");
        Log::Error(std::string("Lancio fallito (") + TypeName(launch.Type) + ": " + Text::EscapeControls(target) + ")",
                   std::current_exception());
        return std::nullopt;
    }
}

std::optional<std::int32_t> ProcessLauncher::LaunchExe(const LaunchInfo& launch) {
    const std::string path = launch.ExePath.value_or("");
    if (!Text::EndsWithIgnoreCase(path, ".exe") || !FileSystem::FileExists(path)) {
        Log::Write("WARN", "Lancio rifiutato, non è un eseguibile esistente: " + Text::EscapeControls(path));
        return std::nullopt;
    }
    // Arguments stored in a workspace file could make a trusted program do anything.
    if (HasText(launch.Args))
        Log::Write("WARN", "Argomenti presenti nella sessione e ignorati per sicurezza: " + Text::EscapeControls(path));
    const std::string folder =
        HasText(launch.WorkingDir) ? *launch.WorkingDir : std::string(PathText::FolderPart(path));
    const auto processId = StartThroughShell(path, "", folder);
    if (!processId) return std::nullopt;
    return static_cast<std::int32_t>(*processId);
}

std::optional<std::int32_t> ProcessLauncher::LaunchAumid(const std::string& aumid) {
    // The id goes into explorer's argument string: the accepted characters hold no quote,
    // blank or separator that could add an argument or name another target.
    if (!IsPlausibleAumid(aumid)) {
        Log::Write("WARN", "AUMID rifiutato perché malformato: " + Text::EscapeControls(aumid));
        return std::nullopt;
    }
    StartThroughShell("explorer.exe", "shell:AppsFolder\\" + aumid, "");
    // The process started is explorer's, not the application's.
    return std::nullopt;
}

bool ProcessLauncher::IsPlausibleAumid(std::string_view text) {
    if (Text::Utf16Length(text) > MaxAumidUnits) return false;
    // Every byte of a non-ASCII character is outside the accepted set, so bytes suffice.
    for (const char c : text) {
        if (!IsAumidCharacter(c)) return false;
    }
    return true;
}

}  // namespace quorvane
