#include "core/platform/FileSystem.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/text/PathText.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

// windows.h maps DeleteFile to DeleteFileW; the member keeps its own name.
#undef DeleteFile

namespace quorvane {

namespace {

// In units of 100 nanoseconds, the same unit as FILETIME: 584,388 days of 864,000,000,000 ticks
// each.
constexpr std::int64_t TicksFrom0001To1601 = 504'911'232'000'000'000;

[[noreturn]] void ThrowError(DWORD error, const std::string& path) {
    throw IOException(SystemMessage::For(error) + " : '" + path + "'");
}

// A path holding U+0000 names no file: the W functions would see only the part before it.
std::wstring NativePath(const std::string& path) {
    std::optional<std::wstring> wide = WideText::Terminated(path);
    if (!wide) ThrowError(ERROR_INVALID_NAME, path);
    return std::move(*wide);
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> Attributes(const std::string& path) {
    const std::optional<std::wstring> wide = WideText::Terminated(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!wide || wide->empty() || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    return data;
}

bool IsFolder(const WIN32_FILE_ATTRIBUTE_DATA& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

WIN32_FILE_ATTRIBUTE_DATA FileAttributesOrThrow(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(NativePath(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        ThrowError(error, path);
    }
    if (IsFolder(data)) ThrowError(ERROR_FILE_NOT_FOUND, path);
    return data;
}

UniqueKernelHandle OpenOrThrow(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    UniqueKernelHandle file(
        ::CreateFileW(NativePath(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        ThrowError(error, path);
    }
    return file;
}

// The handle is taken by value, so it is closed here even when a write throws. With no bytes the
// loop is skipped and only the close remains.
void WriteAllOrThrow(UniqueKernelHandle file, const std::string& path, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // is offered as 1, 1 and 0.5 GiB.
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
            const DWORD error = ::GetLastError();
            ThrowError(error, path);
        }
        // Advances by what was really written, which may be less than the chunk; the next round
        // offers the rest.
        bytes.remove_prefix(written);
    }
    // A failing close can still lose data, so it counts as a failed write.
    if (!::CloseHandle(file.release())) {
        const DWORD error = ::GetLastError();
        ThrowError(error, path);
    }
}

}  // namespace

char FileSystem::Separator() { return '\\'; }

std::string FileSystem::Join(std::string_view left, std::string_view right) {
    return PathText::Join(left, right, Separator());
}

bool FileSystem::FileExists(const std::string& path) {
    const auto data = Attributes(path);
    return data && !IsFolder(*data);
}

bool FileSystem::DirectoryExists(const std::string& path) {
    const auto data = Attributes(path);
    return data && IsFolder(*data);
}

// One CreateDirectoryW per missing level, from the outermost down.
void FileSystem::CreateDirectories(const std::string& path) {
    // Checked first, so that no parent of a path that names no folder is made.
    const std::wstring native = NativePath(path);
    if (DirectoryExists(path)) return;
    const std::string parent(PathText::ParentFolder(path));
    if (!parent.empty() && !DirectoryExists(parent)) CreateDirectories(parent);
    if (::CreateDirectoryW(native.c_str(), nullptr)) return;
    const DWORD error = ::GetLastError();
    // Another process may have made it meanwhile.
    if (error == ERROR_ALREADY_EXISTS && DirectoryExists(path)) return;
    ThrowError(error, path);
}

std::string FileSystem::ReadAllBytes(const std::string& path) {
    // Other readers are tolerated; the open fails while another process holds the file open for
    // writing.
    UniqueKernelHandle file = OpenOrThrow(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        const DWORD error = ::GetLastError();
        ThrowError(error, path);
    }
    std::string bytes;
    // The size only saves reallocations. What ends the loop is a read of zero bytes.
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    while (true) {
        DWORD count = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
            const DWORD error = ::GetLastError();
            ThrowError(error, path);
        }
        if (count == 0) return bytes;
        bytes.append(buffer, count);
    }
}

void FileSystem::WriteAllBytes(const std::string& path, std::string_view bytes) {
    // CREATE_ALWAYS empties an existing file on opening, so its old content is gone before the
    // first byte is written.
    WriteAllOrThrow(OpenOrThrow(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), path, bytes);
}

// Shared for reading, writing and deleting, so another process appending to the same
// log or rotating it does not fail because of this one.
void FileSystem::AppendAllBytes(const std::string& path, std::string_view bytes) {
    WriteAllOrThrow(
        OpenOrThrow(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS), path,
        bytes);
}

void FileSystem::Replace(const std::string& target, const std::string& replacement) {
    if (!::ReplaceFileW(NativePath(target).c_str(), NativePath(replacement).c_str(), nullptr, 0, nullptr, nullptr)) {
        const DWORD error = ::GetLastError();
        ThrowError(error, target);
    }
}

void FileSystem::MoveNoOverwrite(const std::string& from, const std::string& to) {
    if (!::MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(), 0)) {
        const DWORD error = ::GetLastError();
        ThrowError(error, from + "' -> '" + to);
    }
}

void FileSystem::DeleteFile(const std::string& path) {
    if (!::DeleteFileW(NativePath(path).c_str())) {
        const DWORD error = ::GetLastError();
        ThrowError(error, path);
    }
}

std::uint64_t FileSystem::FileSize(const std::string& path) {
    const WIN32_FILE_ATTRIBUTE_DATA data = FileAttributesOrThrow(path);
    // The size comes in two 32-bit halves: high 1 and low 5 make 4,294,967,301.
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::int64_t FileSystem::LastWriteTimeUtcTicks(const std::string& path) {
    const WIN32_FILE_ATTRIBUTE_DATA data = FileAttributesOrThrow(path);
    const std::uint64_t fileTime =
        (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    return TicksFrom0001To1601 + static_cast<std::int64_t>(fileTime);
}

std::vector<DirectoryEntry> FileSystem::ListDirectory(const std::string& folder) {
    WIN32_FIND_DATAW data{};
    UniqueFindHandle find(::FindFirstFileExW(NativePath(Join(folder, "*")).c_str(), FindExInfoBasic, &data,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    std::vector<DirectoryEntry> entries;
    if (!find) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND && DirectoryExists(folder)) return entries;
        ThrowError(error, folder);
    }
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        // dwReserved0 holds the tag only for a reparse point.
        const bool reparsePoint = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back({WideText::ToUtf8(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           reparsePoint ? data.dwReserved0 : 0});
    } while (::FindNextFileW(find.get(), &data));
    const DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES) ThrowError(error, folder);
    return entries;
}

std::optional<std::string> FileSystem::GetFullPath(const std::string& path) {
    const std::optional<std::wstring> wide = WideText::Terminated(path);
    if (!wide || wide->empty()) return std::nullopt;
    std::vector<wchar_t> buffer(MAX_PATH);
    while (true) {
        const DWORD length =
            ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return std::nullopt;
        if (length < buffer.size()) return WideText::ToUtf8(std::wstring_view(buffer.data(), length));
        buffer.resize(length);
    }
}

std::optional<std::string> FileSystem::ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        // Here a short buffer yields a cut-off name and a length equal to the buffer size, with no
        // hint of the size needed, so the buffer is doubled.
        if (length < buffer.size()) return WideText::ToUtf8(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

}  // namespace quorvane
