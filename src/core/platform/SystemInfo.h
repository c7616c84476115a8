#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane {

// Facts about the running system and process.
class SystemInfo {
public:
    // GetUserDefaultUILanguage, bound when first called; none when the call is missing.
    static std::optional<std::uint16_t> GetUserDefaultUILanguage();
    // FOLDERID_LocalAppData as SHGetKnownFolderPath reports it with no flags; none on failure.
    static std::optional<std::string> LocalAppDataFolder();
    static std::uint32_t CurrentProcessId();
    // 16 random bytes from the system's random source, as 32 lower-case hex digits.
    static std::string NewGuidHex();
    // Names the calling thread where the system allows it (SetThreadDescription).
    static void SetCurrentThreadName(const std::string& name);
};

}  // namespace quorvane
