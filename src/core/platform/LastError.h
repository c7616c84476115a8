#pragma once

#include <cstdint>

namespace quorvane {

// The calling thread's last-error code, as the system's calls leave it (GetLastError,
// SetLastError); the substitute keeps one per thread that nothing but Set changes.
class LastError {
public:
    static std::uint32_t Get();
    static void Set(std::uint32_t code);
};

}  // namespace quorvane
