#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvane {

// A document as the writer lays it out: the lines joined by CR LF, no line end at the end.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const std::string_view line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

}  // namespace quorvane
