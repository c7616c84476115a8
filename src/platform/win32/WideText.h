#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text/Text.h"

namespace quorvane {

// UTF-8 of the core to and from the UTF-16 of the W functions (wchar_t is 16 bits here).
class WideText {
public:
    static std::wstring FromUtf8(std::string_view utf8) {
        const std::u16string units = Text::ToUtf16(utf8);
        return std::wstring(units.begin(), units.end());
    }

    // For a function that reads its text up to the first NUL: none when the text holds
    // U+0000, since the function would act on the part before it alone.
    static std::optional<std::wstring> Terminated(std::string_view utf8) {
        if (utf8.find('\0') != std::string_view::npos) return std::nullopt;
        return FromUtf8(utf8);
    }

    static std::string ToUtf8(std::wstring_view wide) {
        return Text::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
    }
};

}  // namespace quorvane
