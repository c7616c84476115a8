#include "tracker/TrayManager.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "core/logging/Log.h"
#include "core/platform/FileSystem.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"
#include "tracker/WindowsValues.h"

namespace quorvane {

namespace {

// The shell's tip field holds 128 UTF-16 units, one of them for the closing NUL.
constexpr std::size_t TooltipUnits = 127;
constexpr char ClassName[] = "QuorvaneTrayWnd";
// The class keeps a pointer to its name for the life of the process.
constexpr char16_t ClassNameUtf16[] = u"QuorvaneTrayWnd";
constexpr char WindowName[] = "Quorvane";
constexpr char IconFileName[] = "quorvane.ico";
constexpr char ActionFailed[] = "Azione tray fallita";

}  // namespace

// The window procedure captures this, so the object must stay at its address; copying is deleted
// in the header for the same reason.
TrayManager::TrayManager(std::string tooltip, MenuBuilder menuBuilder, Action displayChange, Action doubleClick,
                         HotkeyMapProvider hotkeyMapProvider, HotkeyAction hotkeyAction)
    : tooltip_(Text::TruncateUtf16(tooltip, TooltipUnits)),
      menuBuilder_(std::move(menuBuilder)),
      displayChange_(std::move(displayChange)),
      doubleClick_(std::move(doubleClick)),
      hotkeyMapProvider_(std::move(hotkeyMapProvider)),
      hotkeyAction_(std::move(hotkeyAction)),
      wndProc_([this](TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
          return GuardedWndProc(hwnd, message, wParam, lParam);
      }) {}

// Its WM_DESTROY still finds every member alive.
TrayManager::~TrayManager() { window_.reset(); }

void TrayManager::Run() {
    const TrayHinstance module = NativeTray::GetModuleHandle(nullptr);
    WNDCLASSEX windowClass;
    windowClass.cbSize = sizeof(WNDCLASSEX);
    windowClass.lpfnWndProc = &wndProc_;
    windowClass.hInstance = module;
    windowClass.lpszClassName = ClassNameUtf16;
    NativeTray::RegisterClassEx(windowClass);

    window_.reset(NativeTray::CreateWindowEx(0, ClassName, WindowName, 0, 0, 0, 0, 0, 0, 0, module, 0));
    const TrayHwnd hwnd = window_.get();
    hwnd_.store(hwnd, std::memory_order_release);
    if (hwnd == 0) {
        Log::Write("ERROR", "Creazione finestra tray fallita.");
        return;
    }
    AddIcon();
    // Outside the window procedure too, a failing hotkey map must not end the program.
    SafeInvoke([this] { RegisterHotkeys(); });

    MSG message;
    while (NativeTray::GetMessage(&message, 0, 0, 0) > 0) {
        NativeTray::TranslateMessage(&message);
        NativeTray::DispatchMessage(&message);
    }
}

// Windows binds a hotkey to the thread that owns the window, so the work is posted to that thread
// rather than done here. A request made before the window exists is dropped without loss, since
// Run reads the hotkey map after it stores the handle.
void TrayManager::RequestHotkeyRefresh() {
    const TrayHwnd hwnd = Hwnd();
    if (hwnd != 0) NativeTray::PostMessage(hwnd, WM_APP_REFRESH_HOTKEYS, 0, 0);
}

// An empty action does nothing; whatever an action throws is logged and goes no further, so the
// message loop carries on.
void TrayManager::SafeInvoke(const Action& action) {
    if (!action) return;
    try {
        action();
    } catch (...) {
        Log::Error(ActionFailed, std::current_exception());
    }
}

void TrayManager::AddIcon() {
    iconData_ = NOTIFYICONDATA{};
    iconData_.cbSize = sizeof(NOTIFYICONDATA);
    iconData_.hWnd = Hwnd();
    iconData_.uID = IconId;
    iconData_.uFlags = Nif::Message | Nif::Icon | Nif::Tip;
    iconData_.uCallbackMessage = WM_APP_TRAYICON;
    iconData_.hIcon = LoadAppIcon();
    const std::u16string tip = Text::ToUtf16(tooltip_);
    // The last unit of the tip stays NUL.
    std::copy_n(tip.begin(), std::min(tip.size(), std::size(iconData_.szTip) - 1), iconData_.szTip);
    NativeTray::Shell_NotifyIcon(Nim::Add, &iconData_);
    // Whatever the shell answered, the icon is removed at the end.
    shownIcon_.reset(&iconData_);
}

TrayHicon TrayManager::LoadAppIcon() {
    if (const std::optional<std::string> executable = FileSystem::ExecutablePath()) {
        const std::string path = FileSystem::Join(PathText::FolderPart(*executable), IconFileName);
        if (FileSystem::FileExists(path)) {
            appIcon_.reset(NativeTray::LoadImage(0, path, ImageIcon, 0, 0, Lr::LoadFromFile | Lr::DefaultSize));
            if (appIcon_) return appIcon_.get();
        }
    }
    return NativeTray::LoadIcon(0, IdiApplication);
}

// An exception must not cross into Windows, which would end the process: the menu builder and
// the hotkey map provider run outside SafeInvoke.
TrayLresult TrayManager::GuardedWndProc(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    try {
        return WndProcImpl(hwnd, message, wParam, lParam);
    } catch (...) {
        Log::Error(ActionFailed, std::current_exception());
        return 0;
    }
}

TrayLresult TrayManager::WndProcImpl(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    switch (message) {
        case Wm::Destroy:
            // Windows destroys the window: nothing is left to give back.
            static_cast<void>(window_.release());
            shownIcon_.reset();
            NativeTray::PostQuitMessage(0);
            return 0;
        case Wm::DisplayChange:
            SafeInvoke(displayChange_);
            return 0;
        case Wm::Hotkey:
            if (hotkeyAction_) {
                const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam));
                SafeInvoke([this, id] { hotkeyAction_(id); });
            }
            return 0;
        case WM_APP_TRAYICON:
            OnIconEvent(static_cast<std::uint16_t>(lParam & 0xFFFF));
            return 0;
        case WM_APP_REFRESH_HOTKEYS:
            TakeWaitingRefreshRequests();
            RegisterHotkeys();
            return 0;
        default:
            return NativeTray::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void TrayManager::OnIconEvent(std::uint16_t event) {
    switch (event) {
        case Wm::ContextMenu:
        case Wm::RButtonUp:
            ShowMenu();
            break;
        case Wm::LButtonDblClk:
            SafeInvoke(doubleClick_);
            break;
        default:
            break;
    }
}

std::vector<std::int32_t> TrayManager::RegisteredHotkeyIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& entry : registered_) ids.push_back(entry.first);
    return ids;
}

void TrayManager::RegisterHotkeys() {
    // No map undoes every registration.
    const HotkeyMap map = hotkeyMapProvider_ ? hotkeyMapProvider_().value_or(HotkeyMap{}) : HotkeyMap{};
    const TrayHwnd hwnd = Hwnd();
    // All freed before any registers: a combination may move to another id. Windows keys a
    // registration by window and id, so a changed combination is undone before it is redone.
    std::erase_if(registered_, [&](const auto& held) {
        const auto kept = map.find(held.first);
        if (kept != map.end() && kept->second == held.second) return false;
        NativeTray::UnregisterHotKey(hwnd, held.first);
        return true;
    });
    for (const auto& [id, combination] : map) {
        if (registered_.contains(id)) continue;
        const auto& [modifiers, virtualKey] = combination;
        if (NativeTray::RegisterHotKey(hwnd, id, modifiers | Mod::NoRepeat, virtualKey)) {
            registered_.emplace(id, combination);
        } else {
            Log::Write("WARN",
                       "Hotkey id " + std::to_string(id) + " non registrabile (forse già in uso da un'altra app).");
        }
    }
}

// A burst of file changes posts a request for each; the pass that follows, reading the
// files after these are taken, serves them all. A filtered peek also takes a pending quit
// once no request is left: it goes back, or the loop would never end.
void TrayManager::TakeWaitingRefreshRequests() {
    const std::uint32_t request = WM_APP_REFRESH_HOTKEYS;
    MSG waiting;
    while (NativeTray::PeekMessage(&waiting, Hwnd(), request, request, Pm::Remove) != 0) {
        if (waiting.message == Wm::Quit) {
            NativeTray::PostQuitMessage(static_cast<std::int32_t>(waiting.wParam));
            return;
        }
    }
}

void TrayManager::ShowMenu() {
    const std::vector<TrayMenuItem> items = menuBuilder_();
    const TrayHwnd hwnd = Hwnd();
    UniqueTrayMenu menu(NativeTray::CreatePopupMenu());
    std::map<std::uint32_t, Action> actions;
    std::uint32_t nextId = 1;
    for (const TrayMenuItem& item : items) {
        if (item.IsSeparator) {
            NativeTray::AppendMenu(menu.get(), Mf::Separator, 0, nullptr);
            continue;
        }
        const std::uint32_t flags = item.Enabled ? Mf::String : Mf::Grayed | Mf::Disabled;
        NativeTray::AppendMenu(menu.get(), flags, nextId, item.Text.c_str());
        if (item.Action) actions.emplace(nextId, item.Action);
        ++nextId;
    }
    POINT cursor;
    NativeTray::GetCursorPos(&cursor);
    NativeTray::SetForegroundWindow(hwnd);
    const std::uint32_t trackFlags = Tpm::RightButton | Tpm::ReturnCmd;
    const std::uint32_t chosen =
        NativeTray::TrackPopupMenu(menu.get(), trackFlags, cursor.x, cursor.y, 0, hwnd, nullptr);
    NativeTray::PostMessage(hwnd, Wm::Null, 0, 0);
    // Gone before the chosen action runs.
    menu.reset();
    if (chosen == 0) return;
    if (const auto found = actions.find(chosen); found != actions.end()) SafeInvoke(found->second);
}

}  // namespace quorvane
