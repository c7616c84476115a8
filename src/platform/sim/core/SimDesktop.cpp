/*
 * Keeps an in-memory desktop of windows, processes, monitors and startable programs in one State
 * object and numbers new entries from counters. The public methods that read or change it take the
 * recursive Mutex first, while State's own methods take no lock and count on the caller to hold
 * it. Data hands out State without locking. Windows of started programs wait in PendingStarts and
 * join the window list only when MaterializeDueStarts runs, as GetWindow and Windows make it do
 * before they read.
 */
#include "platform/sim/core/SimDesktop.h"

#include "platform/sim/core/SimDesktopState.h"

#include <algorithm>

#include "core/platform/Clock.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

// Handles far from 0 and from each other, so a mixed-up handle never finds something.
constexpr HWND FirstWindowHandle = 0x10010;
constexpr HWND WindowHandleStep = 0x10;
constexpr std::uint32_t FirstProcessId = 4100;
constexpr std::uint32_t ProcessIdStep = 4;
constexpr HMONITOR FirstMonitorHandle = 0x6510001;
constexpr HANDLE FirstProcessHandle = 0x3A0;

}  // namespace

// A plain State has its counters at 0, the value that ShellWindow uses for no window, so Reset
// must run before the first handle is given.
SimDesktop::SimDesktop() : state_(new State) { Reset(); }

SimDesktop& SimDesktop::Instance() {
    static SimDesktop desktop;
    return desktop;
}

// The caller must hold Mutex for as long as it uses the reference.
SimDesktop::State& SimDesktop::Data() { return *state_; }

// Assigns into the existing State, so references from Data stay valid, but pointers to its
// elements do not. The hook, recorded calls and pending starts go too. Handles start over: the
// first window after each Reset is 0x10010 again.
void SimDesktop::Reset() {
    std::lock_guard lock(Mutex);
    *state_ = State{};
    state_->NextHwnd = FirstWindowHandle;
    state_->NextProcessId = FirstProcessId;
    state_->NextMonitor = FirstMonitorHandle;
    state_->NextProcessHandle = FirstProcessHandle;
}

// Gives 0x10010, then 0x10020, and does not reuse the handle of a removed window before a Reset.
HWND SimDesktop::State::NewHandle() {
    const HWND hwnd = NextHwnd;
    NextHwnd += WindowHandleStep;
    return hwnd;
}

std::uint32_t SimDesktop::State::NewProcess(std::optional<std::string> imagePath, bool openFails) {
    SimProcess process;
    process.ProcessId = NextProcessId;
    NextProcessId += ProcessIdStep;
    process.ImagePath = std::move(imagePath);
    process.OpenFails = openFails;
    Processes.push_back(process);
    return process.ProcessId;
}

// Overwrites any Hwnd the caller filled in. The front of the list is the top of the z order.
HWND SimDesktop::AddWindow(SimWindow window, bool onTop) {
    std::lock_guard lock(Mutex);
    window.Hwnd = state_->NewHandle();
    auto& windows = state_->Windows;
    windows.insert(onTop ? windows.begin() : windows.end(), window);
    return window.Hwnd;
}

void SimDesktop::RemoveWindow(HWND hwnd) {
    std::lock_guard lock(Mutex);
    std::erase_if(state_->Windows, [hwnd](const SimWindow& w) { return w.Hwnd == hwnd; });
    // Without this the shell window would go on naming a window that is gone.
    if (state_->ShellWindow == hwnd) state_->ShellWindow = 0;
}

void SimDesktop::BringToTop(HWND hwnd) {
    std::lock_guard lock(Mutex);
    auto& windows = state_->Windows;
    const auto it = std::find_if(windows.begin(), windows.end(), [hwnd](const SimWindow& w) { return w.Hwnd == hwnd; });
    // Moves one window to the front and keeps the order of the others: with C raised, A B C D
    // becomes C A B D.
    if (it != windows.end()) std::rotate(windows.begin(), it, it + 1);
}

bool SimDesktop::UpdateWindow(HWND hwnd, const std::function<void(SimWindow&)>& change) {
    std::lock_guard lock(Mutex);
    SimWindow* window = state_->Find(hwnd);
    if (!window) return false;
    // The callback gets a reference into the Windows vector, so it must not add, remove or reorder
    // windows, although the recursive lock would let it call in.
    change(*window);
    // The callback may assign a whole new SimWindow; the handle must survive that.
    window->Hwnd = hwnd;
    return true;
}

std::optional<SimWindow> SimDesktop::GetWindow(HWND hwnd) const {
    std::lock_guard lock(Mutex);
    state_->MaterializeDueStarts();
    const SimWindow* window = state_->Find(hwnd);
    if (!window) return std::nullopt;
    return *window;
}

std::vector<SimWindow> SimDesktop::Windows() const {
    std::lock_guard lock(Mutex);
    state_->MaterializeDueStarts();
    return state_->Windows;
}

std::uint32_t SimDesktop::AddProcess(std::optional<std::string> imagePath, bool openFails) {
    std::lock_guard lock(Mutex);
    return state_->NewProcess(std::move(imagePath), openFails);
}

HMONITOR SimDesktop::AddMonitor(SimMonitor monitor) {
    std::lock_guard lock(Mutex);
    monitor.Handle = state_->NextMonitor++;
    state_->Monitors.push_back(monitor);
    return monitor.Handle;
}

void SimDesktop::SetShellWindow(HWND hwnd) {
    std::lock_guard lock(Mutex);
    state_->ShellWindow = hwnd;
}

// The handle is not checked against the window list, and it stays marked until Reset.
void SimDesktop::FailSetWindowPos(HWND hwnd) {
    std::lock_guard lock(Mutex);
    state_->FailingSetWindowPos.push_back(hwnd);
}

void SimDesktop::AddProgram(SimProgram program) {
    std::lock_guard lock(Mutex);
    state_->Programs.push_back(std::move(program));
}

std::vector<SimCall> SimDesktop::Calls() const {
    std::lock_guard lock(Mutex);
    return state_->Calls;
}

void SimDesktop::ClearCalls() {
    std::lock_guard lock(Mutex);
    state_->Calls.clear();
}

void SimDesktop::SetCallHook(CallHook hook) {
    std::lock_guard lock(Mutex);
    state_->Hook = std::move(hook);
}

std::size_t SimDesktop::OpenProcessHandles() const {
    std::lock_guard lock(Mutex);
    return state_->ProcessHandles.size();
}

// The pointer holds only until the window list changes; null when no window has the handle.
SimWindow* SimDesktop::State::Find(HWND hwnd) {
    const auto it = std::find_if(Windows.begin(), Windows.end(), [hwnd](const SimWindow& w) { return w.Hwnd == hwnd; });
    return it == Windows.end() ? nullptr : &*it;
}

const SimProcess* SimDesktop::State::FindProcess(std::uint32_t processId) const {
    const auto it = std::find_if(Processes.begin(), Processes.end(),
                                 [processId](const SimProcess& p) { return p.ProcessId == processId; });
    return it == Processes.end() ? nullptr : &*it;
}

const SimMonitor* SimDesktop::State::FindMonitor(HMONITOR monitor) const {
    const auto it =
        std::find_if(Monitors.begin(), Monitors.end(), [monitor](const SimMonitor& m) { return m.Handle == monitor; });
    return it == Monitors.end() ? nullptr : &*it;
}

// When two programs share an image path, ignoring case, the one added first is found.
const SimProgram* SimDesktop::State::FindProgram(const std::string& imagePath) const {
    const auto it = std::find_if(Programs.begin(), Programs.end(), [&imagePath](const SimProgram& p) {
        return Text::EqualsIgnoreCase(p.ImagePath, imagePath);
    });
    return it == Programs.end() ? nullptr : &*it;
}

bool SimDesktop::State::SetWindowPosFails(HWND hwnd) const {
    return std::find(FailingSetWindowPos.begin(), FailingSetWindowPos.end(), hwnd) != FailingSetWindowPos.end();
}

void SimDesktop::State::MaterializeDueStarts() {
    if (PendingStarts.empty()) return;
    const std::int64_t now = Clock::MonotonicMilliseconds();
    // A started program's windows open above everything, in the program's own order; the
    // later of two starts ends on top.
    std::vector<PendingStart> waiting;
    for (PendingStart& start : PendingStarts) {
        // A start due exactly now opens: due at 500, it waits at 499 and opens at 500.
        if (start.DueAtMilliseconds > now) {
            waiting.push_back(std::move(start));
        } else {
            // With X open and two due starts, first A B and then C, the list becomes A B X and
            // then C A B X.
            Windows.insert(Windows.begin(), start.Windows.begin(), start.Windows.end());
        }
    }
    PendingStarts = std::move(waiting);
}

// The hook may change the desktop, so a pointer from Find taken before this call may be stale
// after it. What the hook throws reaches the caller.
void SimDesktop::State::Notify(std::string_view operation, HWND hwnd) const {
    if (Hook) Hook(operation, hwnd);
}

void SimDesktop::State::Record(SimCall call) { Calls.push_back(std::move(call)); }

}  // namespace quorvane
