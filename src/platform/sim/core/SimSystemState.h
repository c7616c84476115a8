#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace quorvane {

// What the substitute's SystemInfo reports; shared by SimSystem's scopes and SystemInfo.
class SimSystemState {
public:
    std::mutex Lock;
    std::optional<std::uint16_t> UiLanguage = 0x0409;
    bool LocalAppDataSet = false;
    std::optional<std::string> LocalAppData;
    std::optional<std::uint32_t> ProcessId;

    // Never destroyed: threads may ask while the process ends.
    static SimSystemState& Instance();
};

}  // namespace quorvane
