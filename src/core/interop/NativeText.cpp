/*
 * Takes the characters before the first NUL, or all capacity of them, so an unterminated array is
 * not read past its end.
 */
#include "core/interop/NativeText.h"

#include <algorithm>
#include <string_view>

#include "core/text/Text.h"

namespace quorvane {

std::string NativeText::FromBuffer(const char16_t* buffer, std::size_t capacity) {
    const char16_t* end = std::find(buffer, buffer + capacity, u'\0');
    return Text::ToUtf8(std::u16string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

}  // namespace quorvane
