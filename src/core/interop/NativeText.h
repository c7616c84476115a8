#pragma once

#include <cstddef>
#include <string>

namespace quorvane {

// Reads texts that Windows left in a character buffer or fixed array.
class NativeText {
public:
    // The text up to the first NUL, or the whole buffer when it holds none, as UTF-8.
    static std::string FromBuffer(const char16_t* buffer, std::size_t capacity);
};

}  // namespace quorvane
