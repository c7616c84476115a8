// The tray's background handlers live in ProgramHotkeys.cpp, ProgramMonitorChange.cpp,
// ProgramContinuousCapture.cpp and ProgramEditor.cpp.
