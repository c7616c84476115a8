#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvane {

// The text forms of the model's enumerations: member names, or numbers for values that
// name no member. Each table lists the names in the order of their values 0, 1, 2.
class EnumText {
public:
    using Names = std::span<const std::string_view>;

    static constexpr std::string_view CaptureModeNames[] = {"Manual", "Continuous"};
    static constexpr std::string_view ThemeModeNames[] = {"System", "Light", "Dark"};
    static constexpr std::string_view AppLanguageNames[] = {"System", "Italian", "English"};
    static constexpr std::string_view LaunchTypeNames[] = {"Exe", "Aumid"};
    static constexpr std::string_view WindowStateKindNames[] = {"Normal", "Maximized", "Minimized"};

    // Empty when the value names no member.
    static std::string_view NameOf(std::int32_t value, Names names) {
        return value >= 0 && static_cast<std::size_t>(value) < names.size() ? names[value] : std::string_view{};
    }

    // A string value: a signed decimal number, or member names joined by commas whose
    // values are or-ed (exact names first, else ignoring case). None when refused.
    static std::optional<std::int32_t> Parse(std::string_view text, Names names);
};

}  // namespace quorvane
