#include "core/services/PersistenceService.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "core/logging/Log.h"
#include "core/models/AppJsonContext.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "core/text/Text.h"
#include "core/text/TextDecoder.h"

namespace quorvane {

namespace {

std::string ReadText(const std::string& path) { return TextDecoder::DecodeFile(FileSystem::ReadAllBytes(path)); }

std::optional<Workspace> ReadWorkspace(const std::string& path) {
    return AppJsonContext::DeserializeWorkspace(ReadText(path));
}

bool IsWorkspaceFileName(const DirectoryEntry& entry) {
    return !entry.IsDirectory && Text::EndsWithIgnoreCase(entry.Name, ".json");
}

// With both members empty, the file was read but gave no workspace; LoadAllWorkspaces leaves it
// out without a log line.
struct FileOutcome {
    std::optional<Workspace> Read;
    std::exception_ptr Failure;
};

FileOutcome ReadOutcome(const std::string& path) {
    FileOutcome outcome;
    try {
        outcome.Read = ReadWorkspace(path);
    } catch (...) {
        // An exception leaving a thread's function would end the program, so it is stored here and
        // logged later by the calling thread.
        outcome.Failure = std::current_exception();
    }
    return outcome;
}

// The tray menu reads every workspace file at each opening, so a long list is read on a
// few threads at once; the outcomes keep the listing order.
std::vector<FileOutcome> ReadAll(const std::vector<std::string>& paths) {
    std::vector<FileOutcome> outcomes(paths.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic counter hands each index to one thread, and the vector is not resized
        // meanwhile, so the slots need no lock.
        for (std::size_t i = next++; i < paths.size(); i = next++) outcomes[i] = ReadOutcome(paths[i]);
    };
    constexpr std::size_t FilesPerThread = 32;
    // The count includes the calling thread: below 64 files there is no helper, and 100 files give
    // at most 3 threads, two of them helpers. hardware_concurrency may answer 0, which also means
    // no helpers.
    const std::size_t threads =
        std::min<std::size_t>({paths.size() / FilesPerThread, std::thread::hardware_concurrency(), 8});
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers than hoped: the calling thread reads what they leave.
    }
    work();
    // The helpers use this function's locals by reference, so all must end before it returns.
    // Destroying a thread that was not joined would also end the program.
    for (std::thread& helper : helpers) helper.join();
    return outcomes;
}

}  // namespace

std::string PersistenceService::SettingsFile() { return FileSystem::Join(AppPaths::Root(), "settings.json"); }

AppSettings PersistenceService::LoadSettings() const {
    constexpr std::string_view failure = "Lettura settings fallita, uso i default.";
    try {
        const std::string path = SettingsFile();
        // A missing file is no error, so the defaults come back without a log line.
        if (!FileSystem::FileExists(path)) return AppSettings{};
        std::optional<AppSettings> settings = AppJsonContext::DeserializeSettings(ReadText(path));
        return settings ? std::move(*settings) : AppSettings{};
    } catch (const std::exception& e) {
        Log::Error(failure, e);
    } catch (...) {
        Log::Error(failure, std::current_exception());
    }
    return AppSettings{};
}

void PersistenceService::SaveSettings(const AppSettings& settings) const {
    AppPaths::EnsureCreated();
    WriteAtomic(SettingsFile(), AppJsonContext::SerializeSettings(settings));
}

std::optional<Workspace> PersistenceService::LoadWorkspace(const OptString& id) const {
    if (!AppPaths::IsValidWorkspaceId(id)) {
        Log::Write("WARN", "Id di workspace rifiutato: '" + Text::EscapeControls(id.value_or("")) + "'.");
        return std::nullopt;
    }
    const std::string path = AppPaths::WorkspaceFile(*id);
    if (!FileSystem::FileExists(path)) return std::nullopt;
    const std::string failure = "Lettura workspace " + *id + " fallita.";
    try {
        return ReadWorkspace(path);
    } catch (const std::exception& e) {
        Log::Error(failure, e);
    } catch (...) {
        Log::Error(failure, std::current_exception());
    }
    return std::nullopt;
}

std::vector<Workspace> PersistenceService::LoadAllWorkspaces() const {
    std::vector<Workspace> workspaces;
    const std::string folder = AppPaths::WorkspacesFolder();
    if (!FileSystem::DirectoryExists(folder)) return workspaces;
    std::vector<std::string> paths;
    for (const DirectoryEntry& entry : FileSystem::ListDirectory(folder)) {
        if (IsWorkspaceFileName(entry)) paths.push_back(FileSystem::Join(folder, entry.Name));
    }
    std::vector<FileOutcome> outcomes = ReadAll(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (outcomes[i].Failure) {
            Log::Error("Workspace illeggibile: " + Text::EscapeControls(paths[i]), outcomes[i].Failure);
        } else if (outcomes[i].Read) {
            workspaces.push_back(std::move(*outcomes[i].Read));
        }
    }
    return workspaces;
}

bool PersistenceService::SaveWorkspace(Workspace& workspace) const {
    if (!AppPaths::IsValidWorkspaceId(workspace.Id)) {
        Log::Write("WARN",
                   "Salvataggio rifiutato, id non valido: '" + Text::EscapeControls(workspace.Id.value_or("")) + "'.");
        return false;
    }
    AppPaths::EnsureCreated();
    workspace.UpdatedUtc = DateTimeOffset::FromUtcTicks(Clock::UtcNowTicks());
    WriteAtomic(AppPaths::WorkspaceFile(*workspace.Id), AppJsonContext::SerializeWorkspace(workspace));
    return true;
}

// The target only ever changes by one complete file taking its place; a tmp left by a
// failed step is overwritten by the next save and never read.
void PersistenceService::WriteAtomic(const std::string& path, const std::string& text) {
    // Lies beside the target, in the same folder, so it can take the target's place without being
    // copied from elsewhere.
    const std::string tmp = path + ".tmp";
    FileSystem::WriteAllBytes(tmp, text);
    // A first save has no file to replace, so it moves the temporary one to the free name.
    if (FileSystem::FileExists(path)) {
        FileSystem::Replace(path, tmp);
    } else {
        FileSystem::MoveNoOverwrite(tmp, path);
    }
}

}  // namespace quorvane
