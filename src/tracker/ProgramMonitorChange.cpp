#include <optional>

#include "core/logging/Log.h"
#include "core/text/Text.h"
#include "tracker/Program.h"

namespace quorvane {
namespace {

// The newest workspace captured on the live monitor set; the first of equally new ones.
std::optional<Workspace> NewestForMonitorSet(std::vector<Workspace>& workspaces, const std::string& liveSignature) {
    std::optional<Workspace> chosen;
    for (Workspace& workspace : workspaces) {
        if (MonitorService::Signature(workspace.Monitors) != liveSignature) continue;
        // The date is compared before the move empties the element, so the caller must not use the
        // list afterwards.
        if (!chosen || workspace.UpdatedUtc > chosen->UpdatedUtc) chosen = std::move(workspace);
    }
    return chosen;
}

}  // namespace

void Program::OnMonitorChanged() {
    AppSettings settings = Persistence().LoadSettings();
    if (settings.AutoSwitchByMonitor) {
        const std::string live = MonitorService::Signature(Monitors().GetMonitors());
        auto workspaces = Persistence().LoadAllWorkspaces();
        if (auto chosen = NewestForMonitorSet(workspaces, live)) {
            Log::Write("INFO",
                       "Auto-switch monitor → workspace '" + Text::EscapeControls(chosen->Name.value_or("")) + "'.");
            settings.ActiveWorkspaceId = chosen->Id;
            Persistence().SaveSettings(settings);
            Restore().Restore(*chosen, &settings, false);
            return;
        }
        Log::Write("INFO", "Auto-switch: nessun workspace per questa configurazione monitor.");
    }
    if (!settings.MonitorChangeRestore) return;
    if (!settings.ActiveWorkspaceId || settings.ActiveWorkspaceId->empty()) return;
    auto active = Persistence().LoadWorkspace(settings.ActiveWorkspaceId);
    if (!active) return;
    Log::Write("INFO", "Re-apply layout dopo cambio monitor.");
    Restore().Restore(*active, &settings, false);
}

}  // namespace quorvane
