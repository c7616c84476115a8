#include <deque>
#include <string_view>

#include "core/Exceptions.h"
#include "core/logging/Log.h"
#include "core/platform/FileSystem.h"
#include "core/platform/ShellExecution.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"
#include "tracker/Program.h"

namespace quorvane {
namespace {

const std::string EditorFileName = "Quorvane.Editor.exe";

std::string ExecutableFolder() { return std::string(PathText::FolderPart(FileSystem::ExecutablePath().value_or(""))); }

// The folder above, or none at the root of a drive, a share or the file system.
std::optional<std::string> ParentFolder(const std::string& folder) {
    const std::string_view parent = PathText::ParentFolder(folder);
    if (parent.empty()) return std::nullopt;
    return std::string(parent);
}

bool HoldsSolutionFile(const std::string& folder) {
    for (const DirectoryEntry& entry : FileSystem::ListDirectory(folder)) {
        if (!entry.IsDirectory && Text::EndsWithIgnoreCase(entry.Name, ".sln")) return true;
    }
    return false;
}

// Level by level: a folder's own files before its subfolders, folders in the order met.
// Folder links are not followed, so a link back up the tree cannot make the walk loop.
std::optional<std::string> NewestEditorBelow(const std::string& root) {
    std::optional<std::string> newest;
    std::int64_t newestTime = 0;
    std::deque<std::string> folders{root};
    while (!folders.empty()) {
        const std::string folder = folders.front();
        folders.pop_front();
        for (const DirectoryEntry& entry : FileSystem::ListDirectory(folder)) {
            const std::string path = FileSystem::Join(folder, entry.Name);
            if (entry.IsDirectory) {
                if (!entry.IsLink()) folders.push_back(path);
                continue;
            }
            if (!Text::EqualsIgnoreCase(entry.Name, EditorFileName)) continue;
            const std::int64_t written = FileSystem::LastWriteTimeUtcTicks(path);
            if (!newest || written > newestTime) {
                newest = path;
                newestTime = written;
            }
        }
    }
    return newest;
}

}  // namespace

std::optional<std::string> Program::FindSolutionRoot(const std::string& startFolder) {
    std::optional<std::string> folder = startFolder;
    // The start folder itself is tested before its parents. From "C:\work\app\bin" the order is
    // bin, app, work and then "C:\", stopping at the first that holds a solution file.
    while (folder) {
        if (HoldsSolutionFile(*folder)) return FileSystem::GetFullPath(*folder).value_or(*folder);
        folder = ParentFolder(*folder);
    }
    return std::nullopt;
}

std::optional<std::string> Program::FindEditorExe() {
    const std::string folder = ExecutableFolder();
    const std::string beside = FileSystem::Join(folder, EditorFileName);
    if (FileSystem::FileExists(beside)) return beside;
    const auto root = FindSolutionRoot(folder);
    if (!root) return std::nullopt;
    // A failure while searching below the root is logged and treated as not found. The steps
    // before this block are not covered, so their exceptions pass to the caller.
    try {
        return NewestEditorBelow(*root);
    } catch (...) {
        Log::Error("Ricerca dell'Editor fallita", std::current_exception());
        return std::nullopt;
    }
}

bool Program::AllowSetForegroundWindow(std::uint32_t processId) {
    return ShellExecution::AllowSetForegroundWindow(processId);
}

void Program::OpenEditor() {
    try {
        const auto path = FindEditorExe();
        if (!path) {
            Log::Write("WARN", "Editor non trovato (né accanto al Tracker né nella cartella della solution).");
            return;
        }
        AllowSetForegroundWindow(ShellExecution::ASFW_ANY);
        const ShellStartResult started = ShellExecution::Start(*path, "", "");
        if (!started.Started) throw Win32Exception(started.ErrorCode, started.ErrorMessage);
        Log::Write("INFO", "Editor avviato: " + Text::EscapeControls(*path));
    } catch (...) {
        Log::Error("Apertura editor fallita", std::current_exception());
    }
}

}  // namespace quorvane
