#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tracker/NativeTray.h"
#include "tracker/TrayMenuItem.h"
#include "tracker/WindowsValues.h"

namespace quorvane {

// The hidden tray window with its icon, popup menu, hotkeys and message loop. Knows nothing
// of workspaces: the application hands it a tooltip and five callbacks.
class TrayManager {
public:
    using MenuBuilder = std::function<std::vector<TrayMenuItem>()>;
    using Action = std::function<void()>;
    // Hotkey id -> (modifiers, virtual key); std::nullopt stands for "no map".
    using HotkeyMap = std::map<std::int32_t, std::pair<std::uint32_t, std::uint32_t>>;
    using HotkeyMapProvider = std::function<std::optional<HotkeyMap>()>;
    using HotkeyAction = std::function<void(std::int32_t)>;

    static constexpr std::uint32_t WM_APP_TRAYICON = Wm::App + 1;
    static constexpr std::uint32_t WM_APP_REFRESH_HOTKEYS = Wm::App + 2;
    static constexpr std::uint32_t IconId = 1;

    TrayManager(std::string tooltip, MenuBuilder menuBuilder, Action displayChange, Action doubleClick,
                HotkeyMapProvider hotkeyMapProvider, HotkeyAction hotkeyAction);
    TrayManager(const TrayManager&) = delete;
    TrayManager& operator=(const TrayManager&) = delete;
    // Destroys a window that the loop left (GetMessage failing ends it without WM_DESTROY),
    // removes an icon still shown, and destroys the icon it loaded.
    ~TrayManager();

    // Window, icon, hotkeys, then the message loop; returns when the loop ends, or at once
    // when the window cannot be created.
    void Run();
    // Any thread: posts WM_APP+2 when the window exists.
    void RequestHotkeyRefresh();
    TrayHwnd Hwnd() const { return hwnd_.load(std::memory_order_acquire); }

    const std::string& Tooltip() const { return tooltip_; }
    // The ids whose registration is in force, in id order.
    std::vector<std::int32_t> RegisteredHotkeyIds() const;

    static void SafeInvoke(const Action& action);

private:
    void AddIcon();
    // The icon file's icon, kept in appIcon_, else the system's shared application icon.
    TrayHicon LoadAppIcon();
    // The procedure given to the window class: WndProcImpl, catching what escapes it.
    TrayLresult GuardedWndProc(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam);
    TrayLresult WndProcImpl(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam);
    // The icon's callback, by the event in the low word of lParam.
    void OnIconEvent(std::uint16_t event);
    // Asks for the map first and then changes only the ids whose combination changed, so a
    // slot claimed before and after the pass stays registered while the files are read.
    void RegisterHotkeys();
    // Takes the refresh requests waiting in the queue, which the next pass serves.
    void TakeWaitingRefreshRequests();
    void ShowMenu();

    std::string tooltip_;
    MenuBuilder menuBuilder_;
    Action displayChange_;
    Action doubleClick_;
    HotkeyMapProvider hotkeyMapProvider_;
    HotkeyAction hotkeyAction_;
    HotkeyMap registered_;
    WndProc wndProc_;
    // Published for RequestHotkeyRefresh; it outlives the window, whose owner is window_.
    std::atomic<TrayHwnd> hwnd_{0};
    UniqueTrayWindow window_;
    // Released in reverse: the icon leaves the notification area before its handle goes.
    UniqueTrayIcon appIcon_;
    NOTIFYICONDATA iconData_{};
    ShownTrayIcon shownIcon_;
};

}  // namespace quorvane
