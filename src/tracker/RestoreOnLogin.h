#pragma once

#include <cstdint>

#include "core/models/AppSettings.h"
#include "core/services/PersistenceService.h"
#include "core/services/RestoreService.h"

namespace quorvane {

// Restores the active workspace once the shell is up, after each tray start while start
// at login is on.
class RestoreOnLogin {
public:
    RestoreOnLogin(const PersistenceService& persistence, const RestoreService& restore)
        : persistence_(persistence), restore_(restore) {}

    static constexpr std::int64_t ShellWaitMilliseconds = 30000;
    static constexpr std::int64_t ShellPollMilliseconds = 500;
    static constexpr std::int64_t PauseMilliseconds = 4000;

    void RunIfConfigured(const AppSettings& settings) const;
    static void WaitForShell();

private:
    const PersistenceService& persistence_;
    const RestoreService& restore_;
};

}  // namespace quorvane
