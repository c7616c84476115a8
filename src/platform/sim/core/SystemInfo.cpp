/*
 * Answers questions about the system from SimSystemState, so a test can set the UI language,
 * folder and process id, while GUID text and thread names come from real system facilities.
 * Queries of the settable values read them under the state's lock.
 */
#include "core/platform/SystemInfo.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/sim/core/SimSystem.h"
#include "platform/sim/core/SimSystemState.h"

namespace quorvane {

namespace {

// Linux names threads with at most 15 bytes; the cut keeps whole UTF-8 characters.
std::string ThreadNameFitting(const std::string& name) {
    constexpr std::size_t MaxBytes = 15;
    if (name.size() <= MaxBytes) return name;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With 14 ASCII
    // letters and a two-byte character, byte 15 is a continuation, so the cut moves to 14 and the
    // whole character goes.
    std::size_t cut = MaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

}  // namespace

std::optional<std::uint16_t> SystemInfo::GetUserDefaultUILanguage() {
    SimSystemState& state = SimSystemState::Instance();
    std::lock_guard guard(state.Lock);
    return state.UiLanguage;
}

std::optional<std::string> SystemInfo::LocalAppDataFolder() {
    {
        SimSystemState& state = SimSystemState::Instance();
        std::lock_guard guard(state.Lock);
        // A set but empty folder is returned as none and does not fall back to the default. The
        // block ends the lock before the default is worked out, which may create directories.
        if (state.LocalAppDataSet) return state.LocalAppData;
    }
    return SimSystem::DefaultLocalAppDataFolder();
}

std::uint32_t SystemInfo::CurrentProcessId() {
    SimSystemState& state = SimSystemState::Instance();
    std::lock_guard guard(state.Lock);
    return state.ProcessId.value_or(static_cast<std::uint32_t>(::getpid()));
}

std::string SystemInfo::NewGuidHex() {
    thread_local std::random_device source;
    std::string hex;
    hex.reserve(32);
    for (int i = 0; i < 4; ++i) {
        // Eight hex digits and the terminator; four such chunks give the 32 characters.
        char chunk[9];
        std::snprintf(chunk, sizeof chunk, "%08x", static_cast<unsigned>(source()));
        hex += chunk;
    }
    return hex;
}

void SystemInfo::SetCurrentThreadName(const std::string& name) {
    ::pthread_setname_np(::pthread_self(), ThreadNameFitting(name).c_str());
}

}  // namespace quorvane
