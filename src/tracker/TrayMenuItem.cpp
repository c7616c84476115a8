/*
 * Builds menu entries, either clickable ones or the separator.
 */
#include "tracker/TrayMenuItem.h"

#include <utility>

namespace quorvane {

TrayMenuItem TrayMenuItem::Item(std::string text, std::function<void()> action, bool enabled) {
    TrayMenuItem item;
    item.Text = std::move(text);
    item.Action = std::move(action);
    item.Enabled = enabled;
    return item;
}

// One instance, made on the first call and returned by reference; copy it to put it in a list.
const TrayMenuItem& TrayMenuItem::Separator() {
    static const TrayMenuItem separator = [] {
        TrayMenuItem item;
        item.IsSeparator = true;
        return item;
    }();
    return separator;
}

}  // namespace quorvane
