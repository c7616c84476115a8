// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/models/AppSettings.h"
#include "core/platform/FileSystem.h"
#include "core/services/PersistenceService.h"
#include "core/text/Text.h"
#include "support/TempDataRoot.h"
#include "tracker/Program.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// Outside the core's namespace, whose handle types would hide the Windows ones.
namespace {

using namespace std::chrono_literals;
using quorvane::TempDataRoot;

constexpr UINT WM_TRAYICON = 0x8001;
constexpr wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t FixtureClass[] = L"QvTrayAppFixture";

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::wstring Wide(const std::string& utf8) {
    const std::u16string units = quorvane::Text::ToUtf16(utf8);
    return {units.begin(), units.end()};
}

// QUORVANE_TEST_BIN when set, else the folder of this test program, which the build shares
// with the tracker and the fixtures.
std::string BinFolder() {
    wchar_t value[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"QUORVANE_TEST_BIN", value, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        return quorvane::Text::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(value), length));
    }
    return std::string(quorvane::Text::FolderPart(quorvane::FileSystem::ExecutablePath().value_or("")));
}

std::string TrackerPath() { return quorvane::FileSystem::Join(BinFolder(), "Quorvane.Tracker.exe"); }

// A child process, ended by force if a test leaves it running.
class Process {
public:
    static std::optional<Process> Start(const std::string& path, const std::string& arguments = "") {
        std::wstring commandLine = L"\"" + Wide(path) + L"\"" + (arguments.empty() ? L"" : L" " + Wide(arguments));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &info)) {
            return std::nullopt;
        }
        ::CloseHandle(info.hThread);
        return Process(info.hProcess);
    }

    Process(Process&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (handle_ == nullptr) return;
        if (::WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT) ::TerminateProcess(handle_, 99);
        ::CloseHandle(handle_);
    }

    // The exit code, or none while it still runs after the timeout.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const {
        if (::WaitForSingleObject(handle_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(handle_, &code);
        return code;
    }

private:
    explicit Process(HANDLE handle) : handle_(handle) {}
    HANDLE handle_;
};

HWND FindTrayWindow() { return ::FindWindowW(L"QuorvaneTrayWnd", nullptr); }

HWND FindVisibleMenu() {
    const HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu != nullptr && ::IsWindowVisible(menu) ? menu : nullptr;
}

bool IconShown() {
    const HWND icons = ::FindWindowW(L"__winex11_standalone_tray", nullptr);
    return icons != nullptr && ::IsWindowVisible(icons);
}

RECT NormalRect(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(window, &placement);
    return placement.rcNormalPosition;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::optional<std::wstring> RunValue() {
    wchar_t value[1024];
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, L"Quorvane", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

// Presses a key in the open popup menu as a user would; posted, since the menu's own loop
// reads its keys from the queue.
void PressKey(HWND menu, UINT key) {
    ::PostMessageW(menu, WM_KEYDOWN, key, 0);
    std::this_thread::sleep_for(80ms);
    ::PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
    std::this_thread::sleep_for(80ms);
}

class TrayAppWineTest : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, L"Quorvane");
        // Italian whatever Wine's own language, so the texts below are known.
        quorvane::AppSettings settings;
        settings.Language = quorvane::AppLanguage::Italian;
        SaveSettings(settings);
    }
    void TearDown() override {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, L"Quorvane");
        TempDataRoot::TearDown();
    }

    static void SaveSettings(const quorvane::AppSettings& settings) { quorvane::PersistenceService().SaveSettings(settings); }
    static quorvane::AppSettings LoadSettings() { return quorvane::PersistenceService().LoadSettings(); }

    // Read with every sharing allowed: a reader that denies writing makes the tracker drop
    // the line it appends meanwhile.
    static std::string SharedLogText() {
        const HANDLE file = ::CreateFileW(Wide(LogPath()).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        std::string text;
        char buffer[65536];
        DWORD read = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
        ::CloseHandle(file);
        return text;
    }

    static int CountLogLines(const std::string& message) {
        const std::string text = SharedLogText();
        int count = 0;
        for (std::size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) ++count;
        return count;
    }
    static bool WaitForLog(const std::string& message, int count = 1, std::chrono::milliseconds timeout = 15s) {
        return WaitFor([&] { return CountLogLines(message) >= count; }, timeout);
    }

    // Starts the tracker and waits until its tray window exists.
    static std::optional<Process> StartTray() {
        auto tray = Process::Start(TrackerPath());
        if (!tray || !WaitFor([] { return FindTrayWindow() != nullptr; })) return std::nullopt;
        return tray;
    }

    // Opens the tray menu, presses the keys and waits until the menu is gone.
    static bool ChooseFromMenu(UINT key, int presses) {
        const HWND tray = FindTrayWindow();
        if (tray == nullptr) return false;
        ::PostMessageW(tray, WM_TRAYICON, 0, WM_RBUTTONUP);
        HWND menu = nullptr;
        if (!WaitFor([&] { return (menu = FindVisibleMenu()) != nullptr; })) return false;
        for (int i = 0; i < presses; ++i) PressKey(menu, key);
        PressKey(menu, VK_RETURN);
        return WaitFor([] { return FindVisibleMenu() == nullptr; });
    }

    // A fixture window at 100,100,700,500 that lives for the test.
    static std::optional<Process> StartFixture(HWND& window) {
        auto fixture = Process::Start(quorvane::FileSystem::Join(BinFolder(), "FixtureWindows.exe"),
                                      "--title \"Qv tray app\" --class QvTrayAppFixture --rect 100,100,700,500 "
                                      "--timeout-ms 180000");
        if (!fixture || !WaitFor([&] { return (window = ::FindWindowW(FixtureClass, nullptr)) != nullptr; })) {
            return std::nullopt;
        }
        return fixture;
    }

    static void MoveAway(HWND window) {
        ::SetWindowPos(window, nullptr, 400, 300, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(WaitFor([&] { return Describe(NormalRect(window)) == "400,300,900,600"; }));
    }
};

TEST_F(TrayAppWineTest, StaysResidentAndASecondStartLeavesAtOnce) {
    auto first = StartTray();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(WaitForLog("[INFO] Tracker avviato."));
    EXPECT_TRUE(WaitFor(IconShown));

    auto second = Process::Start(TrackerPath());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(std::optional<DWORD>(0), second->WaitForExit(10s));
    EXPECT_EQ(1, CountLogLines("[INFO] Istanza già in esecuzione, esco."));
    EXPECT_EQ(1, CountLogLines("Tracker avviato."));
    EXPECT_NE(nullptr, FindTrayWindow());

    ::PostMessageW(FindTrayWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), first->WaitForExit(10s));
}

TEST_F(TrayAppWineTest, RestoresTheActiveWorkspaceAtStartAfterWaitingForTheShell) {
    HWND window = nullptr;
    auto fixture = StartFixture(window);
    ASSERT_TRUE(fixture.has_value());

    quorvane::AppSettings settings = LoadSettings();
    quorvane::Workspace workspace = quorvane::Program::Capture().CaptureNew("Login", settings);
    quorvane::PersistenceService().SaveWorkspace(workspace);
    settings.AutoRestoreOnLogin = true;
    settings.ActiveWorkspaceId = workspace.Id;
    SaveSettings(settings);
    MoveAway(window);

    const auto started = std::chrono::steady_clock::now();
    auto tray = StartTray();
    ASSERT_TRUE(tray.has_value());
    // Wine has no shell window, so the whole 30 s wait runs before the 4 s pause.
    ASSERT_TRUE(WaitForLog("[INFO] Auto-restore al login del workspace 'Login'.", 1, 60s));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 33s);
    ASSERT_TRUE(WaitForLog("[INFO] Restore 'Login' completato: riposizionate=", 1, 20s));
    EXPECT_EQ("100,100,700,500", Describe(NormalRect(window)));

    ::PostMessageW(FindTrayWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), tray->WaitForExit(10s));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), fixture->WaitForExit(10s));
}

TEST_F(TrayAppWineTest, MenuCapturesRestoresSwitchesStartAtLoginAndExits) {
    HWND window = nullptr;
    auto fixture = StartFixture(window);
    ASSERT_TRUE(fixture.has_value());
    auto tray = StartTray();
    ASSERT_TRUE(tray.has_value());
    ASSERT_TRUE(WaitForLog("[INFO] Tracker avviato."));
    ASSERT_TRUE(WaitFor(IconShown));

    // Capture: the first item.
    ASSERT_TRUE(ChooseFromMenu(VK_DOWN, 1));
    ASSERT_TRUE(WaitForLog(" finestre (attivo)."));
    const quorvane::AppSettings afterCapture = LoadSettings();
    ASSERT_TRUE(afterCapture.ActiveWorkspaceId.has_value());
    const auto captured = quorvane::PersistenceService().LoadWorkspace(afterCapture.ActiveWorkspaceId);
    ASSERT_TRUE(captured.has_value());
    const std::string name = captured->Name.value_or("");
    EXPECT_EQ(0u, name.rfind("Sessione ", 0)) << name;
    EXPECT_EQ(1, CountLogLines("[INFO] Catturato '" + name + "' con "));

    // Restore: the one workspace, second item.
    MoveAway(window);
    ASSERT_TRUE(ChooseFromMenu(VK_DOWN, 2));
    EXPECT_TRUE(WaitForLog("[INFO] Restore '" + name + "' completato: riposizionate="));
    EXPECT_TRUE(WaitFor([&] { return Describe(NormalRect(window)) == "100,100,700,500"; }));
    EXPECT_EQ(afterCapture.ActiveWorkspaceId, LoadSettings().ActiveWorkspaceId);

    // Start at login on: Wine's schtasks cannot make the task, so the Run value is written.
    ASSERT_TRUE(ChooseFromMenu(VK_DOWN, 4));
    ASSERT_TRUE(WaitForLog("[INFO] Avvio automatico: True"));
    EXPECT_EQ(1, CountLogLines("[WARN] schtasks /Create "));
    EXPECT_TRUE(LoadSettings().AutoRestoreOnLogin);
    EXPECT_EQ(std::optional<std::wstring>(Wide(TrackerPath())), RunValue());

    // And off again: both removals.
    ASSERT_TRUE(ChooseFromMenu(VK_DOWN, 4));
    ASSERT_TRUE(WaitForLog("[INFO] Avvio automatico: False"));
    EXPECT_FALSE(LoadSettings().AutoRestoreOnLogin);
    EXPECT_EQ(std::nullopt, RunValue());

    // Exit: the last item.
    ASSERT_TRUE(ChooseFromMenu(VK_UP, 1));
    EXPECT_EQ(std::optional<DWORD>(0), tray->WaitForExit(10s));
    EXPECT_EQ(nullptr, FindTrayWindow());
    EXPECT_TRUE(WaitFor([] { return !IconShown(); }));

    // The mutex went with the process: a new start runs.
    auto next = StartTray();
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(WaitForLog("[INFO] Tracker avviato.", 2));
    EXPECT_EQ(0, CountLogLines("Istanza già in esecuzione"));
    ::PostMessageW(FindTrayWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), next->WaitForExit(10s));

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), fixture->WaitForExit(10s));
}

}  // namespace
