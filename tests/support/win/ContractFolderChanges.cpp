// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/platform/FileSystem.h"
#include "support/ContractFolderChanges.h"

#include <windows.h>

#include <filesystem>

// windows.h maps DeleteFile to DeleteFileW; the member keeps its own name.
#undef DeleteFile

namespace quorvane {
namespace {

bool RunsOnWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace

void ContractFolderChanges::Write(const std::string& folder, const std::string& name) {
    FileSystem::WriteAllBytes(FileSystem::Join(folder, name), "{}");
}

void ContractFolderChanges::Rename(const std::string& folder, const std::string& from, const std::string& to) {
    FileSystem::MoveNoOverwrite(FileSystem::Join(folder, from), FileSystem::Join(folder, to));
}

void ContractFolderChanges::Remove(const std::string& folder, const std::string& name) {
    FileSystem::DeleteFile(FileSystem::Join(folder, name));
}

bool ContractFolderChanges::LoseABatch(const std::string& folder, HeldHandler& held) {
    Write(folder, HeldHandler::Name);
    const bool wasHeld = held.WaitUntilHeld(std::chrono::seconds(5));
    // About 400 KB of change records, against the watch's 64 KB.
    for (int i = 0; wasHeld && i < 2000; ++i)
        Write(folder, "a-burst-that-overflows-the-buffer-" + std::to_string(i) + ".json");
    held.LetGo();
    return wasHeld;
}

// Wine keeps a folder removed through Win32 while a handle to it is open, and its watch
// goes on reporting; a folder removed on the Unix side ends no watch either.
bool ContractFolderChanges::RemoveWatchedFolder(const std::string& folder) {
    if (RunsOnWine()) return false;
    std::filesystem::remove_all(std::filesystem::path(std::u8string(folder.begin(), folder.end())));
    return true;
}

}  // namespace quorvane
