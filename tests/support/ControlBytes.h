#pragma once

#include <string>
#include <vector>

namespace quorvane {

// The values of the C0 control bytes and DEL left in lines whose line ends are already cut
// off, so that a failure names them; empty when there are none.
inline std::string ControlBytes(const std::vector<std::string>& lines) {
    std::string found;
    for (const std::string& line : lines) {
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) found += std::to_string(byte) + " ";
        }
    }
    return found;
}

}  // namespace quorvane
