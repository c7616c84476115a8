#include "core/platform/LastError.h"

#include <windows.h>

namespace quorvane {

std::uint32_t LastError::Get() { return ::GetLastError(); }

void LastError::Set(std::uint32_t code) { ::SetLastError(code); }

}  // namespace quorvane
