#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane {

// The facts the substitute's SystemInfo reports, settable by tests. Each scope sets one
// value while it lives and puts the previous one back.
//
// Defaults: UI language 0x0409 (English, United States); the real process id; as the
// local application-data folder the value of the environment variable
// QUORVANE_SIM_LOCALAPPDATA when it is set and not empty, else
// /tmp/quorvane-sim-<pid>/LocalAppData, read once and created when first asked for (the
// per-process folder is removed at exit when it is empty again). AppPaths::Root is fixed
// at its first use, so a LocalAppData scope changes it only when it comes before that.
class SimSystem {
public:
    // none: the query fails, as when the entry point is missing.
    class UiLanguage {
    public:
        explicit UiLanguage(std::optional<std::uint16_t> language);
        ~UiLanguage();
        UiLanguage(const UiLanguage&) = delete;
        UiLanguage& operator=(const UiLanguage&) = delete;

    private:
        std::optional<std::uint16_t> previous_;
    };

    // none: the known folder cannot be found.
    class LocalAppData {
    public:
        explicit LocalAppData(std::optional<std::string> folder);
        ~LocalAppData();
        LocalAppData(const LocalAppData&) = delete;
        LocalAppData& operator=(const LocalAppData&) = delete;

    private:
        std::optional<std::string> previous_;
        bool wasSet_ = false;
    };

    class ProcessId {
    public:
        explicit ProcessId(std::uint32_t id);
        ~ProcessId();
        ProcessId(const ProcessId&) = delete;
        ProcessId& operator=(const ProcessId&) = delete;

    private:
        std::optional<std::uint32_t> previous_;
    };

    // The folder reported when no LocalAppData scope is live.
    static const std::string& DefaultLocalAppDataFolder();
};

}  // namespace quorvane
