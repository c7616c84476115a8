/*
 * Each Create returns a zeroed structure with its size field set, which Windows requires before it
 * fills one of these in.
 */
#include "core/interop/NativeMethods.h"

namespace quorvane {

WINDOWPLACEMENT WINDOWPLACEMENT::Create() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(WINDOWPLACEMENT);
    return placement;
}

MONITORINFOEX MONITORINFOEX::Create() {
    MONITORINFOEX info{};
    info.CbSize = sizeof(MONITORINFOEX);
    return info;
}

DISPLAY_DEVICE DISPLAY_DEVICE::Create() {
    DISPLAY_DEVICE device{};
    device.Cb = sizeof(DISPLAY_DEVICE);
    return device;
}

}  // namespace quorvane
