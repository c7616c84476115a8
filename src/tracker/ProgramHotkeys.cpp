#include <memory>

#include "core/logging/Log.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "core/text/Text.h"
#include "tracker/Program.h"
#include "tracker/RecoveringFolderWatcher.h"
#include "tracker/TrayManager.h"
#include "tracker/WindowsValues.h"

namespace quorvane {
namespace {

constexpr std::uint32_t ModControlAlt = Mod::Alt | Mod::Control;
constexpr std::uint32_t DigitKeyBase = 0x30;  // "0" on the main keyboard row

bool ClaimsHotkey(std::int32_t slot) { return slot >= 1 && slot <= 9; }

}  // namespace

Program::HotkeyMap Program::BuildHotkeyMap() {
    HotkeyMap map;
    for (const Workspace& workspace : Persistence().LoadAllWorkspaces()) {
        const std::int32_t slot = workspace.HotkeySlot;
        // Slot 3 gives key code 0x33, the digit 3. Slots outside 1 to 9 get no hotkey, and
        // workspaces with the same slot share one entry.
        if (ClaimsHotkey(slot)) map[slot] = {ModControlAlt, DigitKeyBase + static_cast<std::uint32_t>(slot)};
    }
    return map;
}

void Program::OnHotkey(std::int32_t id) {
    auto workspaces = Persistence().LoadAllWorkspaces();
    for (Workspace& workspace : workspaces) {
        if (workspace.HotkeySlot != id) continue;
        Log::Write("INFO", "Hotkey Ctrl+Alt+" + std::to_string(id) + " → ripristino '" +
                               Text::EscapeControls(workspace.Name.value_or("")) + "'.");
        auto settings = std::make_shared<AppSettings>(Persistence().LoadSettings());
        auto chosen = std::make_shared<Workspace>(std::move(workspace));
        StartBackgroundThread("", [chosen, settings] { Restore().Restore(*chosen, settings.get(), false); });
        return;
    }
}

void Program::SetupWorkspaceWatcher() {
    try {
        const std::string folder = FileSystem::Join(AppPaths::Root(), "workspaces");
        // Every change of a workspace file, a lost batch of them and the folder's going and
        // coming back ask the tray, on its own thread, for a new registration pass; before
        // the tray exists there is nobody to ask.
        auto watcher = std::make_unique<RecoveringFolderWatcher>(folder, [] {
            if (TrayManager* tray = Tray()) tray->RequestHotkeyRefresh();
        });
        workspaceWatcher_.store(watcher.release(), std::memory_order_release);
    } catch (...) {
        Log::Error("Impossibile osservare i workspace per le hotkey", std::current_exception());
    }
}

}  // namespace quorvane
