#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvane {

// The file operations of FileSystem that a test can make fail.
enum class SimFileOperation : std::int32_t {
    FileExists,
    DirectoryExists,
    CreateDirectories,
    ReadAllBytes,
    WriteAllBytes,
    AppendAllBytes,
    Replace,
    MoveNoOverwrite,
    DeleteFile,
    FileSize,
    LastWriteTime,
    ListDirectory,
};

// Failure injection for the substitute's file system, which otherwise is the real POSIX
// file system (tests run as root, so permissions cannot make anything fail).
class SimFileSystem {
public:
    // While it lives, the operation fails for every path that contains pathPart (for
    // Replace and MoveNoOverwrite, either of the two paths): the operations that throw
    // throw IOException, the existence queries answer false. Scopes may overlap and may
    // be made on any thread.
    class Failure {
    public:
        Failure(SimFileOperation operation, std::string pathPart);
        ~Failure();
        Failure(const Failure&) = delete;
        Failure& operator=(const Failure&) = delete;

    private:
        std::uint64_t id_;
    };

    // While it lives, listings report every entry whose path contains pathPart as a
    // reparse point of the tag, as Windows reports a junction or a folder of a cloud-synced
    // or projected file system. Scopes may overlap; the one made last wins.
    class ReparsePoint {
    public:
        ReparsePoint(std::string pathPart, std::uint32_t tag);
        ~ReparsePoint();
        ReparsePoint(const ReparsePoint&) = delete;
        ReparsePoint& operator=(const ReparsePoint&) = delete;

    private:
        std::uint64_t id_;
    };
    // For the substitute's FileSystem: the tag a live ReparsePoint scope gives the path.
    static std::optional<std::uint32_t> InjectedReparseTag(const std::string& path);

    // While it lives, FileSystem::ExecutablePath reports this path (none: the system cannot
    // tell it), so tests can place the running program anywhere.
    class ExecutablePath {
    public:
        explicit ExecutablePath(std::optional<std::string> path);
        ~ExecutablePath();
        ExecutablePath(const ExecutablePath&) = delete;
        ExecutablePath& operator=(const ExecutablePath&) = delete;

    private:
        std::optional<std::optional<std::string>> previous_;
    };
    // The path a live ExecutablePath scope sets, when one is live.
    static std::optional<std::optional<std::string>> ExecutablePathOverride();

    // Removes the folder with everything in it, as a user or a clean-up tool would, then
    // tells the removal listeners its path.
    static void RemoveFolder(const std::string& path);
    // For the substitute's folder watchers, which end their watches of a removed folder as
    // Windows does. Listeners are never removed.
    static void AddFolderRemovalListener(std::function<void(const std::string& path)> listener);

    // For the substitute's FileSystem: true when a live scope covers the operation on path.
    static bool ShouldFail(SimFileOperation operation, const std::string& path);
    // Throws the injected IOException when a live scope covers the operation on path.
    static void ThrowIfInjected(SimFileOperation operation, const std::string& path);
};

}  // namespace quorvane
