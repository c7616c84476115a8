// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/models/AppSettings.h"
#include "core/services/PersistenceService.h"
#include "tracker/Program.h"
#include "support/win/FixtureProcess.h"
#include "support/win/TestWindows.h"
#include "support/win/TrayProcess.h"
#include "support/win/WinTempDataRoot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

// Outside the core's namespace, whose handle types would hide the Windows ones.
namespace {

using namespace std::chrono_literals;
using namespace quorvane::wintest;

constexpr wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t FixtureClass[] = L"QvTrayAppFixture";

// Gives no value when the entry is missing, is not a plain string or does not fit into the buffer.
// RegGetValueW takes the size in bytes, not characters, and makes sure the string it returns is
// terminated.
std::optional<std::wstring> RunValue() {
    wchar_t value[1024];
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, L"Quorvane", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

class TrayAppWineTest : public WinTempDataRoot {
protected:
    void SetUp() override {
        WinTempDataRoot::SetUp();
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, L"Quorvane");
        // Italian whatever Wine's own language, so the texts below are known.
        quorvane::AppSettings settings;
        settings.Language = quorvane::AppLanguage::Italian;
        // Saved before a tracker is started, since its log and menu texts depend on the language.
        SaveSettings(settings);
    }
    void TearDown() override {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, L"Quorvane");
        WinTempDataRoot::TearDown();
    }

    static void SaveSettings(const quorvane::AppSettings& settings) {
        quorvane::PersistenceService().SaveSettings(settings);
    }
    static quorvane::AppSettings LoadSettings() { return quorvane::PersistenceService().LoadSettings(); }

    // Counts occurrences of the text in the whole log, read afresh on each call. A line that
    // contains the text twice counts twice.
    static int CountLogLines(const std::string& message) {
        const std::string text = LogText();
        int count = 0;
        for (std::size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) ++count;
        return count;
    }
    // Waits for at least the given number. Since the log carries on across processes of one test,
    // a second start has to be awaited with a count of 2, or the first one's line would satisfy
    // it.
    static bool WaitForLog(const std::string& message, int count = 1, std::chrono::milliseconds timeout = 15s) {
        return WaitFor([&] { return CountLogLines(message) >= count; }, timeout);
    }

    // Starts the tracker and waits until its tray window exists.
    static std::optional<TrayProcess> StartTray() {
        // When no window appeared, the early return destroys the process object and the caller
        // gets an empty optional, which it must check before use.
        TrayProcess tray;
        if (tray.Window() == nullptr) return std::nullopt;
        return std::optional<TrayProcess>(std::move(tray));
    }

    // The item is reached by key presses: one VK_DOWN lands on the first item and one VK_UP on the
    // last. Positions therefore change when the menu gains or loses entries.
    static bool ChooseFromMenu(UINT key, int presses) { return ChooseFromTrayMenu(FindTrayWindow(), key, presses); }

    // A fixture window at 100,100,700,500 that lives for the test.
    static std::optional<FixtureProcess> StartFixture(HWND& window) {
        FixtureProcess fixture({"--title", "Qv tray app", "--class", "QvTrayAppFixture", "--rect", "100,100,700,500",
                                "--timeout-ms", "180000"},
                               FixtureClass);
        // The handle goes out through the parameter, while the returned object owns the process.
        // The caller must keep that object as long as it uses the window.
        window = fixture.MainWindow();
        if (window == nullptr) return std::nullopt;
        return std::optional<FixtureProcess>(std::move(fixture));
    }

    static void MoveAway(HWND window) {
        ::SetWindowPos(window, nullptr, 400, 300, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        // SetWindowPos takes a size but the rectangle holds edges: 400 + 500 = 900 and 300 + 300 =
        // 600. The window belongs to another process, so its new place is waited for. A failed
        // assertion leaves just this helper, not the calling test.
        ASSERT_TRUE(WaitFor([&] { return RectText(NormalRect(window)) == "400,300,900,600"; }));
    }
};

TEST_F(TrayAppWineTest, StaysResidentAndASecondStartLeavesAtOnce) {
    auto first = StartTray();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(WaitForLog("[INFO] Tracker avviato."));
    EXPECT_TRUE(WaitFor(TrayIconShown));

    auto second = ChildProcess::Start(TrackerExe());
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(std::optional<DWORD>(0), second.WaitForExit(10s));
    EXPECT_EQ(1, CountLogLines("[INFO] Istanza già in esecuzione, esco."));
    // The first process wrote this line, so a count of 1 shows that the second one left before it
    // got as far as starting up.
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
    // Captured while the fixture is still at its first place; MoveAway comes later, so that the
    // restore has something to undo.
    quorvane::Workspace workspace = quorvane::Program::Capture().CaptureNew("Login", settings);
    quorvane::PersistenceService().SaveWorkspace(workspace);
    settings.AutoRestoreOnLogin = true;
    // Both settings are needed: the switch for restoring at start and the id of the workspace to
    // restore. They are saved before the tracker starts and reads them.
    settings.ActiveWorkspaceId = workspace.Id;
    SaveSettings(settings);
    MoveAway(window);

    const auto started = std::chrono::steady_clock::now();
    auto tray = StartTray();
    ASSERT_TRUE(tray.has_value());
    // Wine has no shell window, so the whole 30 s wait runs before the 4 s pause.
    ASSERT_TRUE(WaitForLog("[INFO] Auto-restore al login del workspace 'Login'.", 1, 60s));
    // The waits add up to 30 + 4 = 34 s; the bound of 33 s leaves one second of tolerance. The
    // clock was started before the process, so start-up time can only lengthen the measured span.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 33s);
    ASSERT_TRUE(WaitForLog("[INFO] Restore 'Login' completato: riposizionate=", 1, 20s));
    // The move reaches the fixture's own thread; give a loaded machine a moment for it.
    WaitFor([&] { return RectText(NormalRect(window)) == "100,100,700,500"; });
    // The result of the wait above is not used, because this comparison fails with the actual
    // rectangle and the log in its message.
    EXPECT_EQ("100,100,700,500", RectText(NormalRect(window))) << LogText();

    ::PostMessageW(FindTrayWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), tray->WaitForExit(10s));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), fixture->WaitForExit(10s));
}

// The steps build on each other. The capture creates the single workspace that becomes the second
// menu item, and the later positions, such as 4 for start at login, are counted with that item
// present.
TEST_F(TrayAppWineTest, MenuCapturesRestoresSwitchesStartAtLoginAndExits) {
    HWND window = nullptr;
    auto fixture = StartFixture(window);
    ASSERT_TRUE(fixture.has_value());
    auto tray = StartTray();
    ASSERT_TRUE(tray.has_value());
    ASSERT_TRUE(WaitForLog("[INFO] Tracker avviato."));
    ASSERT_TRUE(WaitFor(TrayIconShown));

    // Capture: the first item.
    ASSERT_TRUE(ChooseFromMenu(VK_DOWN, 1));
    ASSERT_TRUE(WaitForLog(" finestre (attivo)."));
    // Read back from disk, because the tracker is another process: capturing from the menu must
    // also have made the new workspace the active one.
    const quorvane::AppSettings afterCapture = LoadSettings();
    ASSERT_TRUE(afterCapture.ActiveWorkspaceId.has_value());
    const auto captured = quorvane::PersistenceService().LoadWorkspace(afterCapture.ActiveWorkspaceId);
    ASSERT_TRUE(captured.has_value());
    const std::string name = captured->Name.value_or("");
    // rfind with position 0 can match only at the very beginning, so this tests for a prefix.
    EXPECT_EQ(0u, name.rfind("Sessione ", 0)) << name;
    EXPECT_EQ(1, CountLogLines("[INFO] Catturato '" + name + "' con "));

    // Restore: the one workspace, second item.
    MoveAway(window);
    ASSERT_TRUE(ChooseFromMenu(VK_DOWN, 2));
    EXPECT_TRUE(WaitForLog("[INFO] Restore '" + name + "' completato: riposizionate="));
    EXPECT_TRUE(WaitFor([&] { return RectText(NormalRect(window)) == "100,100,700,500"; }));
    // Restoring a workspace from the menu leaves the choice of the active one as it was.
    EXPECT_EQ(afterCapture.ActiveWorkspaceId, LoadSettings().ActiveWorkspaceId);

    // Start at login on: Wine's schtasks cannot make the task, so the Run value is written.
    ASSERT_TRUE(ChooseFromMenu(VK_DOWN, 4));
    ASSERT_TRUE(WaitForLog("[INFO] Avvio automatico: True"));
    EXPECT_EQ(1, CountLogLines("[WARN] schtasks /Create "));
    EXPECT_TRUE(LoadSettings().AutoRestoreOnLogin);
    // The entry holds the full path of the program and nothing else, without quotes or arguments.
    EXPECT_EQ(std::optional<std::wstring>(TrackerExe().wstring()), RunValue());

    // And off again: both removals.
    ASSERT_TRUE(ChooseFromMenu(VK_DOWN, 4));
    ASSERT_TRUE(WaitForLog("[INFO] Avvio automatico: False"));
    EXPECT_FALSE(LoadSettings().AutoRestoreOnLogin);
    EXPECT_EQ(std::nullopt, RunValue());

    // Exit: the last item.
    ASSERT_TRUE(ChooseFromMenu(VK_UP, 1));
    EXPECT_EQ(std::optional<DWORD>(0), tray->WaitForExit(10s));
    EXPECT_EQ(nullptr, FindTrayWindow());
    EXPECT_TRUE(WaitFor([] { return !TrayIconShown(); }));

    // The mutex went with the process: a new start runs.
    auto next = StartTray();
    ASSERT_TRUE(next.has_value());
    // The log still holds the first process's line, so the new start is the second occurrence.
    EXPECT_TRUE(WaitForLog("[INFO] Tracker avviato.", 2));
    EXPECT_EQ(0, CountLogLines("Istanza già in esecuzione"));
    ::PostMessageW(FindTrayWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), next->WaitForExit(10s));

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(std::optional<DWORD>(0), fixture->WaitForExit(10s));
}

}  // namespace
