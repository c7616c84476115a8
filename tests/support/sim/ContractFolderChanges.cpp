#include "support/ContractFolderChanges.h"

#include "core/platform/FileSystem.h"
#include "platform/sim/core/SimFileSystem.h"
#include "platform/sim/tracker/SimFolderWatch.h"

namespace quorvane {

void ContractFolderChanges::Write(const std::string& folder, const std::string& name) {
    const std::string path = FileSystem::Join(folder, name);
    const bool existed = FileSystem::FileExists(path);
    FileSystem::WriteAllBytes(path, "{}");
    SimFolderWatch::Raise(folder, existed ? FolderChange::Changed : FolderChange::Created, name);
}

void ContractFolderChanges::Rename(const std::string& folder, const std::string& from, const std::string& to) {
    FileSystem::MoveNoOverwrite(FileSystem::Join(folder, from), FileSystem::Join(folder, to));
    SimFolderWatch::Raise(folder, FolderChange::Renamed, to, from);
}

void ContractFolderChanges::Remove(const std::string& folder, const std::string& name) {
    FileSystem::DeleteFile(FileSystem::Join(folder, name));
    SimFolderWatch::Raise(folder, FolderChange::Deleted, name);
}

bool ContractFolderChanges::LoseABatch(const std::string& folder, HeldHandler&) {
    SimFolderWatch::Overflow(folder);
    return true;
}

bool ContractFolderChanges::RemoveWatchedFolder(const std::string& folder) {
    SimFileSystem::RemoveFolder(folder);
    return true;
}

}  // namespace quorvane
