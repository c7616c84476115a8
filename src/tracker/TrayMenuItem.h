#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quorvane {

// One entry of the tray menu, made whole by Item or as the shared Separator.
class TrayMenuItem {
public:
    std::string Text;
    std::function<void()> Action;  // may be empty
    bool IsSeparator = false;
    bool Enabled = true;

    static TrayMenuItem Item(std::string text, std::function<void()> action, bool enabled = true);
    static const TrayMenuItem& Separator();
};

}  // namespace quorvane
