#pragma once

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

    static std::string ToUtf8(std::wstring_view wide) {
        return Text::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
    }
};

}  // namespace quorvane
