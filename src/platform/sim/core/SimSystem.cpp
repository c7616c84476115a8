/*
 * Holds the test scopes that swap values in SimSystemState, and chooses the default local
 * application-data folder. A scope's constructor saves the current value and installs its own
 * under the state's lock; the destructor takes the lock again and puts the saved value back. Since
 * a scope remembers only what it found, nested scopes of one kind have to end in the reverse order
 * of their creation.
 */
#include "platform/sim/core/SimSystem.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/sim/core/SimSystemState.h"

namespace quorvane {

namespace {

std::string PerProcessFolder() { return "/tmp/quorvane-sim-" + std::to_string(::getpid()); }

void RemovePerProcessFolderIfEmpty() {
    std::error_code ignored;
    // The inner folder goes first, because remove deletes a directory only when it is empty. Files
    // left inside keep both folders in place, and the error is dropped.
    std::filesystem::remove(PerProcessFolder() + "/LocalAppData", ignored);
    std::filesystem::remove(PerProcessFolder(), ignored);
}

std::string ChooseDefaultFolder() {
    const char* configured = std::getenv("QUORVANE_SIM_LOCALAPPDATA");
    if (configured != nullptr && *configured != '\0') return configured;
    // Registered only for the per-process folder, so a configured one is left alone at exit.
    std::atexit(RemovePerProcessFolderIfEmpty);
    return PerProcessFolder() + "/LocalAppData";
}

}  // namespace

const std::string& SimSystem::DefaultLocalAppDataFolder() {
    static const std::string folder = [] {
        std::string chosen = ChooseDefaultFolder();
        std::error_code ignored;
        std::filesystem::create_directories(chosen, ignored);
        return chosen;
    }();
    return folder;
}

SimSystem::UiLanguage::UiLanguage(std::optional<std::uint16_t> language) {
    SimSystemState& state = SimSystemState::Instance();
    std::lock_guard guard(state.Lock);
    previous_ = std::exchange(state.UiLanguage, language);
}

SimSystem::UiLanguage::~UiLanguage() {
    SimSystemState& state = SimSystemState::Instance();
    std::lock_guard guard(state.Lock);
    state.UiLanguage = previous_;
}

SimSystem::LocalAppData::LocalAppData(std::optional<std::string> folder) {
    SimSystemState& state = SimSystemState::Instance();
    std::lock_guard guard(state.Lock);
    previous_ = state.LocalAppDataSet ? state.LocalAppData : std::optional<std::string>{};
    // The flag is saved apart from the value because an empty folder is itself a setting; without
    // it, the destructor could not tell "no scope" from "folder not found".
    wasSet_ = std::exchange(state.LocalAppDataSet, true);
    state.LocalAppData = std::move(folder);
}

SimSystem::LocalAppData::~LocalAppData() {
    SimSystemState& state = SimSystemState::Instance();
    std::lock_guard guard(state.Lock);
    state.LocalAppDataSet = wasSet_;
    state.LocalAppData = previous_;
}

SimSystem::ProcessId::ProcessId(std::uint32_t id) {
    SimSystemState& state = SimSystemState::Instance();
    std::lock_guard guard(state.Lock);
    previous_ = std::exchange(state.ProcessId, id);
}

SimSystem::ProcessId::~ProcessId() {
    SimSystemState& state = SimSystemState::Instance();
    std::lock_guard guard(state.Lock);
    state.ProcessId = previous_;
}

}  // namespace quorvane
