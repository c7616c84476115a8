// Parts of the tray mode that are still being written; each moves to its own file.
#include "tracker/Program.h"

namespace quorvane {

Program::HotkeyMap Program::BuildHotkeyMap() { return {}; }
void Program::OnHotkey(std::int32_t) {}
void Program::SetupWorkspaceWatcher() {}
void Program::OnMonitorChanged() {}
void Program::ContinuousCaptureTick() {}
void Program::OpenEditor() {}
std::optional<std::string> Program::FindEditorExe() { return std::nullopt; }
std::optional<std::string> Program::FindSolutionRoot(const std::string&) { return std::nullopt; }
bool Program::AllowSetForegroundWindow(std::uint32_t) { return false; }

}  // namespace quorvane
