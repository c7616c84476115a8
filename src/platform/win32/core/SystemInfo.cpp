#include "core/platform/SystemInfo.h"

#include <windows.h>
#include <ntsecapi.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/WideText.h"

namespace quorvane {

namespace {

// FOLDERID_LocalAppData, spelled out so that no GUID library is needed.
constexpr KNOWNFOLDERID LocalAppDataFolderId = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// Entry points that older systems lack are bound at run time; none when missing.
template <class Function>
Function BindKernel32(const char* name) {
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return nullptr;
    // Through void (*)(), which converts to any function pointer without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(kernel32, name)));
}

using GetUserDefaultUILanguageFunction = LANGID(WINAPI*)();
using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

}  // namespace

std::optional<std::uint16_t> SystemInfo::GetUserDefaultUILanguage() {
    static const auto function = BindKernel32<GetUserDefaultUILanguageFunction>("GetUserDefaultUILanguage");
    if (function == nullptr) return std::nullopt;
    return function();
}

std::optional<std::string> SystemInfo::LocalAppDataFolder() {
    PWSTR path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(LocalAppDataFolderId, 0, nullptr, &path);
    std::optional<std::string> folder;
    if (SUCCEEDED(result) && path != nullptr) folder = WideText::ToUtf8(path);
    // The buffer is freed whether or not the call succeeded.
    ::CoTaskMemFree(path);
    return folder;
}

std::uint32_t SystemInfo::CurrentProcessId() { return ::GetCurrentProcessId(); }

std::string SystemInfo::NewGuidHex() {
    unsigned char bytes[16] = {};
    // RtlGenRandom rather than BCryptGenRandom: bcrypt.dll brings a TLS library into the
    // process under Wine, about 2.8 MB resident for the tray's whole run.
    if (!::RtlGenRandom(bytes, sizeof bytes)) {
        GUID guid{};
        ::CoCreateGuid(&guid);
        static_assert(sizeof guid == sizeof bytes);
        std::memcpy(bytes, &guid, sizeof bytes);
    }
    std::string hex;
    hex.reserve(32);
    for (const unsigned char byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

void SystemInfo::SetCurrentThreadName(const std::string& name) {
    static const auto function = BindKernel32<SetThreadDescriptionFunction>("SetThreadDescription");
    if (function == nullptr) return;
    function(::GetCurrentThread(), WideText::FromUtf8(name).c_str());
}

}  // namespace quorvane
