/*
 * Keeps a simulated Windows shell in one State object: a call locks the mutex, adds itself to the
 * records, then changes or reads the state and returns a Windows-style result, usually 0 for
 * failure. Messages travel from Post, PostMessage or TrackPopupMenu into one queue, out through
 * GetMessage or PeekMessage, and on through DispatchMessage to the procedure copied when the class
 * was registered. Window procedures, script steps and menu choosers run with the mutex free,
 * because they may call back into the shell and the mutex is not recursive. The State helpers
 * defined here take no lock themselves, so their caller must hold it.
 */
#include "platform/sim/tracker/SimShell.h"

#include <algorithm>

#include "core/text/Text.h"
#include "platform/sim/tracker/SimShellState.h"
#include "tracker/WindowsValues.h"

namespace quorvane {

namespace {

// Distance between two handles: three in a row starting at h are h, h + 0x10 and h + 0x20.
constexpr std::uintptr_t HandleStep = 0x10;

// One blocking flag is enough to refuse an item: an entry with the wanted id and Mf::Grayed does
// not count, but a later enabled entry with the same id still does.
bool IsChoosable(const SimMenu& menu, std::uint32_t id) {
    return std::any_of(menu.Items.begin(), menu.Items.end(), [id](const SimMenuItem& item) {
        return item.Id == id && (item.Flags & (Mf::Separator | Mf::Grayed | Mf::Disabled)) == 0;
    });
}

}  // namespace

// The state lives on the heap because the header only declares State; its full definition is
// needed here.
SimShell::SimShell() : state_(new State) {}

// The static pointer is set once, even when several threads get here first, and the object is
// never deleted, so threads that are still running at process exit can go on using it.
SimShell& SimShell::Instance() {
    static SimShell* const shell = new SimShell;
    return *shell;
}

// Replaces the contents but not the State object, so a thread blocked in GetMessage or
// WaitForWindow keeps a valid pointer. Pointers into the old windows or menus become invalid.
void SimShell::Reset() {
    std::lock_guard lock(mutex_);
    *state_ = State{};
    // Makes the waiting threads test their conditions again, now against the fresh state.
    posted_.notify_all();
}

void SimShell::ClearRecords() {
    std::lock_guard lock(mutex_);
    state_->Calls.clear();
    state_->IconCalls.clear();
    state_->HotkeyCalls.clear();
    state_->LoadIconCalls.clear();
    state_->LoadImageCalls.clear();
    state_->GetMessageFilters.clear();
    state_->Posts.clear();
    state_->Defaults.clear();
    // Menus are both record and state, so only the destroyed ones go; a live one must stay for
    // FindMenu to find it when it is filled, shown or destroyed later.
    std::erase_if(state_->Menus, [](const SimMenu& menu) { return menu.Destroyed; });
}

// Stays in force for every later CreateWindow until Reset.
void SimShell::FailWindowCreation() {
    std::lock_guard lock(mutex_);
    state_->FailWindowCreation = true;
}

// Works once: the GetMessage that fails because of it clears it again.
void SimShell::FailNextGetMessage() {
    std::lock_guard lock(mutex_);
    state_->FailNextGetMessage = true;
}

// Affects adding only; icons already shown can still be modified and deleted.
void SimShell::RefuseIcons() {
    std::lock_guard lock(mutex_);
    state_->RefuseIcons = true;
}

void SimShell::FailGetCursorPos() {
    std::lock_guard lock(mutex_);
    state_->FailGetCursorPos = true;
}

void SimShell::HoldHotkeyElsewhere(std::uint32_t modifiers, std::uint32_t virtualKey) {
    std::lock_guard lock(mutex_);
    // Mod::NoRepeat is stripped here and again in RegisterHotKey, so a combination held with the
    // flag also blocks a registration without it, and the other way round.
    state_->HeldElsewhere.emplace(modifiers & ~Mod::NoRepeat, virtualKey);
}

// Adding the same path again gives it a new handle for later loads, while entries already in
// LoadedIcons keep the old one.
TrayHicon SimShell::AddIconFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    const TrayHicon icon = state_->NewHandle();
    state_->IconFiles[path] = icon;
    return icon;
}

void SimShell::SetCursorPos(POINT point) {
    std::lock_guard lock(mutex_);
    state_->Cursor = point;
}

void SimShell::ChooseCommand(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    state_->ChosenCommand = id;
    // A chooser takes precedence over ChosenCommand in TrackPopupMenu, so one set earlier has to
    // go for this id to count.
    state_->Chooser = nullptr;
}

// ChosenCommand is left as it was: after ChooseCommand(7), a chooser decides, and passing an empty
// function later brings 7 back.
void SimShell::ChooseWith(std::function<std::uint32_t(const SimMenu&)> chooser) {
    std::lock_guard lock(mutex_);
    state_->Chooser = std::move(chooser);
}

void SimShell::ChooseItem(std::string text) {
    ChooseWith([text = std::move(text)](const SimMenu& menu) -> std::uint32_t {
        // Text is optional, and an item without text equals no string, not even an empty one. The
        // first match is final: if it is grayed, TrackPopupMenu turns the choice into 0 and does
        // not look for a second item with the same text.
        const auto item = std::find_if(menu.Items.begin(), menu.Items.end(),
                                       [&](const SimMenuItem& candidate) { return candidate.Text == text; });
        return item != menu.Items.end() ? static_cast<std::uint32_t>(item->Id) : 0;
    });
}

void SimShell::Script(std::vector<std::function<void()>> steps) {
    std::lock_guard lock(mutex_);
    for (auto& step : steps) state_->Steps.push_back(std::move(step));
    // Wakes a GetMessage that is already waiting, so that it looks for work again.
    posted_.notify_all();
}

// Unlike PostMessage this leaves no trace in Calls() or Posted(), which keeps the test's own
// messages apart from those of the code under test. Returns 0 when there is no window or the last
// one is destroyed; it does not fall back to an older live window.
std::int32_t SimShell::Post(std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    std::lock_guard lock(mutex_);
    const TrayHwnd hwnd = state_->LastWindow();
    if (state_->FindLiveWindow(hwnd) == nullptr) return 0;
    state_->Queue.push_back(SimMessage{hwnd, message, wParam, lParam});
    posted_.notify_all();
    return 1;
}

// Bypasses the queue, so the message overtakes everything posted before it. Returns 0 without a
// call when the last window is missing or destroyed.
TrayLresult SimShell::Send(std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    TrayHwnd hwnd = 0;
    WndProc procedure;
    {
        std::lock_guard lock(mutex_);
        hwnd = state_->LastWindow();
        // A copy is taken under the lock, so the call below does not depend on the class list
        // staying unchanged.
        procedure = state_->ProcedureOf(hwnd);
    }
    return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
}

TrayHwnd SimShell::WaitForWindow(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // A window made before the call satisfies this at once, even one destroyed since, because
    // destroyed windows stay in the list.
    posted_.wait_for(lock, timeout, [this] { return !state_->Windows.empty(); });
    return state_->LastWindow();
}

void SimShell::Mark(const std::string& name) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back(name);
}

// Like the other record getters, returns a copy, so a test can go through it while the loop's
// thread keeps adding entries.
std::vector<std::string> SimShell::Calls() const {
    std::lock_guard lock(mutex_);
    return state_->Calls;
}

std::vector<SimWindowClass> SimShell::WindowClasses() const {
    std::lock_guard lock(mutex_);
    return state_->Classes;
}

// A destroyed window is still returned, with Destroyed set, so a test can check how it ended.
std::optional<SimTrayWindow> SimShell::Window() const {
    std::lock_guard lock(mutex_);
    if (state_->Windows.empty()) return std::nullopt;
    return state_->Windows.back();
}

std::vector<SimIconCall> SimShell::IconCalls() const {
    std::lock_guard lock(mutex_);
    return state_->IconCalls;
}

std::vector<NOTIFYICONDATA> SimShell::Icons() const {
    std::lock_guard lock(mutex_);
    return state_->Icons;
}

std::vector<SimHotkeyCall> SimShell::HotkeyCalls() const {
    std::lock_guard lock(mutex_);
    return state_->HotkeyCalls;
}

std::vector<SimHotkey> SimShell::Hotkeys() const {
    std::lock_guard lock(mutex_);
    return state_->Hotkeys;
}

std::vector<SimMenu> SimShell::Menus() const {
    std::lock_guard lock(mutex_);
    return state_->Menus;
}

std::vector<SimMessage> SimShell::Posted() const {
    std::lock_guard lock(mutex_);
    return state_->Posts;
}

std::vector<SimMessage> SimShell::DefWindowProcCalls() const {
    std::lock_guard lock(mutex_);
    return state_->Defaults;
}

std::vector<SimLoadIconCall> SimShell::LoadIconCalls() const {
    std::lock_guard lock(mutex_);
    return state_->LoadIconCalls;
}

std::vector<SimLoadImageCall> SimShell::LoadImageCalls() const {
    std::lock_guard lock(mutex_);
    return state_->LoadImageCalls;
}

std::vector<SimMessageFilter> SimShell::GetMessageFilters() const {
    std::lock_guard lock(mutex_);
    return state_->GetMessageFilters;
}

std::vector<TrayHicon> SimShell::LoadedIcons() const {
    std::lock_guard lock(mutex_);
    return state_->LoadedIcons;
}

TrayHwnd SimShell::ForegroundWindow() const {
    std::lock_guard lock(mutex_);
    return state_->Foreground;
}

std::optional<std::int32_t> SimShell::QuitCode() const {
    std::lock_guard lock(mutex_);
    return state_->QuitCode;
}

bool SimShell::GetMessageTimedOut() const {
    std::lock_guard lock(mutex_);
    return state_->GetMessageTimedOut;
}

// Refuses with 0 a wrong structure size, a missing name or procedure, and a second class of the
// same name in the same module. The same name under another module handle is accepted.
std::uint16_t SimShell::RegisterClass(const WNDCLASSEX& windowClass) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("RegisterClassEx");
    const std::string name =
        windowClass.lpszClassName != nullptr ? Text::ToUtf8(windowClass.lpszClassName) : std::string();
    const bool exists = std::any_of(state_->Classes.begin(), state_->Classes.end(), [&](const SimWindowClass& known) {
        return known.ClassName == name && known.Record.hInstance == windowClass.hInstance;
    });
    if (windowClass.cbSize != sizeof(WNDCLASSEX) || name.empty() || windowClass.lpfnWndProc == nullptr || exists) {
        return 0;
    }
    // Classes are only ever appended between resets, so atoms do not repeat: the first is 0xC000,
    // the second 0xC001.
    const auto atom = static_cast<std::uint16_t>(0xC000 + state_->Classes.size());
    // The procedure is copied out through the pointer now, so the caller's WNDCLASSEX and what it
    // points to need not outlive this call.
    state_->Classes.push_back(SimWindowClass{windowClass, name, *windowClass.lpfnWndProc, atom});
    return atom;
}

// Sends no creation messages to the window procedure; the first it sees is what is later sent or
// dispatched to it.
TrayHwnd SimShell::CreateWindow(SimTrayWindow window) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("CreateWindowEx");
    // Classes are found by name within the module that registered them.
    const auto& classes = state_->Classes;
    const bool registered = std::any_of(classes.begin(), classes.end(), [&](const SimWindowClass& known) {
        return known.ClassName == window.ClassName && known.Record.hInstance == window.Instance;
    });
    if (state_->FailWindowCreation || !registered) return 0;
    // Overwrites whatever handle the caller put into the record.
    window.Hwnd = state_->NewHandle();
    state_->Windows.push_back(window);
    // WaitForWindow and GetMessage wait on the same condition variable, so all are woken; waking
    // just one could pick the thread that has no use for a new window.
    posted_.notify_all();
    return window.Hwnd;
}

TrayLresult SimShell::DefaultProcedure(const SimMessage& message) {
    {
        std::lock_guard lock(mutex_);
        state_->Calls.push_back("DefWindowProc");
        state_->Defaults.push_back(message);
    }
    if (message.Message == Wm::Close) {
        // DestroyWindow locks the mutex itself, which is why the recording above sits in a block
        // of its own. For a close message Calls() therefore shows DefWindowProc followed by
        // DestroyWindow.
        DestroyWindow(message.Hwnd);
        return 0;
    }
    return DefWindowProcResult;
}

// Returns 0 for an unknown handle and for a window already destroyed.
std::int32_t SimShell::DestroyWindow(TrayHwnd hwnd) {
    WndProc procedure;
    {
        std::lock_guard lock(mutex_);
        state_->Calls.push_back("DestroyWindow");
        SimTrayWindow* window = state_->FindLiveWindow(hwnd);
        if (window == nullptr) return 0;
        // Must come before the window is marked: ProcedureOf only finds live windows and would
        // return an empty procedure afterwards.
        procedure = state_->ProcedureOf(hwnd);
        window->Destroyed = true;
        // Windows frees the hotkeys of a destroyed window.
        std::erase_if(state_->Hotkeys, [hwnd](const SimHotkey& hotkey) { return hotkey.Hwnd == hwnd; });
    }
    // The window is already marked at this point, so a procedure that destroys its window again
    // while handling this message gets 0 instead of recursing.
    if (procedure) procedure(hwnd, Wm::Destroy, 0, 0);
    return 1;
}

// Returns 1 for a message, 0 for a quit and -1 for an injected failure or a timeout. Each pass
// looks at the queue, then the pending quit, then the script: with a posted message, a pending
// quit and one step, the first call returns the message, the second the quit, and the step is left
// for a third.
std::int32_t SimShell::GetMessage(MSG* message, const SimMessageFilter& filter) {
    std::unique_lock lock(mutex_);
    state_->Calls.push_back("GetMessage");
    state_->GetMessageFilters.push_back(filter);
    if (state_->FailNextGetMessage) {
        state_->FailNextGetMessage = false;
        return -1;
    }
    for (;;) {
        if (!state_->Queue.empty()) {
            // Deliver copies out of the queue's front element, so the element may only be removed
            // afterwards.
            state_->Deliver(state_->Queue.front(), message);
            state_->Queue.pop_front();
            return 1;
        }
        // As in Windows, a pending quit comes after the posted messages.
        if (state_->QuitPending) {
            // A quit is delivered once; a further GetMessage goes on to the steps or waits.
            // QuitCode stays set for the test to read.
            state_->QuitPending = false;
            state_->DeliverQuit(message);
            return 0;
        }
        if (!state_->Steps.empty()) {
            // Moved out and removed before it runs, since the step may itself call Script or Reset
            // and change the list it came from.
            const std::function<void()> step = std::move(state_->Steps.front());
            state_->Steps.pop_front();
            lock.unlock();
            step();
            lock.lock();
            // Starts again from the queue, so a message the step posted is returned before the
            // next step runs.
            continue;
        }
        // The time limit applies to this one wait, not to the whole call; it starts anew after a
        // step has run.
        const bool woken = posted_.wait_for(lock, GetMessageTimeout, [this] { return state_->HasWork(); });
        if (!woken) {
            state_->GetMessageTimedOut = true;
            return -1;
        }
    }
}

// Unlike GetMessage, applies the filter and can take a message from the middle of the queue,
// leaving the order of the others unchanged. Without Pm::Remove the message, or the pending quit,
// is there again for the next call.
std::int32_t SimShell::PeekMessage(MSG* message, const SimMessageFilter& filter, std::uint32_t removeFlags) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("PeekMessage");
    const bool remove = (removeFlags & Pm::Remove) != 0;
    auto& queue = state_->Queue;
    const auto found = std::find_if(queue.begin(), queue.end(), [&](const SimMessage& m) { return filter.Takes(m); });
    if (found != queue.end()) {
        state_->Deliver(*found, message);
        if (remove) queue.erase(found);
        return 1;
    }
    // As in Windows, a pending quit passes every filter once no message matches.
    if (!state_->QuitPending) return 0;
    state_->DeliverQuit(message);
    if (remove) state_->QuitPending = false;
    return 1;
}

// Windows, menus and icon files draw from this one counter, so between resets no two of them get
// the same handle.
std::uintptr_t SimShell::State::NewHandle() {
    const std::uintptr_t handle = NextHandle;
    NextHandle += HandleStep;
    return handle;
}

// A quit belongs to no window, so hwnd stays 0 and DispatchMessage would find no procedure for it.
void SimShell::State::DeliverQuit(MSG* message) const {
    *message = MSG{};
    message->message = Wm::Quit;
    message->wParam = static_cast<TrayWparam>(QuitCode.value_or(0));
}

void SimShell::State::Deliver(const SimMessage& queued, MSG* message) const {
    *message = MSG{};
    message->hwnd = queued.Hwnd;
    message->message = queued.Message;
    message->wParam = queued.WParam;
    message->lParam = queued.LParam;
    // The cursor position is the one at retrieval, not the one when the message was posted.
    message->pt = Cursor;
}

TrayLresult SimShell::DispatchMessage(const MSG& message) {
    WndProc procedure;
    {
        std::lock_guard lock(mutex_);
        state_->Calls.push_back("DispatchMessage");
        // A message can outlive its window in the queue; the procedure is then empty and the
        // result is 0.
        procedure = state_->ProcedureOf(message.hwnd);
    }
    return procedure ? procedure(message.hwnd, message.message, message.wParam, message.lParam) : 0;
}

// Only sets a flag and puts nothing into the queue, so messages posted after it are still
// delivered before the quit. A second call before delivery replaces the code.
void SimShell::PostQuitMessage(std::int32_t exitCode) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("PostQuitMessage");
    state_->QuitPending = true;
    state_->QuitCode = exitCode;
    posted_.notify_all();
}

std::int32_t SimShell::PostMessage(const SimMessage& message) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("PostMessage");
    // Recorded before the window is checked, so a post to a dead window also shows up. A handle of
    // 0 skips the check and is queued without a window.
    state_->Posts.push_back(message);
    if (message.Hwnd != 0 && state_->FindLiveWindow(message.Hwnd) == nullptr) return 0;
    state_->Queue.push_back(message);
    posted_.notify_all();
    return 1;
}

TrayHicon SimShell::LoadIcon(TrayHinstance instance, std::uintptr_t resourceId) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("LoadIcon");
    state_->LoadIconCalls.push_back(SimLoadIconCall{instance, resourceId});
    // Only the predefined application icon exists; a resource of any module gives 0, though the
    // request is recorded.
    return instance == 0 && resourceId == IdiApplication ? ApplicationIcon : 0;
}

std::uintptr_t SimShell::LoadImage(SimLoadImageCall call) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("LoadImage");
    state_->LoadImageCalls.push_back(call);
    if (call.Type != ImageIcon || (call.Flags & Lr::LoadFromFile) == 0) return 0;
    const auto file = state_->IconFiles.find(call.Name);
    if (file == state_->IconFiles.end()) return 0;
    // One entry per load, with the same handle each time: after two loads and one DestroyIcon of
    // the same file, one entry is left, which shows an icon not yet released.
    state_->LoadedIcons.push_back(file->second);
    return file->second;
}

std::int32_t SimShell::DestroyIcon(TrayHicon icon) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("DestroyIcon");
    // A shared icon, such as the application icon, is no loaded one: its destruction fails.
    const auto loaded = std::find(state_->LoadedIcons.begin(), state_->LoadedIcons.end(), icon);
    if (loaded == state_->LoadedIcons.end()) return 0;
    state_->LoadedIcons.erase(loaded);
    return 1;
}

std::int32_t SimShell::GetCursorPos(POINT* point) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("GetCursorPos");
    // On failure the caller's point is left untouched.
    if (state_->FailGetCursorPos) return 0;
    *point = state_->Cursor;
    return 1;
}

std::int32_t SimShell::SetForegroundWindow(TrayHwnd hwnd) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("SetForegroundWindow");
    if (state_->FindLiveWindow(hwnd) == nullptr) return 0;
    state_->Foreground = hwnd;
    return 1;
}

TrayHmenu SimShell::CreatePopupMenu() {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("CreatePopupMenu");
    SimMenu menu;
    menu.Handle = state_->NewHandle();
    // The list stores a copy, so later changes must go through FindMenu and not through the local
    // variable.
    state_->Menus.push_back(menu);
    return menu.Handle;
}

std::int32_t SimShell::AppendMenu(TrayHmenu handle, SimMenuItem item) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("AppendMenu");
    SimMenu* menu = state_->FindMenu(handle);
    if (menu == nullptr) return 0;
    menu->Items.push_back(std::move(item));
    return 1;
}

// Works in three stages: note the call's arguments on the menu under the lock, let the chooser
// decide without it, then lock again to store the result. The choice is made from the menu as it
// was when shown.
std::uint32_t SimShell::TrackPopupMenu(TrayHmenu handle, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                       std::int32_t reserved, TrayHwnd hwnd, const RECT* rect) {
    SimMenu shown;
    std::function<std::uint32_t(const SimMenu&)> chooser;
    std::uint32_t chosen = 0;
    {
        std::lock_guard lock(mutex_);
        state_->Calls.push_back("TrackPopupMenu");
        SimMenu* menu = state_->FindMenu(handle);
        // The owner must be a live window; otherwise the menu is not marked as shown and the
        // chooser is not asked.
        if (menu == nullptr || state_->FindLiveWindow(hwnd) == nullptr) return 0;
        menu->Shown = true;
        menu->TrackFlags = flags;
        menu->X = x;
        menu->Y = y;
        menu->Owner = hwnd;
        menu->Reserved = reserved;
        menu->GotRectangle = rect != nullptr;
        menu->OwnerWasForeground = state_->Foreground == hwnd;
        // A copy is needed because the chooser runs unlocked, and a menu created meanwhile could
        // move the list's elements and leave the pointer dangling.
        shown = *menu;
        chooser = state_->Chooser;
        chosen = state_->ChosenCommand;
    }
    if (chooser) chosen = chooser(shown);
    // Applies to a fixed id and to a chooser's pick alike: choosing 5 when item 5 is disabled or
    // absent counts as dismissing the menu.
    if (!IsChoosable(shown, chosen)) chosen = 0;
    std::lock_guard lock(mutex_);
    // Looked up afresh, since the chooser may have destroyed the menu or reset the shell; then the
    // result is simply not stored. Result holds the chosen id whichever way the choice is
    // reported.
    if (SimMenu* menu = state_->FindMenu(handle)) menu->Result = chosen;
    if ((flags & Tpm::ReturnCmd) != 0) return chosen;
    // Without Tpm::ReturnCmd the choice arrives as Wm::Command and the result only says whether
    // there was one.
    if (chosen != 0) {
        // The id travels as the message's WParam. With item 5 chosen, the caller gets 1 and the
        // window later receives Wm::Command with 5.
        state_->Queue.push_back(SimMessage{hwnd, Wm::Command, chosen, 0});
        posted_.notify_all();
    }
    return chosen != 0 ? 1 : 0;
}

std::int32_t SimShell::DestroyMenu(TrayHmenu handle) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("DestroyMenu");
    SimMenu* menu = state_->FindMenu(handle);
    if (menu == nullptr) return 0;
    // Marked, not erased, so Menus() still shows its items and result until ClearRecords or Reset.
    // FindMenu skips it, so a second destruction returns 0.
    menu->Destroyed = true;
    return 1;
}

std::int32_t SimShell::NotifyIcon(std::uint32_t message, const NOTIFYICONDATA& data) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("Shell_NotifyIcon");
    // An icon is identified by window and id together, so two windows may use the same id.
    const auto shown = std::find_if(state_->Icons.begin(), state_->Icons.end(), [&](const NOTIFYICONDATA& icon) {
        return icon.hWnd == data.hWnd && icon.uID == data.uID;
    });
    std::int32_t result = 0;
    if (message == Nim::Add && shown == state_->Icons.end() && !state_->RefuseIcons) {
        state_->Icons.push_back(data);
        result = 1;
    } else if (message == Nim::Modify && shown != state_->Icons.end()) {
        *shown = data;
        result = 1;
    } else if (message == Nim::Delete && shown != state_->Icons.end()) {
        state_->Icons.erase(shown);
        result = 1;
    }
    // Recorded last so that the entry carries the result; refused calls and unknown messages are
    // kept with 0.
    state_->IconCalls.push_back(SimIconCall{message, data, result});
    return result;
}

std::int32_t SimShell::RegisterHotKey(TrayHwnd hwnd, std::int32_t id, std::uint32_t modifiers,
                                      std::uint32_t virtualKey) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("RegisterHotKey");
    const std::pair combination{modifiers & ~Mod::NoRepeat, virtualKey};
    // Taken when another program or any window of the tray holds the combination; the hotkey's id
    // plays no part.
    const bool held = state_->HeldElsewhere.contains(combination) ||
                      std::any_of(state_->Hotkeys.begin(), state_->Hotkeys.end(), [&](const SimHotkey& hotkey) {
                          return std::pair{hotkey.Modifiers & ~Mod::NoRepeat, hotkey.VirtualKey} == combination;
                      });
    const std::int32_t result = held ? 0 : 1;
    // Stored with the modifiers as passed, Mod::NoRepeat included, which is why each comparison
    // strips the flag.
    if (!held) state_->Hotkeys.push_back(SimHotkey{hwnd, id, modifiers, virtualKey});
    state_->HotkeyCalls.push_back(SimHotkeyCall{true, hwnd, id, modifiers, virtualKey, result});
    return result;
}

// Frees the combination for a new registration; an unknown pair of window and id returns 0 and is
// still recorded.
std::int32_t SimShell::UnregisterHotKey(TrayHwnd hwnd, std::int32_t id) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back("UnregisterHotKey");
    const auto held = std::find_if(state_->Hotkeys.begin(), state_->Hotkeys.end(),
                                   [&](const SimHotkey& hotkey) { return hotkey.Hwnd == hwnd && hotkey.Id == id; });
    const std::int32_t result = held != state_->Hotkeys.end() ? 1 : 0;
    if (held != state_->Hotkeys.end()) state_->Hotkeys.erase(held);
    state_->HotkeyCalls.push_back(SimHotkeyCall{false, hwnd, id, 0, 0, result});
    return result;
}

// Writes to the same list as Mark, so calls and marks form one sequence.
void SimShell::Record(const std::string& call) {
    std::lock_guard lock(mutex_);
    state_->Calls.push_back(call);
}

// The pointer leads into the Windows vector, so it is valid only while the lock is held and no
// window is added.
SimTrayWindow* SimShell::State::FindLiveWindow(TrayHwnd hwnd) {
    const auto window = std::find_if(Windows.begin(), Windows.end(), [hwnd](const SimTrayWindow& candidate) {
        return candidate.Hwnd == hwnd && !candidate.Destroyed;
    });
    return window != Windows.end() ? &*window : nullptr;
}

SimMenu* SimShell::State::FindMenu(TrayHmenu handle) {
    const auto menu = std::find_if(Menus.begin(), Menus.end(), [handle](const SimMenu& candidate) {
        return candidate.Handle == handle && !candidate.Destroyed;
    });
    return menu != Menus.end() ? &*menu : nullptr;
}

// Matches name and module as CreateWindow does. Returns a copy, so the caller can release the lock
// before calling it; the copy is empty for an unknown or destroyed window.
WndProc SimShell::State::ProcedureOf(TrayHwnd hwnd) {
    const SimTrayWindow* window = FindLiveWindow(hwnd);
    if (window == nullptr) return nullptr;
    for (const SimWindowClass& known : Classes) {
        if (known.ClassName == window->ClassName && known.Record.hInstance == window->Instance) return known.Procedure;
    }
    return nullptr;
}

// Does not check whether the window is still alive; Post and Send find that out through
// FindLiveWindow and ProcedureOf.
TrayHwnd SimShell::State::LastWindow() const { return Windows.empty() ? 0 : Windows.back().Hwnd; }

}  // namespace quorvane
