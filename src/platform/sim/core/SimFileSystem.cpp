/*
 * Keeps the injections that tests make in process-wide state: failures, reparse tags, folder
 * removal listeners and a replacement for the executable path. Scope objects add their entry when
 * made and take it back when destroyed, and the static queries match a path against the live
 * entries by substring. RemoveFolder deletes from the real file system before it calls the
 * listeners. The executable path has its own state and lock, and each of its scopes remembers the
 * value it replaced.
 */
#include "platform/sim/core/SimFileSystem.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Exceptions.h"

namespace quorvane {

namespace {

struct InjectedFailure {
    // Ties the entry to the scope that made it; a position in the vector would shift when another
    // scope ends.
    std::uint64_t Id;
    SimFileOperation Operation;
    std::string PathPart;
};

struct InjectedReparsePoint {
    std::uint64_t Id;
    std::string PathPart;
    std::uint32_t Tag;
};

struct Injections {
    std::mutex lock;
    std::vector<InjectedFailure> failures;
    std::vector<InjectedReparsePoint> reparsePoints;
    std::vector<std::function<void(const std::string&)>> removalListeners;
    // Shared by failures and reparse points, and counts up only, so no live scope meets another's
    // id.
    std::uint64_t nextId = 1;
};

// Never destroyed: the file system may be used by threads still running at exit.
Injections& State() {
    static Injections* const state = new Injections;
    return *state;
}

}  // namespace

SimFileSystem::Failure::Failure(SimFileOperation operation, std::string pathPart) {
    Injections& state = State();
    std::lock_guard guard(state.lock);
    id_ = state.nextId++;
    state.failures.push_back({id_, operation, std::move(pathPart)});
}

SimFileSystem::Failure::~Failure() {
    Injections& state = State();
    std::lock_guard guard(state.lock);
    // Erases by id, because two live scopes may have the same operation and path part, and ending
    // one must leave the other in force.
    std::erase_if(state.failures, [this](const InjectedFailure& failure) { return failure.Id == id_; });
}

bool SimFileSystem::ShouldFail(SimFileOperation operation, const std::string& path) {
    Injections& state = State();
    std::lock_guard guard(state.lock);
    return std::any_of(state.failures.begin(), state.failures.end(), [&](const InjectedFailure& failure) {
        // A case-sensitive substring match that ignores folder borders: the part "/a/log" also
        // covers "/a/logs/x".
        return failure.Operation == operation && path.find(failure.PathPart) != std::string::npos;
    });
}

void SimFileSystem::ThrowIfInjected(SimFileOperation operation, const std::string& path) {
    if (ShouldFail(operation, path)) throw IOException("Access is denied. (injected) : '" + path + "'");
}

void SimFileSystem::RemoveFolder(const std::string& path) {
    // The path's bytes are taken as UTF-8. If the removal throws, no listener is called; a folder
    // that does not exist is no error, and the listeners still hear of it.
    std::filesystem::remove_all(std::filesystem::path(std::u8string(path.begin(), path.end())));
    std::vector<std::function<void(const std::string&)>> listeners;
    {
        Injections& state = State();
        std::lock_guard guard(state.lock);
        // Listeners are called from a copy, outside the lock, since the mutex is not recursive and
        // a listener may call back into SimFileSystem.
        listeners = state.removalListeners;
    }
    for (const auto& listener : listeners) listener(path);
}

void SimFileSystem::AddFolderRemovalListener(std::function<void(const std::string& path)> listener) {
    Injections& state = State();
    std::lock_guard guard(state.lock);
    state.removalListeners.push_back(std::move(listener));
}

SimFileSystem::ReparsePoint::ReparsePoint(std::string pathPart, std::uint32_t tag) {
    Injections& state = State();
    std::lock_guard guard(state.lock);
    id_ = state.nextId++;
    state.reparsePoints.push_back({id_, std::move(pathPart), tag});
}

SimFileSystem::ReparsePoint::~ReparsePoint() {
    Injections& state = State();
    std::lock_guard guard(state.lock);
    std::erase_if(state.reparsePoints, [this](const InjectedReparsePoint& point) { return point.Id == id_; });
}

std::optional<std::uint32_t> SimFileSystem::InjectedReparseTag(const std::string& path) {
    Injections& state = State();
    std::lock_guard guard(state.lock);
    // Searches from the newest entry back. With "/a" given tag 1 and then "/a/b" tag 2, "/a/b/c"
    // gets 2 and "/a/x" gets 1.
    const auto latest =
        std::find_if(state.reparsePoints.rbegin(), state.reparsePoints.rend(),
                     [&](const InjectedReparsePoint& point) { return path.find(point.PathPart) != std::string::npos; });
    if (latest == state.reparsePoints.rend()) return std::nullopt;
    return latest->Tag;
}

namespace {

struct ExecutablePathState {
    std::mutex lock;
    // Outer none: no scope is live. Inner none: a scope is live and says that the path cannot be
    // told.
    std::optional<std::optional<std::string>> path;
};

// Never destroyed: threads of a test may still ask while the process ends.
ExecutablePathState& ExecutablePathOverrideState() {
    static ExecutablePathState* const state = new ExecutablePathState;
    return *state;
}

}  // namespace

SimFileSystem::ExecutablePath::ExecutablePath(std::optional<std::string> path) {
    ExecutablePathState& state = ExecutablePathOverrideState();
    std::lock_guard guard(state.lock);
    // Nested scopes must end in the reverse order of their making, or an older value would be put
    // back over a live one.
    previous_ = std::exchange(state.path, std::move(path));
}

SimFileSystem::ExecutablePath::~ExecutablePath() {
    ExecutablePathState& state = ExecutablePathOverrideState();
    std::lock_guard guard(state.lock);
    state.path = std::move(previous_);
}

std::optional<std::optional<std::string>> SimFileSystem::ExecutablePathOverride() {
    ExecutablePathState& state = ExecutablePathOverrideState();
    std::lock_guard guard(state.lock);
    return state.path;
}

}  // namespace quorvane
