#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Reads the bytes of a text file the way the documents are read: UTF-8 unless a
// byte-order mark names UTF-8, UTF-16 or UTF-32 (either byte order). The mark is dropped
// and malformed input becomes U+FFFD, so the result is always well-formed UTF-8.
class TextDecoder {
public:
    static std::string DecodeFile(std::string_view bytes);
    // The same; well-formed UTF-8, the usual file, is handed back in its own buffer.
    static std::string DecodeFile(std::string&& bytes);
};

}  // namespace quorvane
