#include "core/services/MonitorService.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/interop/NativeText.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

constexpr std::int32_t DefaultDpi = 96;

// Goes through unsigned arithmetic, where overflow wraps by definition; the same sum on signed
// values would be undefined. 2147483647 + 1 gives -2147483648.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t WrappingSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

RectModel Offset(const RectModel& rect, std::int32_t dx, std::int32_t dy) {
    return RectModel(WrappingAdd(rect.Left, dx), WrappingAdd(rect.Top, dy), WrappingAdd(rect.Right, dx),
                     WrappingAdd(rect.Bottom, dy));
}

// Halfway values go to the even integer; results beyond 32 bits saturate.
std::int32_t RoundToEven(double value) {
    // Follows the current rounding mode, which is to-even by default: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The limits are tested before the cast, since casting a double beyond the 32-bit range is
    // undefined.
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

std::int32_t DpiOf(HMONITOR monitor) {
    std::uint32_t dpiX = 0;
    std::uint32_t dpiY = 0;
    const HRESULT result = NativeMethods::GetDpiForMonitor(monitor, MonitorDpiType::MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    // A failed call or a DPI of 0 falls back to the default, so that RescaleForDpi does not get 0
    // for a live monitor.
    return result == 0 && dpiX != 0 ? static_cast<std::int32_t>(dpiX) : DefaultDpi;
}

RectModel ToRectModel(const RECT& rect) { return RectModel(rect.left, rect.top, rect.right, rect.bottom); }

std::string SignatureOf(const std::vector<std::shared_ptr<MonitorInfoModel>>& monitors) {
    // Sorting pointers leaves the caller's list in its own order and copies no text.
    std::vector<const OptString*> ids;
    ids.reserve(monitors.size());
    for (const auto& monitor : monitors) ids.push_back(&Required(monitor, "Monitor").StableId);
    // An absent identity sorts before every other; equal ones keep their order.
    std::stable_sort(ids.begin(), ids.end(), [](const OptString* a, const OptString* b) {
        // Testing b first makes two absent identities count as equal, which a sort comparison must
        // do.
        if (!*b) return false;
        if (!*a) return true;
        return Text::CompareIgnoreCase(**a, **b) < 0;
    });
    std::string signature;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The separator depends on position alone, so an absent identity still keeps its slot:
        // absent, A and B give "|A|B".
        if (i > 0) signature += '|';
        if (*ids[i]) signature += **ids[i];
    }
    return signature;
}

}  // namespace

MonitorList MonitorService::GetMonitors() const {
    MonitorList monitors;
    NativeMethods::EnumDisplayMonitors(
        0, nullptr,
        [&monitors](HMONITOR handle, HDC, RECT*, LPARAM) {
            MONITORINFOEX info = MONITORINFOEX::Create();
            // Returning 1 goes on to the next monitor, so one that cannot be read is left out
            // without ending the enumeration.
            if (!NativeMethods::GetMonitorInfo(handle, &info)) return 1;
            auto monitor = std::make_shared<MonitorInfoModel>();
            monitor->DeviceName = NativeText::FromBuffer(info.Device, std::size(info.Device));
            monitor->StableId = BuildStableId(*monitor->DeviceName, info.Monitor);
            monitor->BoundsVirtual = ToRectModel(info.Monitor);
            monitor->WorkAreaVirtual = ToRectModel(info.Work);
            monitor->Dpi = DpiOf(handle);
            monitor->IsPrimary = (info.Flags & NativeMethods::MONITORINFOF_PRIMARY) != 0;
            monitors.push_back(std::move(monitor));
            return 1;
        },
        0);
    return monitors;
}

std::string MonitorService::BuildStableId(const std::string& deviceName, const RECT& monitorRect) {
    try {
        DISPLAY_DEVICE device = DISPLAY_DEVICE::Create();
        const std::u16string name = Text::ToUtf16(deviceName);
        if (NativeMethods::EnumDisplayDevices(name.c_str(), 0, &device, NativeMethods::EDD_GET_DEVICE_INTERFACE_NAME)) {
            std::string interfaceName = NativeText::FromBuffer(device.DeviceID, std::size(device.DeviceID));
            // A blank name identifies nothing, so it leads to the fallback as a failed call does.
            if (!Text::TrimUnicodeWhiteSpace(interfaceName).empty()) return interfaceName;
        }
    } catch (...) {
        // Any trouble reading the interface name leaves the identity to the fallback.
    }
    // The fallback joins device name and pixel size, as in "name|1920x1080", so this identity
    // changes with the resolution.
    const RectModel bounds = ToRectModel(monitorRect);
    return deviceName + "|" + std::to_string(bounds.Width()) + "x" + std::to_string(bounds.Height());
}

std::string MonitorService::Signature(const ObjectList<MonitorInfoModel>& monitors) {
    return SignatureOf(Required(monitors, "Monitors"));
}

std::string MonitorService::Signature(const MonitorList& monitors) { return SignatureOf(monitors); }

RectModel MonitorService::ToMonitorRelative(const RectModel& rect, const MonitorInfoModel& monitor) {
    const RectModel& bounds = Required(monitor.BoundsVirtual, "BoundsVirtual");
    // With bounds starting at 1920, edges at 2000 and 2800 become 80 and 880. Both edges shift by
    // the same amount, so the size stays.
    return Offset(rect, WrappingSub(0, bounds.Left), WrappingSub(0, bounds.Top));
}

RectModel MonitorService::FromMonitorRelative(const RectModel& rect, const RectModel& bounds) {
    return Offset(rect, bounds.Left, bounds.Top);
}

RectModel MonitorService::RescaleForDpi(const RectModel& rect, std::int32_t fromDpi, std::int32_t toDpi) {
    // Without two positive DPI values there is no usable ratio, so the rectangle comes back
    // unscaled.
    if (fromDpi <= 0 || toDpi <= 0 || fromDpi == toDpi) return rect.Clone();
    const double scale = static_cast<double>(toDpi) / static_cast<double>(fromDpi);
    const std::int32_t left = RoundToEven(rect.Left * scale);
    const std::int32_t top = RoundToEven(rect.Top * scale);
    // Width and height are rounded on their own, so equal sizes stay equal at any position. From
    // 96 to 120 DPI, left 101 and width 801 become 126 and 1001, so right is 1127; scaling the
    // right edge 902 directly would give 1128.
    const std::int32_t width = RoundToEven(rect.Width() * scale);
    const std::int32_t height = RoundToEven(rect.Height() * scale);
    return RectModel(left, top, WrappingAdd(left, width), WrappingAdd(top, height));
}

bool MonitorService::IsRectVisibleOnAny(const RectModel& rect, const MonitorList& monitors, double minimumFraction) {
    const std::int64_t area = std::int64_t{std::max(1, rect.Width())} * std::int64_t{std::max(1, rect.Height())};
    for (const auto& monitor : monitors) {
        const RectModel& bounds = Required(Required(monitor, "Monitor").BoundsVirtual, "BoundsVirtual");
        // Wide enough that edges far apart cannot wrap into a false overlap.
        const std::int64_t overlapWidth = std::max<std::int64_t>(
            0, std::int64_t{std::min(rect.Right, bounds.Right)} - std::max(rect.Left, bounds.Left));
        const std::int64_t overlapHeight = std::max<std::int64_t>(
            0, std::int64_t{std::min(rect.Bottom, bounds.Bottom)} - std::max(rect.Top, bounds.Top));
        const std::uint64_t overlap =
            static_cast<std::uint64_t>(overlapWidth) * static_cast<std::uint64_t>(overlapHeight);
        if (overlap > 0 && static_cast<double>(overlap) / static_cast<double>(area) >= minimumFraction) return true;
    }
    return false;
}

}  // namespace quorvane
