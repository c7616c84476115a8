#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "core/models/EnumText.h"

namespace quorvane {

// One member of a model type in its JSON form: the name, and the pointer to the stored
// member or, for a computed value, to its getter (written, never read). The kind of value
// and whether a member without a value is left out follow from the member's type; an
// enumeration carries its names. Built at compile time, so the writer emits the quoted
// name as it stands and the reader matches a name by its length and bytes.
template <class Owner, class Value, std::size_t N>
class JsonMember {
public:
    // A getter's type is a function type: Value Owner::* is then a pointer to it.
    static constexpr bool IsComputed = std::is_function_v<Value>;

    consteval JsonMember(const char (&name)[N], Value Owner::*access, EnumText::Names enumNames = {})
        : access_(access), enumNames_(enumNames) {
        // Evaluated at compile time only, so a description line that breaks it does not build.
        if (std::is_enum_v<Value> == enumNames.empty()) throw "an enumeration member, and only one, lists its names";
        quoted_[0] = '"';
        for (std::size_t i = 0; i + 1 < N; ++i) quoted_[i + 1] = name[i];
        quoted_[N] = '"';
        quoted_[N + 1] = ':';
        quoted_[N + 2] = ' ';
    }

    // The name as the writer emits it: quotes, colon and space included.
    constexpr std::string_view Quoted() const { return {quoted_, N + 3}; }

    bool Matches(std::string_view name) const {
        return name.size() == N - 1 && std::memcmp(name.data(), quoted_ + 1, N - 1) == 0;
    }

    // The stored member itself (const with a const owner), or the computed value.
    template <class Object>
    decltype(auto) Of(Object& owner) const {
        if constexpr (IsComputed) {
            return (owner.*access_)();
        } else {
            return (owner.*access_);
        }
    }

    constexpr EnumText::Names EnumNames() const { return enumNames_; }

private:
    char quoted_[N + 3]{};
    Value Owner::*access_;
    EnumText::Names enumNames_;
};

}  // namespace quorvane
