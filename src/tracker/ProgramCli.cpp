#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/localization/Strings.h"
#include "core/logging/Log.h"
#include "core/models/DateTimeText.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/text/Text.h"
#include "tracker/ConsoleHelper.h"
#include "tracker/Program.h"

namespace quorvane {
namespace {

constexpr int ExitOk = 0;
constexpr int ExitWorkspaceNotFound = 1;
constexpr int ExitUsage = 2;
// A failure that a service let through: a save that cannot write, an unlistable folder,
// a restore that fails outside one entry, a document without its window list.
constexpr int ExitFailed = 3;

// The pattern is translated before its placeholders are filled, so the lookup sees fixed text and
// not names or counts. The values are views: temporary strings in the argument list are fine,
// because they live until the whole call has ended.
void Print(const std::string& pattern, std::initializer_list<std::string_view> values = {}) {
    ConsoleHelper::WriteLine(Strings::Format(Strings::T(pattern), values));
}

std::string WindowCount(const Workspace& workspace) {
    return std::to_string(Required(workspace.Windows, "Windows").size());
}

std::string DefaultCaptureName() { return "CLI " + DateTimeText::ToTheMinute(Clock::LocalNow()); }

int List() {
    for (const Workspace& workspace : Program::Persistence().LoadAllWorkspaces()) {
        Print("{0}  {1}  ({2} finestre)", {Text::EscapeControls(workspace.Id.value_or("")),
                                           Text::EscapeControls(workspace.Name.value_or("")), WindowCount(workspace)});
    }
    return ExitOk;
}

int Capture(const std::vector<std::string>& args) {
    const std::string name = args.size() > 1 ? args[1] : DefaultCaptureName();
    const AppSettings settings = Program::Persistence().LoadSettings();
    Workspace workspace = Program::Capture().CaptureNew(name, settings);
    Program::Persistence().SaveWorkspace(workspace);
    Print("Catturato '{0}' -> {1} ({2} finestre)",
          {Text::EscapeControls(name), workspace.Id.value_or(""), WindowCount(workspace)});
    return ExitOk;
}

int Restore(const std::vector<std::string>& args, bool dryRun) {
    if (args.size() < 2) {
        Print("Uso: --restore <id|active> [--dry-run]");
        return ExitUsage;
    }
    std::string id = args[1];
    if (Text::ToLowerAscii(id) == "active") {
        id = Program::Persistence().LoadSettings().ActiveWorkspaceId.value_or("");
    }
    const std::optional<Workspace> workspace = Program::Persistence().LoadWorkspace(id);
    if (!workspace) {
        Print("Workspace '{0}' non trovato.", {Text::EscapeControls(id)});
        return ExitWorkspaceNotFound;
    }
    const AppSettings settings = Program::Persistence().LoadSettings();
    const RestoreReport report = Program::Restore().Restore(*workspace, &settings, dryRun);
    Print("Restore '{0}' (dryRun={1}): {2}",
          {Text::EscapeControls(workspace->Name.value_or("")), Strings::BoolText(dryRun), report.ToString()});
    return ExitOk;
}

int EnableAutoStart() {
    const std::string exePath = FileSystem::ExecutablePath().value_or("");
    AppSettings settings = Program::Persistence().LoadSettings();
    const bool taskCreated = Program::AutoStart().EnableLogonTask(exePath);
    // The setting is saved and ExitOk returned whether or not the task was created; the printed
    // task value is where the user sees that result.
    settings.AutoRestoreOnLogin = true;
    Program::Persistence().SaveSettings(settings);
    Print("Avvio automatico abilitato (task={0}).", {Strings::BoolText(taskCreated)});
    return ExitOk;
}

int DisableAutoStart() {
    Program::AutoStart().RemoveBoth();
    Print("Avvio automatico disabilitato.");
    return ExitOk;
}

int Usage() {
    Print(
        "Comandi: --list | --capture [nome] | --restore <id|active> [--dry-run] | --enable-autostart | "
        "--disable-autostart");
    return ExitOk;
}

// Compares exactly, which relies on RunCli having lowered the case of the command. A command that
// matches nothing, the empty one included, ends in Usage.
int Dispatch(const std::string& command, const std::vector<std::string>& args, bool dryRun) {
    if (command == "--list") return List();
    if (command == "--capture") return Capture(args);
    if (command == "--restore") return Restore(args, dryRun);
    if (command == "--enable-autostart") return EnableAutoStart();
    if (command == "--disable-autostart") return DisableAutoStart();
    return Usage();
}

std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        return Text::EscapeControls(exception.what());
    } catch (...) {
        return {};
    }
}

}  // namespace

int Program::RunCli(const std::vector<std::string>& args) {
    ConsoleHelper::Open();
    const bool dryRun = std::any_of(args.begin(), args.end(),
                                    [](const std::string& arg) { return Text::EqualsIgnoreCase(arg, "--dry-run"); });
    const std::string command = args.empty() ? std::string() : Text::ToLowerAscii(args.front());
    try {
        return Dispatch(command, args, dryRun);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const std::string shownCommand = Text::EscapeControls(command);
        Log::Error("Comando fallito: " + shownCommand, failure);
        ConsoleHelper::WriteErrorLine(
            Strings::Format(Strings::T("Comando {0} fallito: {1}"), {shownCommand, FailureText(failure)}));
        return ExitFailed;
    }
}

}  // namespace quorvane
