#pragma once

#include <cstdint>

namespace quorvane {

// Enumerations hold any 32-bit value; a value that names no member is kept as is.
enum class CaptureMode : std::int32_t { Manual = 0, Continuous = 1 };
enum class ThemeMode : std::int32_t { System = 0, Light = 1, Dark = 2 };
enum class AppLanguage : std::int32_t { System = 0, Italian = 1, English = 2 };
enum class LaunchType : std::int32_t { Exe = 0, Aumid = 1 };
enum class WindowStateKind : std::int32_t { Normal = 0, Maximized = 1, Minimized = 2 };

}  // namespace quorvane
