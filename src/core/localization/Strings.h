#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/models/ModelEnums.h"

namespace quorvane {

// Every user text is written in Italian and passes through T; the Italian text is the key
// and, when English is chosen, the table gives its English text.
class Strings {
public:
    // Called once at start, before any lookup and before any other thread exists.
    static void Configure(AppLanguage language);
    static const std::string& T(const std::string& key);
    static bool SystemPrefersItalian();
    static std::optional<std::uint16_t> GetUserDefaultUILanguage();

    // Fills "{0}", "{1}", ... positionally.
    static std::string Format(std::string_view pattern, std::initializer_list<std::string_view> values);
    // True and False as the command line and the log write them.
    static std::string_view BoolText(bool value) { return value ? "True" : "False"; }

    static bool EnglishChosen();
    static std::size_t RowCount();
};

}  // namespace quorvane
