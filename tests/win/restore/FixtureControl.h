#pragma once

#include <cstdint>
#include <string>

// The few Windows calls the restore tests make themselves, kept apart from the core's
// headers, whose names for Windows' types would meet windows.h.
namespace quorvane::wintest {

struct NativePlacement {
    std::uint32_t ShowCmd = 0;
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

constexpr std::uint32_t ShowNormal = 1;     // SW_SHOWNORMAL
constexpr std::uint32_t ShowMinimized = 2;  // SW_SHOWMINIMIZED
constexpr std::uint32_t ShowMaximized = 3;  // SW_SHOWMAXIMIZED

// Starts the program with the argument string; its process id, or 0 and the error code
// when it did not start.
std::uint32_t StartProgram(const std::string& path, const std::string& arguments, std::uint32_t& error);
NativePlacement PlacementOf(std::uintptr_t window);
void PostClose(std::uintptr_t window);
// ShowWindow(SW_RESTORE), as the user would, then (after a moment for the window to
// follow) its window rectangle.
NativePlacement RestoreAndReadRect(std::uintptr_t window);
std::uint32_t CurrentProcessId();
// GetCurrentDirectoryW, without a trailing backslash unless it is a drive root.
std::string CurrentFolder();

}  // namespace quorvane::wintest
