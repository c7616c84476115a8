#include "platform/sim/tracker/SimShell.h"

#include <algorithm>

#include "core/text/Text.h"
#include "tracker/WindowsValues.h"

namespace quorvane {

namespace {

constexpr std::uintptr_t HandleStep = 0x10;

bool IsChoosable(const SimMenu& menu, std::uint32_t id) {
    return std::any_of(menu.Items.begin(), menu.Items.end(), [id](const SimMenuItem& item) {
        return item.Id == id && (item.Flags & (Mf::Separator | Mf::Grayed | Mf::Disabled)) == 0;
    });
}

}  // namespace

SimShell& SimShell::Instance() {
    static SimShell* const shell = new SimShell;
    return *shell;
}

void SimShell::Reset() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    classes_.clear();
    windows_.clear();
    queue_.clear();
    posts_.clear();
    defaults_.clear();
    quitPending_ = false;
    quitCode_.reset();
    failWindowCreation_ = false;
    failNextGetMessage_ = false;
    getMessageTimedOut_ = false;
    refuseIcons_ = false;
    failGetCursorPos_ = false;
    steps_.clear();
    iconCalls_.clear();
    icons_.clear();
    heldElsewhere_.clear();
    hotkeyCalls_.clear();
    hotkeys_.clear();
    iconFiles_.clear();
    loadImageCalls_.clear();
    loadedIcons_.clear();
    cursor_ = POINT{};
    chosenCommand_ = 0;
    chooser_ = nullptr;
    menus_.clear();
    foreground_ = 0;
    nextHandle_ = 0x10010;
    posted_.notify_all();
}

void SimShell::ClearRecords() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    iconCalls_.clear();
    hotkeyCalls_.clear();
    loadImageCalls_.clear();
    posts_.clear();
    defaults_.clear();
    std::erase_if(menus_, [](const SimMenu& menu) { return menu.Destroyed; });
}

void SimShell::FailWindowCreation() {
    std::lock_guard lock(mutex_);
    failWindowCreation_ = true;
}

void SimShell::FailNextGetMessage() {
    std::lock_guard lock(mutex_);
    failNextGetMessage_ = true;
}

void SimShell::RefuseIcons() {
    std::lock_guard lock(mutex_);
    refuseIcons_ = true;
}

void SimShell::FailGetCursorPos() {
    std::lock_guard lock(mutex_);
    failGetCursorPos_ = true;
}

void SimShell::HoldHotkeyElsewhere(std::uint32_t modifiers, std::uint32_t virtualKey) {
    std::lock_guard lock(mutex_);
    heldElsewhere_.emplace(modifiers & ~Mod::NoRepeat, virtualKey);
}

TrayHicon SimShell::AddIconFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    const TrayHicon icon = nextHandle_;
    nextHandle_ += HandleStep;
    iconFiles_[path] = icon;
    return icon;
}

void SimShell::SetCursorPos(POINT point) {
    std::lock_guard lock(mutex_);
    cursor_ = point;
}

void SimShell::ChooseCommand(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    chosenCommand_ = id;
    chooser_ = nullptr;
}

void SimShell::ChooseWith(std::function<std::uint32_t(const SimMenu&)> chooser) {
    std::lock_guard lock(mutex_);
    chooser_ = std::move(chooser);
}

void SimShell::ChooseItem(std::string text) {
    ChooseWith([text = std::move(text)](const SimMenu& menu) -> std::uint32_t {
        const auto item = std::find_if(menu.Items.begin(), menu.Items.end(),
                                       [&](const SimMenuItem& candidate) { return candidate.Text == text; });
        return item != menu.Items.end() ? static_cast<std::uint32_t>(item->Id) : 0;
    });
}

void SimShell::Script(std::vector<std::function<void()>> steps) {
    std::lock_guard lock(mutex_);
    for (auto& step : steps) steps_.push_back(std::move(step));
    posted_.notify_all();
}

std::int32_t SimShell::Post(std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    std::lock_guard lock(mutex_);
    const TrayHwnd hwnd = LastWindow();
    if (FindLiveWindow(hwnd) == nullptr) return 0;
    queue_.push_back(SimMessage{hwnd, message, wParam, lParam});
    posted_.notify_all();
    return 1;
}

TrayLresult SimShell::Send(std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    TrayHwnd hwnd = 0;
    WndProc procedure;
    {
        std::lock_guard lock(mutex_);
        hwnd = LastWindow();
        procedure = ProcedureOf(hwnd);
    }
    return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
}

TrayHwnd SimShell::WaitForWindow(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    posted_.wait_for(lock, timeout, [this] { return !windows_.empty(); });
    return LastWindow();
}

void SimShell::Mark(const std::string& name) {
    std::lock_guard lock(mutex_);
    calls_.push_back(name);
}

std::vector<std::string> SimShell::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<SimWindowClass> SimShell::WindowClasses() const {
    std::lock_guard lock(mutex_);
    return classes_;
}

std::optional<SimTrayWindow> SimShell::Window() const {
    std::lock_guard lock(mutex_);
    if (windows_.empty()) return std::nullopt;
    return windows_.back();
}

std::vector<SimIconCall> SimShell::IconCalls() const {
    std::lock_guard lock(mutex_);
    return iconCalls_;
}

std::vector<NOTIFYICONDATA> SimShell::Icons() const {
    std::lock_guard lock(mutex_);
    return icons_;
}

std::vector<SimHotkeyCall> SimShell::HotkeyCalls() const {
    std::lock_guard lock(mutex_);
    return hotkeyCalls_;
}

std::vector<SimHotkey> SimShell::Hotkeys() const {
    std::lock_guard lock(mutex_);
    return hotkeys_;
}

std::vector<SimMenu> SimShell::Menus() const {
    std::lock_guard lock(mutex_);
    return menus_;
}

std::vector<SimMessage> SimShell::Posted() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

std::vector<SimMessage> SimShell::DefWindowProcCalls() const {
    std::lock_guard lock(mutex_);
    return defaults_;
}

std::vector<SimLoadImageCall> SimShell::LoadImageCalls() const {
    std::lock_guard lock(mutex_);
    return loadImageCalls_;
}

std::vector<TrayHicon> SimShell::LoadedIcons() const {
    std::lock_guard lock(mutex_);
    return loadedIcons_;
}

TrayHwnd SimShell::ForegroundWindow() const {
    std::lock_guard lock(mutex_);
    return foreground_;
}

std::optional<std::int32_t> SimShell::QuitCode() const {
    std::lock_guard lock(mutex_);
    return quitCode_;
}

bool SimShell::GetMessageTimedOut() const {
    std::lock_guard lock(mutex_);
    return getMessageTimedOut_;
}

std::uint16_t SimShell::RegisterClass(const WNDCLASSEX& windowClass) {
    std::lock_guard lock(mutex_);
    calls_.push_back("RegisterClassEx");
    const std::string name =
        windowClass.lpszClassName != nullptr ? Text::ToUtf8(windowClass.lpszClassName) : std::string();
    const bool exists = std::any_of(classes_.begin(), classes_.end(), [&](const SimWindowClass& known) {
        return known.ClassName == name && known.Record.hInstance == windowClass.hInstance;
    });
    if (windowClass.cbSize != sizeof(WNDCLASSEX) || name.empty() || windowClass.lpfnWndProc == nullptr || exists) {
        return 0;
    }
    const auto atom = static_cast<std::uint16_t>(0xC000 + classes_.size());
    classes_.push_back(SimWindowClass{windowClass, name, *windowClass.lpfnWndProc, atom});
    return atom;
}

TrayHwnd SimShell::CreateWindow(SimTrayWindow window) {
    std::lock_guard lock(mutex_);
    calls_.push_back("CreateWindowEx");
    // Classes are found by name within the module that registered them.
    const bool registered = std::any_of(classes_.begin(), classes_.end(), [&](const SimWindowClass& known) {
        return known.ClassName == window.ClassName && known.Record.hInstance == window.Instance;
    });
    if (failWindowCreation_ || !registered) return 0;
    window.Hwnd = nextHandle_;
    nextHandle_ += HandleStep;
    windows_.push_back(window);
    posted_.notify_all();
    return window.Hwnd;
}

TrayLresult SimShell::DefaultProcedure(const SimMessage& message) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("DefWindowProc");
        defaults_.push_back(message);
    }
    if (message.Message == Wm::Close) {
        DestroyWindow(message.Hwnd);
        return 0;
    }
    return DefWindowProcResult;
}

std::int32_t SimShell::DestroyWindow(TrayHwnd hwnd) {
    WndProc procedure;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("DestroyWindow");
        SimTrayWindow* window = FindLiveWindow(hwnd);
        if (window == nullptr) return 0;
        procedure = ProcedureOf(hwnd);
        window->Destroyed = true;
        // Windows frees the hotkeys of a destroyed window.
        std::erase_if(hotkeys_, [hwnd](const SimHotkey& hotkey) { return hotkey.Hwnd == hwnd; });
    }
    if (procedure) procedure(hwnd, Wm::Destroy, 0, 0);
    return 1;
}

std::int32_t SimShell::GetMessage(MSG* message) {
    std::unique_lock lock(mutex_);
    calls_.push_back("GetMessage");
    if (failNextGetMessage_) {
        failNextGetMessage_ = false;
        return -1;
    }
    for (;;) {
        if (!queue_.empty()) {
            Deliver(queue_.front(), message);
            queue_.pop_front();
            return 1;
        }
        // As in Windows, a pending quit comes after the posted messages.
        if (quitPending_) {
            quitPending_ = false;
            *message = MSG{};
            message->message = Wm::Quit;
            message->wParam = static_cast<TrayWparam>(quitCode_.value_or(0));
            return 0;
        }
        if (!steps_.empty()) {
            const std::function<void()> step = std::move(steps_.front());
            steps_.pop_front();
            lock.unlock();
            step();
            lock.lock();
            continue;
        }
        const bool woken = posted_.wait_for(lock, GetMessageTimeout,
                                            [this] { return !queue_.empty() || quitPending_ || !steps_.empty(); });
        if (!woken) {
            getMessageTimedOut_ = true;
            return -1;
        }
    }
}

std::int32_t SimShell::PeekMessage(MSG* message, const SimMessageFilter& filter, std::uint32_t removeFlags) {
    std::lock_guard lock(mutex_);
    calls_.push_back("PeekMessage");
    const auto found = std::find_if(queue_.begin(), queue_.end(), [&](const SimMessage& m) { return filter.Takes(m); });
    if (found == queue_.end()) return 0;
    Deliver(*found, message);
    if ((removeFlags & Pm::Remove) != 0) queue_.erase(found);
    return 1;
}

void SimShell::Deliver(const SimMessage& queued, MSG* message) const {
    *message = MSG{};
    message->hwnd = queued.Hwnd;
    message->message = queued.Message;
    message->wParam = queued.WParam;
    message->lParam = queued.LParam;
    message->pt = cursor_;
}

TrayLresult SimShell::DispatchMessage(const MSG& message) {
    WndProc procedure;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("DispatchMessage");
        procedure = ProcedureOf(message.hwnd);
    }
    return procedure ? procedure(message.hwnd, message.message, message.wParam, message.lParam) : 0;
}

void SimShell::PostQuitMessage(std::int32_t exitCode) {
    std::lock_guard lock(mutex_);
    calls_.push_back("PostQuitMessage");
    quitPending_ = true;
    quitCode_ = exitCode;
    posted_.notify_all();
}

std::int32_t SimShell::PostMessage(const SimMessage& message) {
    std::lock_guard lock(mutex_);
    calls_.push_back("PostMessage");
    posts_.push_back(message);
    if (message.Hwnd != 0 && FindLiveWindow(message.Hwnd) == nullptr) return 0;
    queue_.push_back(message);
    posted_.notify_all();
    return 1;
}

TrayHicon SimShell::LoadIcon(TrayHinstance instance, std::uintptr_t resourceId) {
    std::lock_guard lock(mutex_);
    calls_.push_back("LoadIcon");
    return instance == 0 && resourceId == IdiApplication ? ApplicationIcon : 0;
}

std::uintptr_t SimShell::LoadImage(SimLoadImageCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back("LoadImage");
    loadImageCalls_.push_back(call);
    if (call.Type != ImageIcon || (call.Flags & Lr::LoadFromFile) == 0) return 0;
    const auto file = iconFiles_.find(call.Name);
    if (file == iconFiles_.end()) return 0;
    loadedIcons_.push_back(file->second);
    return file->second;
}

std::int32_t SimShell::DestroyIcon(TrayHicon icon) {
    std::lock_guard lock(mutex_);
    calls_.push_back("DestroyIcon");
    // A shared icon, such as the application icon, is no loaded one: its destruction fails.
    const auto loaded = std::find(loadedIcons_.begin(), loadedIcons_.end(), icon);
    if (loaded == loadedIcons_.end()) return 0;
    loadedIcons_.erase(loaded);
    return 1;
}

std::int32_t SimShell::GetCursorPos(POINT* point) {
    std::lock_guard lock(mutex_);
    calls_.push_back("GetCursorPos");
    if (failGetCursorPos_) return 0;
    *point = cursor_;
    return 1;
}

std::int32_t SimShell::SetForegroundWindow(TrayHwnd hwnd) {
    std::lock_guard lock(mutex_);
    calls_.push_back("SetForegroundWindow");
    if (FindLiveWindow(hwnd) == nullptr) return 0;
    foreground_ = hwnd;
    return 1;
}

TrayHmenu SimShell::CreatePopupMenu() {
    std::lock_guard lock(mutex_);
    calls_.push_back("CreatePopupMenu");
    SimMenu menu;
    menu.Handle = nextHandle_;
    nextHandle_ += HandleStep;
    menus_.push_back(menu);
    return menu.Handle;
}

std::int32_t SimShell::AppendMenu(TrayHmenu handle, SimMenuItem item) {
    std::lock_guard lock(mutex_);
    calls_.push_back("AppendMenu");
    SimMenu* menu = FindMenu(handle);
    if (menu == nullptr) return 0;
    menu->Items.push_back(std::move(item));
    return 1;
}

std::uint32_t SimShell::TrackPopupMenu(TrayHmenu handle, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                       TrayHwnd hwnd) {
    SimMenu shown;
    std::function<std::uint32_t(const SimMenu&)> chooser;
    std::uint32_t chosen = 0;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("TrackPopupMenu");
        SimMenu* menu = FindMenu(handle);
        if (menu == nullptr || FindLiveWindow(hwnd) == nullptr) return 0;
        menu->Shown = true;
        menu->TrackFlags = flags;
        menu->X = x;
        menu->Y = y;
        menu->Owner = hwnd;
        menu->OwnerWasForeground = foreground_ == hwnd;
        shown = *menu;
        chooser = chooser_;
        chosen = chosenCommand_;
    }
    if (chooser) chosen = chooser(shown);
    if (!IsChoosable(shown, chosen)) chosen = 0;
    std::lock_guard lock(mutex_);
    if (SimMenu* menu = FindMenu(handle)) menu->Result = chosen;
    if ((flags & Tpm::ReturnCmd) != 0) return chosen;
    // Without Tpm::ReturnCmd the choice arrives as Wm::Command and the result only says whether
    // there was one.
    if (chosen != 0) {
        queue_.push_back(SimMessage{hwnd, Wm::Command, chosen, 0});
        posted_.notify_all();
    }
    return chosen != 0 ? 1 : 0;
}

std::int32_t SimShell::DestroyMenu(TrayHmenu handle) {
    std::lock_guard lock(mutex_);
    calls_.push_back("DestroyMenu");
    SimMenu* menu = FindMenu(handle);
    if (menu == nullptr) return 0;
    menu->Destroyed = true;
    return 1;
}

std::int32_t SimShell::NotifyIcon(std::uint32_t message, const NOTIFYICONDATA& data) {
    std::lock_guard lock(mutex_);
    calls_.push_back("Shell_NotifyIcon");
    const auto shown = std::find_if(icons_.begin(), icons_.end(), [&](const NOTIFYICONDATA& icon) {
        return icon.hWnd == data.hWnd && icon.uID == data.uID;
    });
    std::int32_t result = 0;
    if (message == Nim::Add && shown == icons_.end() && !refuseIcons_) {
        icons_.push_back(data);
        result = 1;
    } else if (message == Nim::Modify && shown != icons_.end()) {
        *shown = data;
        result = 1;
    } else if (message == Nim::Delete && shown != icons_.end()) {
        icons_.erase(shown);
        result = 1;
    }
    iconCalls_.push_back(SimIconCall{message, data, result});
    return result;
}

std::int32_t SimShell::RegisterHotKey(TrayHwnd hwnd, std::int32_t id, std::uint32_t modifiers,
                                      std::uint32_t virtualKey) {
    std::lock_guard lock(mutex_);
    calls_.push_back("RegisterHotKey");
    const std::pair combination{modifiers & ~Mod::NoRepeat, virtualKey};
    const bool held = heldElsewhere_.contains(combination) ||
                      std::any_of(hotkeys_.begin(), hotkeys_.end(), [&](const SimHotkey& hotkey) {
                          return std::pair{hotkey.Modifiers & ~Mod::NoRepeat, hotkey.VirtualKey} == combination;
                      });
    const std::int32_t result = held ? 0 : 1;
    if (!held) hotkeys_.push_back(SimHotkey{hwnd, id, modifiers, virtualKey});
    hotkeyCalls_.push_back(SimHotkeyCall{true, hwnd, id, modifiers, virtualKey, result});
    return result;
}

std::int32_t SimShell::UnregisterHotKey(TrayHwnd hwnd, std::int32_t id) {
    std::lock_guard lock(mutex_);
    calls_.push_back("UnregisterHotKey");
    const auto held = std::find_if(hotkeys_.begin(), hotkeys_.end(),
                                   [&](const SimHotkey& hotkey) { return hotkey.Hwnd == hwnd && hotkey.Id == id; });
    const std::int32_t result = held != hotkeys_.end() ? 1 : 0;
    if (held != hotkeys_.end()) hotkeys_.erase(held);
    hotkeyCalls_.push_back(SimHotkeyCall{false, hwnd, id, 0, 0, result});
    return result;
}

void SimShell::Record(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

SimTrayWindow* SimShell::FindLiveWindow(TrayHwnd hwnd) {
    const auto window = std::find_if(windows_.begin(), windows_.end(), [hwnd](const SimTrayWindow& candidate) {
        return candidate.Hwnd == hwnd && !candidate.Destroyed;
    });
    return window != windows_.end() ? &*window : nullptr;
}

SimMenu* SimShell::FindMenu(TrayHmenu handle) {
    const auto menu = std::find_if(menus_.begin(), menus_.end(), [handle](const SimMenu& candidate) {
        return candidate.Handle == handle && !candidate.Destroyed;
    });
    return menu != menus_.end() ? &*menu : nullptr;
}

WndProc SimShell::ProcedureOf(TrayHwnd hwnd) {
    const SimTrayWindow* window = FindLiveWindow(hwnd);
    if (window == nullptr) return nullptr;
    for (const SimWindowClass& known : classes_) {
        if (known.ClassName == window->ClassName && known.Record.hInstance == window->Instance) return known.Procedure;
    }
    return nullptr;
}

TrayHwnd SimShell::LastWindow() const { return windows_.empty() ? 0 : windows_.back().Hwnd; }

}  // namespace quorvane
