/*
 * Plain strings for matching a window; the first three start present but empty, the others absent.
 */
#pragma once

#include "core/models/Nullable.h"

namespace quorvane {

class WindowMatchKey {
public:
    OptString ExePath = std::string{};
    OptString ExeName = std::string{};
    OptString WindowClass = std::string{};
    OptString Aumid;
    OptString TitlePattern;
    OptString ArgsHint;
};

}  // namespace quorvane
