#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct DirectoryEntry {
    // The reparse tags of folder links (IO_REPARSE_TAG_MOUNT_POINT for junctions,
    // IO_REPARSE_TAG_SYMLINK for symbolic links).
    static constexpr std::uint32_t MountPointTag = 0xA0000003u;
    static constexpr std::uint32_t SymbolicLinkTag = 0xA000000Cu;

    std::string Name;
    bool IsDirectory = false;
    // A reparse point's tag (WIN32_FIND_DATAW's dwReserved0); 0 for an entry that is none.
    std::uint32_t ReparseTag = 0;

    // A junction or symbolic link; walks do not follow these. Other reparse points, such as
    // the folders of a cloud-synced or projected file system, hold their own content.
    bool IsLink() const { return ReparseTag == MountPointTag || ReparseTag == SymbolicLinkTag; }
};

// The program's whole contact with files and folders. Paths are UTF-8; the Win32
// implementation converts at its edge. Operations that can fail throw IOException with
// the system's message; the queries named "Exists" never throw.
class FileSystem {
public:
    // "\" on Windows, "/" in the substitute.
    static char Separator();
    // Joins with one separator; none is doubled when the left part ends with one.
    static std::string Join(std::string_view left, std::string_view right);

    static bool FileExists(const std::string& path);       // a file, not a folder
    static bool DirectoryExists(const std::string& path);  // a folder, not a file
    // Creates the folder and every missing parent; an existing folder is no error.
    static void CreateDirectories(const std::string& path);
    static std::string ReadAllBytes(const std::string& path);
    // Creates or truncates the file.
    static void WriteAllBytes(const std::string& path, std::string_view bytes);
    // Opens, appends and closes; creates the file when missing.
    static void AppendAllBytes(const std::string& path, std::string_view bytes);
    // Replaces target by replacement in one step (ReplaceFileW, no backup, no flags).
    static void Replace(const std::string& target, const std::string& replacement);
    // Renames, failing when a file of the new name exists.
    static void MoveNoOverwrite(const std::string& from, const std::string& to);
    static void DeleteFile(const std::string& path);
    static std::uint64_t FileSize(const std::string& path);
    // Last-write time in 100 ns ticks since 0001-01-01, UTC.
    static std::int64_t LastWriteTimeUtcTicks(const std::string& path);
    // Entries directly in the folder, in the file system's order, without "." and "..".
    static std::vector<DirectoryEntry> ListDirectory(const std::string& folder);
    // Full-path resolution (GetFullPathNameW on Windows); none when it fails.
    static std::optional<std::string> GetFullPath(const std::string& path);
    // The running executable's full path; none when the system cannot tell it.
    static std::optional<std::string> ExecutablePath();
};

}  // namespace quorvane
