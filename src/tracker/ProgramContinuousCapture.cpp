#include "core/logging/Log.h"
#include "core/services/WorkspaceSignature.h"
#include "core/text/Text.h"
#include "tracker/Program.h"

namespace quorvane {

void Program::ContinuousCaptureTick() {
    try {
        const AppSettings settings = Persistence().LoadSettings();
        if (settings.CaptureMode != CaptureMode::Continuous) return;
        if (!settings.ActiveWorkspaceId || settings.ActiveWorkspaceId->empty()) return;
        auto workspace = Persistence().LoadWorkspace(settings.ActiveWorkspaceId);
        if (!workspace) return;
        const std::string before = WorkspaceSignature::Compute(*workspace);
        Capture().Recapture(*workspace, settings);
        if (WorkspaceSignature::Compute(*workspace) == before) return;
        if (!Persistence().SaveWorkspace(*workspace)) return;
        Log::Write("INFO", "Cattura continua: '" + Text::EscapeControls(workspace->Name.value_or("")) +
                               "' aggiornato (" + std::to_string(workspace->Windows->size()) + " finestre).");
    } catch (...) {
        Log::Error("Cattura continua fallita", std::current_exception());
    }
}

}  // namespace quorvane
