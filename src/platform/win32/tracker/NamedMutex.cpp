#include "tracker/NamedMutex.h"

#include <windows.h>

#include "core/text/Text.h"

namespace quorvane {

NamedMutex NamedMutex::Create(const std::string& name) {
    const std::u16string wide = Text::ToUtf16(name);
    const HANDLE handle = ::CreateMutexW(nullptr, TRUE, reinterpret_cast<const wchar_t*>(wide.c_str()));
    // Read at once: for a mutex that already exists CreateMutexW still returns a handle, and only
    // the last error tells the difference.
    const DWORD error = ::GetLastError();
    if (handle == nullptr) return NamedMutex(0, error == ERROR_ACCESS_DENIED);
    return NamedMutex(reinterpret_cast<std::uintptr_t>(handle), error == ERROR_ALREADY_EXISTS);
}

void NamedMutex::HandleTraits::Close(std::uintptr_t handle) { ::CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace quorvane
