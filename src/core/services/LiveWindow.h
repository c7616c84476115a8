#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/interop/NativeMethods.h"
#include "core/models/ModelEnums.h"
#include "core/models/Nullable.h"
#include "core/models/RectModel.h"

namespace quorvane {

// One open top-level window at the moment of enumeration; never stored.
class LiveWindow {
public:
    HWND Hwnd = 0;
    std::uint32_t ProcessId = 0;
    std::string ClassName;
    std::string Title;
    std::string ExePath;
    std::string ExeName;
    OptString Aumid;
    RectModel NormalRect;
    WindowStateKind State = WindowStateKind::Normal;
};

// Windows are compared by identity, so lists hold shared pointers.
using LiveWindowList = std::vector<std::shared_ptr<LiveWindow>>;

}  // namespace quorvane
