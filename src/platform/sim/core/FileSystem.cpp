/*
 * Carries out file operations with real POSIX calls, so simulated code works on actual files. An
 * operation that touches a file first asks SimFileSystem whether a test wants it to fail, and only
 * then goes to the disk. Failures leave as IOException with the system's text and the path, while
 * the existence checks answer false and the path resolvers give no value. Paths are checked for an
 * embedded NUL before a system call acts on them.
 */
#include "core/platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/text/PathText.h"
#include "platform/sim/core/SimFileSystem.h"

namespace quorvane {

namespace {

// What LastWriteTimeUtcTicks gives for a file time of 0 seconds; a tick is 100 ns.
constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

// The code arrives by value, so a caller's errno is read before the string building here can
// change it.
[[noreturn]] void ThrowSystemError(int error, const std::string& path) {
    throw IOException(std::string(std::strerror(error)) + " : '" + path + "'");
}

// POSIX calls read a path up to its first NUL, so a path holding one names no file: the
// call would act on the part before it.
bool IsPosixPath(const std::string& path) { return path.find('\0') == std::string::npos; }

// The pointer borrows from path, so it holds only while that string lives unchanged.
const char* PosixPath(const std::string& path) {
    if (!IsPosixPath(path)) ThrowSystemError(EINVAL, path);
    return path.c_str();
}

// Owns one descriptor. Copying is off because two owners would close the same number twice, and by
// then it could belong to another file.
class FileDescriptor {
public:
    // Takes the -1 of a failed open too, and leaves errno alone, so callers can test get() and
    // then report errno.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        // After Close() the field is -1, so the number is not closed a second time.
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close is reported, as a failed write would be.
    int Close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

// Shared by the overwriting and appending writers, which differ only in flags. Empty bytes still
// create the file, or empty it under O_TRUNC. A failure midway leaves what was already written.
void WriteAll(const std::string& path, int flags, std::string_view bytes) {
    FileDescriptor file(::open(PosixPath(path), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) ThrowSystemError(errno, path);
    while (!bytes.empty()) {
        // write may take fewer bytes than offered: if 4 of 10 go out, the next round offers the
        // remaining 6.
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            // An interrupted call wrote nothing, so the same bytes are offered again.
            if (errno == EINTR) continue;
            ThrowSystemError(errno, path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (file.Close() != 0) ThrowSystemError(errno, path);
}

struct stat StatOrThrow(const std::string& path) {
    struct stat info {};
    if (::stat(PosixPath(path), &info) != 0) ThrowSystemError(errno, path);
    return info;
}

// Follows links, so a link to a file counts and a dangling one does not. A failing stat also reads
// as false.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return IsPosixPath(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return IsPosixPath(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A symbolic link is one for Windows too; a test may give any entry another tag.
std::uint32_t ReparseTagOf(const std::string& path) {
    if (const auto injected = SimFileSystem::InjectedReparseTag(path)) return *injected;
    struct stat own {};
    // lstat looks at the link itself; stat would follow it and never report S_ISLNK. An entry that
    // cannot be read gets tag 0.
    const bool isLink = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    return isLink ? DirectoryEntry::SymbolicLinkTag : 0;
}

bool IsDriveAbsolute(std::string_view path) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, 'C' (0x43) into 'c' (0x63).
    // The separator is required, so "C:" and "C:a" do not match.
    return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// Resolves "." and ".." and doubled separators after a root of rootLength characters.
std::string Normalize(std::string_view path, std::size_t rootLength, char separator, std::string_view separators) {
    // Works on text alone and never asks the disk, so links are not resolved. "C:/a/./b/../c"
    // collects a and b, drops b at "..", adds c and gives "C:\a\c". The parts are views into path.
    std::vector<std::string_view> parts;
    std::size_t pos = rootLength;
    // pos may equal the size, which yields one last empty part that is skipped; the step past end
    // then stops the loop.
    while (pos <= path.size()) {
        std::size_t end = path.find_first_of(separators, pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            // ".." at the root has nothing to remove and is dropped, so "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string result(path.substr(0, rootLength));
    if (separator == '\\') {
        for (char& c : result) {
            if (c == '/') c = '\\';
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result += separator;
        result += parts[i];
    }
    // A closing separator survives, so "/a/b/../" gives "/a/". With no parts left the root already
    // ends in one.
    const bool trailingSeparator = !path.empty() && separators.find(path.back()) != std::string_view::npos;
    if (trailingSeparator && !parts.empty()) result += separator;
    return result;
}

}  // namespace

char FileSystem::Separator() { return '/'; }

std::string FileSystem::Join(std::string_view left, std::string_view right) {
    return PathText::Join(left, right, Separator());
}

bool FileSystem::FileExists(const std::string& path) {
    // An injected failure reads as absence, the same answer a failing stat gives.
    if (SimFileSystem::ShouldFail(SimFileOperation::FileExists, path)) return false;
    return IsRegularFile(path);
}

bool FileSystem::DirectoryExists(const std::string& path) {
    if (SimFileSystem::ShouldFail(SimFileOperation::DirectoryExists, path)) return false;
    return IsDirectory(path);
}

void FileSystem::CreateDirectories(const std::string& path) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::CreateDirectories, path);
    std::error_code error;
    std::filesystem::create_directories(PosixPath(path), error);
    // The outcome decides, not the error code: a folder that was already there, or that someone
    // else made meanwhile, is a success.
    if (IsDirectory(path)) return;
    // EEXIST fills in when no error was reported, since code 0 would produce a success text.
    ThrowSystemError(error ? error.value() : EEXIST, path);
}

std::string FileSystem::ReadAllBytes(const std::string& path) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::ReadAllBytes, path);
    FileDescriptor file(::open(PosixPath(path), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) ThrowSystemError(errno, path);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) ThrowSystemError(errno, path);
    // Opening a folder read-only succeeds, so it is turned away here, before the first read.
    if (S_ISDIR(info.st_mode)) ThrowSystemError(EISDIR, path);
    std::string bytes;
    // The size is only a hint for the allocation. Reading goes on until read returns 0, so a file
    // that grows meanwhile is still read to its end.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            ThrowSystemError(errno, path);
        }
        if (count == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

void FileSystem::WriteAllBytes(const std::string& path, std::string_view bytes) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::WriteAllBytes, path);
    // O_TRUNC empties the file at open, before the first byte is written.
    WriteAll(path, O_TRUNC, bytes);
}

void FileSystem::AppendAllBytes(const std::string& path, std::string_view bytes) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::AppendAllBytes, path);
    WriteAll(path, O_APPEND, bytes);
}

// rename(2) puts the replacement in place in one step, as ReplaceFileW does; like it,
// this refuses a target that does not exist.
void FileSystem::Replace(const std::string& target, const std::string& replacement) {
    // Both paths are asked about, so a test can make the operation fail through either one.
    SimFileSystem::ThrowIfInjected(SimFileOperation::Replace, target);
    SimFileSystem::ThrowIfInjected(SimFileOperation::Replace, replacement);
    // rename would simply create a missing target, so the refusal has to come from this check.
    if (!IsRegularFile(target)) ThrowSystemError(ENOENT, target);
    if (!IsRegularFile(replacement)) ThrowSystemError(ENOENT, replacement);
    if (::rename(PosixPath(replacement), PosixPath(target)) != 0) ThrowSystemError(errno, target);
}

void FileSystem::MoveNoOverwrite(const std::string& from, const std::string& to) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::MoveNoOverwrite, from);
    SimFileSystem::ThrowIfInjected(SimFileOperation::MoveNoOverwrite, to);
    // With RENAME_NOREPLACE the kernel tests the target and moves in one step, so nothing can
    // appear in between.
    if (::renameat2(AT_FDCWD, PosixPath(from), AT_FDCWD, PosixPath(to), RENAME_NOREPLACE) == 0) return;
    const int error = errno;
    // Only these two codes lead to the fallback below; others, such as EEXIST for a taken target,
    // are final.
    if (error != EINVAL && error != ENOSYS) ThrowSystemError(error, to);
    // A file system without RENAME_NOREPLACE: the check leaves a small race, which no
    // caller here can meet, since the log and the saves each own their target.
    struct stat info {};
    // lstat also finds a dangling link, which counts as a taken name.
    if (::lstat(to.c_str(), &info) == 0) ThrowSystemError(EEXIST, to);
    if (::rename(from.c_str(), to.c_str()) != 0) ThrowSystemError(errno, to);
}

void FileSystem::DeleteFile(const std::string& path) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::DeleteFile, path);
    // Refuses folders with one fixed error, including a link to a folder, because IsDirectory
    // follows links.
    if (IsDirectory(path)) ThrowSystemError(EISDIR, path);
    if (::unlink(PosixPath(path)) != 0) ThrowSystemError(errno, path);
}

std::uint64_t FileSystem::FileSize(const std::string& path) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::FileSize, path);
    const struct stat info = StatOrThrow(path);
    if (S_ISDIR(info.st_mode)) ThrowSystemError(EISDIR, path);
    return static_cast<std::uint64_t>(info.st_size);
}

std::int64_t FileSystem::LastWriteTimeUtcTicks(const std::string& path) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::LastWriteTime, path);
    const struct stat info = StatOrThrow(path);
    // A second is 10,000,000 ticks, and the nanoseconds are cut to whole ticks: 1 s and 250 ns add
    // 10,000,002.
    return UnixEpochTicks + std::int64_t{info.st_mtim.tv_sec} * 10'000'000 + info.st_mtim.tv_nsec / 100;
}

std::vector<DirectoryEntry> FileSystem::ListDirectory(const std::string& folder) {
    SimFileSystem::ThrowIfInjected(SimFileOperation::ListDirectory, folder);
    // The deleter closes the folder on each way out, including the throws below.
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(PosixPath(folder)), &::closedir);
    if (!directory) ThrowSystemError(errno, folder);
    std::vector<DirectoryEntry> entries;
    while (true) {
        // readdir returns null both at the end and on error, and only errno tells them apart. It
        // is cleared each round because the calls made for the previous entry may have set it.
        errno = 0;
        const dirent* item = ::readdir(directory.get());
        if (item == nullptr) {
            if (errno != 0) ThrowSystemError(errno, folder);
            return entries;
        }
        // Copied, because the next readdir may overwrite the entry.
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = Join(folder, name);
        // A link to a folder counts as a folder, as a directory junction does on Windows.
        entries.push_back({name, IsDirectory(path), ReparseTagOf(path)});
    }
}

// Paths in the Windows form ("C:\..." or "C:/...") are resolved as GetFullPathNameW would
// resolve them, with "\" separators, so simulated executable paths compare as on Windows;
// every other path is a POSIX path made absolute against the current folder.
std::optional<std::string> FileSystem::GetFullPath(const std::string& path) {
    if (path.empty() || !IsPosixPath(path)) return std::nullopt;
    // The root is the three characters "C:\" or "C:/", which ".." cannot climb above.
    if (IsDriveAbsolute(path)) return Normalize(path, 3, '\\', "\\/");
    if (path.front() == '/') return Normalize(path, 1, '/', "/");
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    if (error) return std::nullopt;
    // The current folder is absolute, so the joined path starts with "/" and a root length of 1
    // fits.
    const std::string absolute = Join(current, path);
    return Normalize(absolute, 1, '/', "/");
}

std::optional<std::string> FileSystem::ExecutablePath() {
    if (auto overridden = SimFileSystem::ExecutablePathOverride()) return *overridden;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path.string();
}

}  // namespace quorvane
