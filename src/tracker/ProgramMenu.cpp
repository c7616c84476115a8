#include <algorithm>
#include <memory>
#include <string_view>

#include "core/Exceptions.h"
#include "core/localization/Strings.h"
#include "core/logging/Log.h"
#include "core/models/DateTimeText.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/text/Text.h"
#include "tracker/NativeTray.h"
#include "tracker/Program.h"
#include "tracker/TrayManager.h"

namespace quorvane {
namespace {

constexpr std::string_view ActiveMark = "● ";
constexpr std::string_view OtherMark = "    ";
constexpr std::string_view CheckMark = "✓ ";

// Both ids must be present: a workspace without an id is not active merely because the settings
// have none either.
bool IsActive(const Workspace& workspace, const AppSettings& settings) {
    return settings.ActiveWorkspaceId && workspace.Id && *workspace.Id == *settings.ActiveWorkspaceId;
}

// Sorts references, not the workspaces themselves, which are large to move.
std::vector<const Workspace*> SortedByName(const std::vector<Workspace>& workspaces) {
    // The pointers refer into the caller's vector, which must stay alive and unchanged while the
    // result is used.
    std::vector<const Workspace*> sorted;
    sorted.reserve(workspaces.size());
    for (const Workspace& workspace : workspaces) sorted.push_back(&workspace);
    // Names that differ only in case compare as equal and keep the order in which they were
    // loaded.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Workspace* a, const Workspace* b) {
        return Text::CompareIgnoreCase(a->Name.value_or(""), b->Name.value_or("")) < 0;
    });
    return sorted;
}

void AppendRestoreItems(std::vector<TrayMenuItem>& menu, const std::vector<Workspace>& workspaces,
                        const AppSettings& settings) {
    if (workspaces.empty()) {
        menu.push_back(TrayMenuItem::Item(
            Strings::T("(nessun workspace)"), [] {}, false));
        return;
    }
    for (const Workspace* sorted : SortedByName(workspaces)) {
        const Workspace& workspace = *sorted;
        const std::string_view mark = IsActive(workspace, settings) ? ActiveMark : OtherMark;
        const std::string text =
            std::string(mark) + Strings::Format(Strings::T("Ripristina: {0}"), {workspace.Name.value_or("")});
        menu.push_back(TrayMenuItem::Item(text, [id = workspace.Id.value_or("")] { Program::RestoreById(id); }));
    }
}

}  // namespace

std::vector<TrayMenuItem> Program::BuildMenu() {
    const AppSettings settings = Persistence().LoadSettings();
    const std::vector<Workspace> workspaces = Persistence().LoadAllWorkspaces();

    std::vector<TrayMenuItem> menu;
    menu.push_back(TrayMenuItem::Item(Strings::T("Cattura sessione attuale"), &Program::CaptureNow));
    menu.push_back(TrayMenuItem::Separator());
    AppendRestoreItems(menu, workspaces, settings);
    menu.push_back(TrayMenuItem::Separator());
    menu.push_back(TrayMenuItem::Item(Strings::T("Apri Editor"), &Program::OpenEditor));
    const std::string_view autoStartMark = settings.AutoRestoreOnLogin ? CheckMark : "";
    menu.push_back(TrayMenuItem::Item(std::string(autoStartMark) + Strings::T("Avvio automatico al login"),
                                      &Program::ToggleAutoStart));
    menu.push_back(TrayMenuItem::Separator());
    menu.push_back(TrayMenuItem::Item(Strings::T("Esci"), &Program::Exit));
    return menu;
}

void Program::CaptureNow() {
    AppSettings settings = Persistence().LoadSettings();
    const std::string stamp = DateTimeText::ToTheMinute(Clock::LocalNow());
    const std::string name = Strings::Format(Strings::T("Sessione {0}"), {stamp});
    Workspace workspace = Capture().CaptureNew(name, settings);
    Persistence().SaveWorkspace(workspace);
    settings.ActiveWorkspaceId = workspace.Id;
    Persistence().SaveSettings(settings);
    const std::size_t count = Required(workspace.Windows, "Windows").size();
    Log::Write("INFO", "Catturato '" + name + "' con " + std::to_string(count) + " finestre (attivo).");
}

void Program::RestoreById(const std::string& id) {
    auto workspace = Persistence().LoadWorkspace(id);
    if (!workspace) {
        Log::Write("WARN", "Workspace " + Text::EscapeControls(id) + " non trovato.");
        return;
    }
    auto settings = std::make_shared<const AppSettings>(Persistence().LoadSettings());
    auto chosen = std::make_shared<const Workspace>(std::move(*workspace));
    StartBackgroundThread("", [chosen, settings] { Restore().Restore(*chosen, settings.get(), false); });
}

void Program::ToggleAutoStart() {
    AppSettings settings = Persistence().LoadSettings();
    const std::string exePath = FileSystem::ExecutablePath().value_or("");
    settings.AutoRestoreOnLogin = !settings.AutoRestoreOnLogin;
    if (settings.AutoRestoreOnLogin) {
        // The Run key is only the fallback for when the logon task cannot be created, so a
        // successful task does not add a second start at login.
        if (!AutoStart().EnableLogonTask(exePath)) AutoStart().EnableRunKey(exePath);
    } else {
        // Removes both forms, since an earlier switch-on may have used either.
        AutoStartService::RemoveBoth();
    }
    // Saved whatever the tools returned: the flag is what the user asked for.
    Persistence().SaveSettings(settings);
    Log::Write("INFO", "Avvio automatico: " + std::string(Strings::BoolText(settings.AutoRestoreOnLogin)));
}

void Program::Exit() {
    // Windows lets only the thread that created a window destroy it, so this has to run on the
    // tray's thread. Before the tray is published the call does nothing.
    if (TrayManager* tray = Tray()) NativeTray::DestroyWindow(tray->Hwnd());
}

}  // namespace quorvane
