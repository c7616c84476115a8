#include "core/services/AppPaths.h"

#include "core/platform/FileSystem.h"
#include "core/platform/SystemInfo.h"

namespace quorvane {

namespace {

constexpr std::size_t MaxWorkspaceIdLength = 64;

bool IsWorkspaceIdCharacter(unsigned char c) {
    const bool letter = static_cast<unsigned>((c | 0x20) - 'a') <= 25;
    const bool digit = static_cast<unsigned>(c - '0') <= 9;
    return letter || digit || c == '-' || c == '_';
}

}  // namespace

const std::string& AppPaths::Root() {
    static const std::string root = FileSystem::Join(SystemInfo::LocalAppDataFolder().value_or(""), "Quorvane");
    return root;
}

std::string AppPaths::WorkspacesFolder() { return FileSystem::Join(Root(), "workspaces"); }

std::string AppPaths::WorkspaceFile(const std::string& id) {
    return FileSystem::Join(WorkspacesFolder(), id + ".json");
}

// Ids are UTF-8 here: every accepted character is one ASCII byte, so any other byte (a part
// of a non-ASCII character) is refused, and the byte count is the character count.
bool AppPaths::IsValidWorkspaceId(const OptString& id) {
    if (!id || id->empty() || id->size() > MaxWorkspaceIdLength) return false;
    for (const char c : *id) {
        if (!IsWorkspaceIdCharacter(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

void AppPaths::EnsureCreated() {
    FileSystem::CreateDirectories(Root());
    FileSystem::CreateDirectories(WorkspacesFolder());
    FileSystem::CreateDirectories(FileSystem::Join(Root(), "logs"));
}

}  // namespace quorvane
