#include "tracker/RestoreOnLogin.h"

#include "core/interop/NativeMethods.h"
#include "core/logging/Log.h"
#include "core/platform/Clock.h"
#include "core/text/Text.h"

namespace quorvane {

void RestoreOnLogin::RunIfConfigured(const AppSettings& settings) const {
    if (!settings.AutoRestoreOnLogin) return;
    const OptString& id = settings.ActiveWorkspaceId;
    if (!id || id->empty()) return;
    // Read before the wait: the restore uses this content even if the file changes meanwhile.
    const auto workspace = persistence_.LoadWorkspace(id);
    if (!workspace) {
        Log::Write("WARN", "Workspace attivo " + Text::EscapeControls(*id) + " non trovato per auto-restore.");
        return;
    }
    WaitForShell();
    Clock::SleepMilliseconds(PauseMilliseconds);
    Log::Write("INFO",
               "Auto-restore al login del workspace '" + Text::EscapeControls(workspace->Name.value_or("")) + "'.");
    restore_.Restore(*workspace, &settings, false);
}

// Measured on the monotonic clock, so that a change of the wall clock during the wait
// neither cuts it short nor stretches it.
void RestoreOnLogin::WaitForShell() {
    const std::int64_t deadline = Clock::MonotonicMilliseconds() + ShellWaitMilliseconds;
    while (Clock::MonotonicMilliseconds() < deadline) {
        if (NativeMethods::GetShellWindow() != 0) return;
        Clock::SleepMilliseconds(ShellPollMilliseconds);
    }
}

}  // namespace quorvane
