#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/text/Text.h"
#include "platform/win32/WideText.h"

namespace quorvane {

// The system's own text for an error code, as one line; "Error <code>" where it has none.
class SystemMessage {
public:
    static std::string For(::DWORD errorCode) {
        wchar_t* buffer = nullptr;
        const ::DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        std::string message;
        if (length != 0 && buffer != nullptr) message = WideText::ToUtf8(std::wstring_view(buffer, length));
        ::LocalFree(buffer);
        message = std::string(Text::TrimUnicodeWhiteSpace(message));
        return message.empty() ? "Error " + std::to_string(errorCode) : message;
    }
};

}  // namespace quorvane
