// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/models/AppSettings.h"
#include "core/services/AppPaths.h"
#include "core/services/PersistenceService.h"
#include "tracker/Program.h"
#include "support/win/FixtureProcess.h"
#include "support/win/TrayProcess.h"
#include "support/win/WinTempDataRoot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using wintest::FixtureProcess;
using wintest::TrayProcess;
using wintest::WaitFor;
using wintest::WindowRect;

// Whether Ctrl+Alt+digit is free: another program that holds it makes the probe fail.
bool HotkeyIsFree(::UINT digit) {
    if (!::RegisterHotKey(nullptr, 0x5000 + static_cast<int>(digit), MOD_CONTROL | MOD_ALT, '0' + digit)) return false;
    ::UnregisterHotKey(nullptr, 0x5000 + static_cast<int>(digit));
    return true;
}

bool SameRect(const ::RECT& a, const ::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class TrayBackgroundWineTest : public wintest::WinTempDataRoot {
protected:
    void SetUp() override {
        WinTempDataRoot::SetUp();
        AppPaths::EnsureCreated();
        Activate(Workspace{});
    }

    bool LogShows(const std::string& text, std::chrono::milliseconds timeout = 15s) {
        return WaitFor([&] { return LogText().find(text) != std::string::npos; }, timeout);
    }

    // A workspace of the fixture's one window, as the capture saw it.
    static Workspace CaptureOf(const std::string& windowClass, const std::string& name, std::int32_t slot = 0) {
        Workspace workspace = Program::Capture().CaptureNew(name, AppSettings{});
        std::erase_if(*workspace.Windows,
                      [&](const auto& entry) { return entry->MatchKey->WindowClass != windowClass; });
        workspace.HotkeySlot = slot;
        Program::Persistence().SaveWorkspace(workspace);
        return workspace;
    }

    static void Activate(const Workspace& workspace, CaptureMode mode = CaptureMode::Manual) {
        AppSettings settings;
        settings.ActiveWorkspaceId = workspace.Id;
        settings.CaptureMode = mode;
        settings.CaptureIntervalSeconds = 10;
        // The report's counters are written in the chosen language; the test reads Italian.
        settings.Language = AppLanguage::Italian;
        Program::Persistence().SaveSettings(settings);
    }
};

TEST_F(TrayBackgroundWineTest, AHotkeyOfAClaimedSlotRestoresAMovedWindow) {
    FixtureProcess fixture(
        {"--title", "Hotkeyed", "--class", "QvHotkey", "--rect", "100,100,600,500", "--timeout-ms", "90000"},
        L"QvHotkey");
    const ::HWND window = fixture.MainWindow();
    ASSERT_NE(nullptr, window);
    CaptureOf("QvHotkey", "Tastiera", 1);
    TrayProcess tray;
    ASSERT_NE(nullptr, tray.Window());
    ::SetWindowPos(window, nullptr, 400, 300, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);

    tray.Post(WM_HOTKEY, 1, 0);

    EXPECT_TRUE(LogShows("[INFO] Hotkey Ctrl+Alt+1 → ripristino 'Tastiera'."));
    EXPECT_TRUE(WaitFor([&] { return SameRect(::RECT{100, 100, 600, 500}, WindowRect(window)); }, 10s));
    EXPECT_TRUE(LogShows("Restore 'Tastiera' completato: riposizionate=1")) << LogText();
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

TEST_F(TrayBackgroundWineTest, AHotkeyHeldByAnotherProgramIsReportedAndTheOthersRegister) {
    CaptureOf("none", "Uno", 1);
    CaptureOf("none", "Due", 2);
    ASSERT_TRUE(::RegisterHotKey(nullptr, 2, MOD_CONTROL | MOD_ALT, '2'));
    TrayProcess tray;
    ASSERT_NE(nullptr, tray.Window());

    EXPECT_TRUE(LogShows("[WARN] Hotkey id 2 non registrabile (forse già in uso da un'altra app)."));
    EXPECT_TRUE(WaitFor([] { return !HotkeyIsFree(1); }, 10s)) << "the tray should hold Ctrl+Alt+1";
    ::UnregisterHotKey(nullptr, 2);
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
    EXPECT_TRUE(WaitFor([] { return HotkeyIsFree(1); }, 10s)) << "a closed tray holds nothing";
}

TEST_F(TrayBackgroundWineTest, AWorkspaceFileWrittenWhileTheTrayRunsGetsItsHotkey) {
    TrayProcess tray;
    ASSERT_NE(nullptr, tray.Window());
    ASSERT_TRUE(LogShows("Tracker avviato."));
    ASSERT_TRUE(HotkeyIsFree(3));

    CaptureOf("none", "Tre", 3);

    EXPECT_TRUE(WaitFor([] { return !HotkeyIsFree(3); }, 10s)) << "the watcher should ask for a new registration";
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

TEST_F(TrayBackgroundWineTest, ADisplayChangeReappliesTheActiveWorkspaceAfterTheDelay) {
    FixtureProcess fixture(
        {"--title", "Schermo", "--class", "QvDisplay", "--rect", "120,80,720,480", "--timeout-ms", "90000"},
        L"QvDisplay");
    const ::HWND window = fixture.MainWindow();
    ASSERT_NE(nullptr, window);
    Activate(CaptureOf("QvDisplay", "Monitor"));
    TrayProcess tray;
    ASSERT_NE(nullptr, tray.Window());
    ::SetWindowPos(window, nullptr, 500, 400, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);

    const auto posted = std::chrono::steady_clock::now();
    tray.Post(WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));

    EXPECT_TRUE(LogShows("[INFO] Cambio configurazione monitor rilevato."));
    ASSERT_TRUE(LogShows("[INFO] Re-apply layout dopo cambio monitor."));
    EXPECT_GE(std::chrono::steady_clock::now() - posted, 2000ms) << "the reaction waits for the display to settle";
    EXPECT_TRUE(WaitFor([&] { return SameRect(::RECT{120, 80, 720, 480}, WindowRect(window)); }, 10s));
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

TEST_F(TrayBackgroundWineTest, ContinuousCaptureSavesOnlyWhenTheDesktopChanged) {
    FixtureProcess fixture(
        {"--title", "Continua", "--class", "QvContinuous", "--rect", "150,150,650,550", "--timeout-ms", "120000"},
        L"QvContinuous");
    const ::HWND window = fixture.MainWindow();
    ASSERT_NE(nullptr, window);
    TrayProcess tray;  // its capture period, 10 s, is read once, here
    ASSERT_NE(nullptr, tray.Window());
    // Captured with the tray's own icon window on the desktop, as every tick will see it.
    std::this_thread::sleep_for(3s);
    Workspace workspace = Program::Capture().CaptureNew("Continua", AppSettings{});
    Program::Persistence().SaveWorkspace(workspace);
    Activate(workspace, CaptureMode::Continuous);
    const std::string file = AppPaths::WorkspaceFile(*workspace.Id);
    const std::string saved = FileSystem::ReadAllBytes(file);
    const std::int64_t savedTime = FileSystem::LastWriteTimeUtcTicks(file);

    std::this_thread::sleep_for(12s);  // at least one tick of the 10-second timer
    EXPECT_EQ(saved, FileSystem::ReadAllBytes(file));
    EXPECT_EQ(savedTime, FileSystem::LastWriteTimeUtcTicks(file));
    EXPECT_EQ(std::string::npos, LogText().find("Cattura continua:"));

    ::SetWindowTextW(window, L"Continua, ritoccata");
    EXPECT_TRUE(LogShows("[INFO] Cattura continua: 'Continua' aggiornato (", 15s)) << LogText();
    EXPECT_NE(std::string::npos, FileSystem::ReadAllBytes(file).find("Continua, ritoccata"));
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

TEST_F(TrayBackgroundWineTest, ADoubleClickStartsTheEditorFoundBelowTheSolutionFolder) {
    const fs::path tree = FsPath(AppPaths::Root()) / L"editor-tree";
    fs::create_directories(tree / L"sol" / L"bin");
    fs::create_directories(tree / L"sol" / L"tools" / L"v2");
    { std::ofstream(tree / L"sol" / L"Quorvane.sln") << "solution"; }
    fs::copy_file(wintest::TrackerExe(), tree / L"sol" / L"bin" / L"Quorvane.Tracker.exe");
    const fs::path editor = tree / L"sol" / L"tools" / L"v2" / L"Quorvane.Editor.exe";
    fs::copy_file(wintest::BinFolder() / L"StandInEditor.exe", editor);
    TrayProcess tray(tree / L"sol" / L"bin" / L"Quorvane.Tracker.exe");
    ASSERT_NE(nullptr, tray.Window());

    tray.Post(wintest::TrayIconMessage, 1, WM_LBUTTONDBLCLK);

    EXPECT_TRUE(WaitFor([&] { return fs::exists(editor.wstring() + L".started"); }, 15s));
    EXPECT_TRUE(LogShows("[INFO] Editor avviato: " + wintest::Utf8(editor.wstring())));
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

}  // namespace
}  // namespace quorvane::testing
