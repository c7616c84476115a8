#include "core/services/WindowEnumerator.h"

#include <memory>
#include <tuple>

#include "core/interop/NativeText.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

constexpr std::int32_t ClassNameCapacity = 256;
constexpr DWORD ImagePathCapacity = 1024;
constexpr std::string_view EditorExeName = "Quorvane.Editor.exe";

// An absent list contains nothing, and absent items within a list are passed over. The whole name
// has to agree apart from case: an item "notepad.exe" covers "Notepad.EXE", while "notepad" does
// not.
bool ListContains(const StringList& list, const std::string& name) {
    if (!list) return false;
    for (const OptString& entry : *list) {
        if (entry && Text::EqualsIgnoreCase(*entry, name)) return true;
    }
    return false;
}

WindowStateKind StateFromShowCmd(std::uint32_t showCmd) {
    switch (showCmd) {
        case 2:  // SW_SHOWMINIMIZED
        case 7:  // SW_SHOWMINNOACTIVE
            return WindowStateKind::Minimized;
        case 3:  // SW_SHOWMAXIMIZED
            return WindowStateKind::Maximized;
        default:
            return WindowStateKind::Normal;
    }
}

RectModel ToRectModel(const RECT& rect) { return RectModel(rect.left, rect.top, rect.right, rect.bottom); }

}  // namespace

LiveWindowList WindowEnumerator::Enumerate(const AppSettings* settings) const {
    LiveWindowList windows;
    const HWND shellWindow = NativeMethods::GetShellWindow();
    NativeMethods::EnumWindows(
        [&](HWND hwnd, LPARAM) {
            // A window that cannot be read, or closes while it is read, is simply not listed.
            try {
                if (!ShouldInclude(hwnd, shellWindow)) return 1;
                DWORD processId = 0;
                NativeMethods::GetWindowThreadProcessId(hwnd, &processId);
                if (processId == 0 || processId == static_cast<std::uint32_t>(OwnProcessId)) return 1;
                auto window = std::make_shared<LiveWindow>();
                window->Hwnd = hwnd;
                window->ProcessId = processId;
                window->ClassName = GetClassName(hwnd);
                window->Title = GetTitle(hwnd);
                window->ExePath = TryGetExePath(processId);
                if (!window->ExePath.empty()) window->ExeName = std::string(PathText::FileNamePart(window->ExePath));
                if (Text::EqualsIgnoreCase(window->ExeName, EditorExeName)) return 1;
                if (settings && IsIgnored(*settings, window->ExeName, window->ClassName)) return 1;
                std::tie(window->State, window->NormalRect) = GetPlacement(hwnd);
                windows.push_back(std::move(window));
            } catch (...) {
            }
            return 1;
        },
        0);
    return windows;
}

bool WindowEnumerator::ShouldInclude(HWND window, HWND shellWindow) {
    if (window == shellWindow) return false;
    if (!NativeMethods::IsWindowVisible(window)) return false;
    if (NativeMethods::GetWindowTextLength(window) == 0) return false;
    if (NativeMethods::GetWindow(window, GetWindowCommand::GW_OWNER) != 0) return false;
    const auto exStyle =
        static_cast<std::uint32_t>(NativeMethods::GetWindowLongPtr(window, GetWindowLongIndex::GWL_EXSTYLE));
    if ((exStyle & NativeMethods::WS_EX_TOOLWINDOW) != 0 && (exStyle & NativeMethods::WS_EX_APPWINDOW) == 0)
        return false;
    std::int32_t cloaked = 0;
    const HRESULT result =
        NativeMethods::DwmGetWindowAttribute(window, DwmWindowAttribute::DWMWA_CLOAKED, &cloaked, sizeof(cloaked));
    return !(result == 0 && cloaked != 0);
}

bool WindowEnumerator::IsIgnored(const AppSettings& settings, const std::string& exeName,
                                 const std::string& className) {
    return ListContains(settings.IgnoredExeNames, exeName) || ListContains(settings.IgnoredClasses, className);
}

std::string WindowEnumerator::GetClassName(HWND window) {
    char16_t buffer[ClassNameCapacity] = {};
    if (NativeMethods::GetClassName(window, buffer, ClassNameCapacity) <= 0) return {};
    return NativeText::FromBuffer(buffer, ClassNameCapacity);
}

std::string WindowEnumerator::GetTitle(HWND window) {
    const std::int32_t length = NativeMethods::GetWindowTextLength(window);
    if (length <= 0) return {};
    // A title that grew since its length was read arrives cut to that length.
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    NativeMethods::GetWindowText(window, buffer.data(), static_cast<std::int32_t>(buffer.size()));
    return NativeText::FromBuffer(buffer.data(), buffer.size());
}

std::string WindowEnumerator::TryGetExePath(std::uint32_t processId) {
    const HANDLE process =
        NativeMethods::OpenProcess(ProcessAccessFlags::PROCESS_QUERY_LIMITED_INFORMATION, 0, processId);
    if (process == 0) return {};
    char16_t buffer[ImagePathCapacity] = {};
    DWORD size = ImagePathCapacity;
    const BOOL queried = NativeMethods::QueryFullProcessImageName(process, 0, buffer, &size);
    NativeMethods::CloseHandle(process);
    if (!queried) return {};
    return NativeText::FromBuffer(buffer, ImagePathCapacity);
}

std::pair<WindowStateKind, RectModel> WindowEnumerator::GetPlacement(HWND window) {
    WINDOWPLACEMENT placement = WINDOWPLACEMENT::Create();
    if (NativeMethods::GetWindowPlacement(window, &placement)) {
        // The normal position is the rectangle the window returns to when restored, so a minimised
        // or maximised window still yields a usable size.
        return {StateFromShowCmd(placement.showCmd), ToRectModel(placement.rcNormalPosition)};
    }
    // Fallback when the placement cannot be read: the current rectangle says nothing about the
    // show state, so Normal is assumed.
    RECT rect;
    if (NativeMethods::GetWindowRect(window, &rect)) return {WindowStateKind::Normal, ToRectModel(rect)};
    return {WindowStateKind::Normal, RectModel{}};
}

}  // namespace quorvane
