// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/models/AppJsonContext.h"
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
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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
    // The probe registers for real, with no window, so the combination belongs to the calling
    // thread until it is given back. For digit 3 the id is 0x5003, apart from the small ids the
    // tests use, and the key is '0' + 3, the virtual key code of '3'. The sum names a digit key
    // for 0 to 9.
    if (!::RegisterHotKey(nullptr, 0x5000 + static_cast<int>(digit), MOD_CONTROL | MOD_ALT, '0' + digit)) return false;
    ::UnregisterHotKey(nullptr, 0x5000 + static_cast<int>(digit));
    // Reached only after the combination has been given back, so a free answer leaves nothing
    // registered by the probe.
    return true;
}

// Polled slowly: while the probe holds a combination, the tray's own registration of it fails.
bool BecomesHeld(::UINT digit, std::chrono::milliseconds timeout) {
    // The wait sits inside the condition and before the probe, so even the first probe comes 200
    // ms after the call and the tray has that long between two probes to take the key.
    return WaitFor(
        [digit] {
            std::this_thread::sleep_for(200ms);
            return !HotkeyIsFree(digit);
        },
        timeout);
}

// Starts a Unix program under Wine, which hands out no handle of it: the caller looks
// for what it did.
bool StartUnixProgram(const std::wstring& program, const std::vector<std::string>& args) {
    // Kept in a local, writable string because CreateProcessW may modify the command line it is
    // given.
    std::wstring commandLine = wintest::CommandLine(program, args);
    ::STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::PROCESS_INFORMATION started{};
    // With a null application name, the program is taken from the first part of the command line.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started)) {
        return false;
    }
    // Both handles get an owner at once. The result says that the start worked, not that the
    // program has finished, which is why SetStopped and RemoveOnTheUnixSide poll for the effect.
    const UniqueKernelHandle process(started.hProcess), thread(started.hThread);
    return true;
}

// A file of the Unix /proc, as Wine shows it on Z:; empty when it cannot be read.
std::string ProcFile(const std::wstring& relative) {
    // Read to the end of the stream and not by size, since files of /proc report a size of 0.
    // Binary mode keeps the NUL bytes that separate arguments and variables. A file that does not
    // open gives an iterator already at its end, hence the empty string.
    std::ifstream file(fs::path(L"Z:\\proc\\" + relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The Unix process id of the tracker that runs in this test's prefix; empty outside Wine.
std::string TrackerUnixPid() {
    const std::string environment = ProcFile(L"self\\environ");
    // The length 12 is needed: without it the string would end at its leading NUL and be empty,
    // which is found everywhere. The NUL ties the match to the start of a variable's name.
    const std::size_t start = environment.find(std::string("\0WINEPREFIX=", 12));
    if (start == std::string::npos) return {};
    // The cut keeps the NUL on both sides. For a prefix /tmp/a the text is NUL, WINEPREFIX=/tmp/a,
    // NUL, so a process of prefix /tmp/ab does not match.
    const std::string prefix = environment.substr(start, environment.find('\0', start + 1) - start + 1);
    for (const fs::directory_entry& entry : fs::directory_iterator(L"Z:\\proc")) {
        const std::wstring pid = entry.path().filename().wstring();
        // Folders of /proc with a purely numeric name are processes; the others are skipped.
        if (pid.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        // A process that ended since the listing reads as empty here and is passed over.
        if (ProcFile(pid + L"\\cmdline").find("Quorvane.Tracker.exe") == std::string::npos) continue;
        // The name alone could belong to a tracker of another prefix running at the same time, so
        // the environment decides.
        if (ProcFile(pid + L"\\environ").find(prefix) != std::string::npos) return wintest::Utf8(pid);
    }
    return {};
}

// Stops or continues the Unix process (SIGSTOP, SIGCONT); true once its state shows it.
bool SetStopped(const std::string& pid, bool stopped) {
    // A started kill has not necessarily delivered its signal yet, so the state is polled below.
    if (!StartUnixProgram(L"Z:\\bin\\kill", {stopped ? "-STOP" : "-CONT", pid})) return false;
    return WaitFor([&] {
        const std::string stat = ProcFile(wintest::Wide(pid) + L"\\stat");
        // The program's name stands in parentheses and may itself hold spaces or parentheses, so
        // the search runs from the end. In "42 (a) b) S 1" the last ") " is the one before S, and
        // the state letter is two characters further on.
        const std::size_t name = stat.rfind(") ");
        // An unreadable stat counts as not yet, for stopping and for continuing alike. T is the
        // state of a stopped process.
        return name != std::string::npos && (stat[name + 2] == 'T') == stopped;
    });
}

// Removes the folder as a Unix program does, behind Wine's back: no handle keeps it, and
// no watch of it hears of it. False outside Wine.
bool RemoveOnTheUnixSide(const fs::path& folder) {
    using Call = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because Windows does not export this function; a direct reference
    // would keep the program from loading there.
    const auto unixName = reinterpret_cast<Call>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return false;
    char* const name = unixName(folder.c_str());
    if (name == nullptr) return false;
    // Copied before the buffer, which Wine allocates on the process heap, is freed.
    const std::string path = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    // The removal runs in a process of its own, so success means that the folder has been seen to
    // be gone.
    return StartUnixProgram(L"Z:\\bin\\rm", {"-rf", path}) && WaitFor([&] { return !fs::exists(folder); });
}

bool SameRect(const ::RECT& a, const ::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each test runs on its own data root with settings saved before a tray starts. The helpers write
// workspaces and settings through the same persistence code as the program, and the tests then
// read the tray's log, the window rectangles and the state of the hotkeys.
class TrayBackgroundWineTest : public wintest::WinTempDataRoot {
protected:
    void SetUp() override {
        WinTempDataRoot::SetUp();
        AppPaths::EnsureCreated();
        Activate(Workspace{});
    }

    // Searches the whole log, so a line written earlier also satisfies it: the text must belong to
    // the step under test.
    bool LogShows(const std::string& text, std::chrono::milliseconds timeout = 15s) {
        return WaitFor([&] { return LogText().find(text) != std::string::npos; }, timeout);
    }

    // Compares entire lines, unlike LogShows, so a longer line that merely contains the text is
    // not counted.
    std::size_t LogLinesWith(const std::string& text) {
        std::size_t count = 0;
        for (const std::string& line : wintest::LogLevelLines(LogText())) count += line == text ? 1 : 0;
        return count;
    }

    // A workspace of the fixture's one window, as the capture saw it.
    static Workspace CaptureOf(const std::string& windowClass, const std::string& name, std::int32_t slot = 0) {
        // The capture takes in the whole desktop; windows of other classes are then dropped. Tests
        // that need just a hotkey pass the class "none", which no fixture here uses, and get a
        // workspace with its slot and no window of theirs.
        Workspace workspace = Program::Capture().CaptureNew(name, AppSettings{});
        std::erase_if(*workspace.Windows,
                      [&](const auto& entry) { return entry->MatchKey->WindowClass != windowClass; });
        workspace.HotkeySlot = slot;
        // Saving is also the trigger in the tests that call this with the tray already running.
        Program::Persistence().SaveWorkspace(workspace);
        return workspace;
    }

    // Starts from default settings and replaces the saved ones completely, so nothing from an
    // earlier call survives.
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
    // Captured before the window is moved, so the workspace holds 100,100,600,500, and before the
    // tray starts, so the slot is there to be claimed.
    CaptureOf("QvHotkey", "Tastiera", 1);
    TrayProcess tray;
    ASSERT_NE(nullptr, tray.Window());
    ::SetWindowPos(window, nullptr, 400, 300, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);

    // Posting the message stands in for the key press; its first parameter, 1, is the hotkey's id
    // and matches slot 1.
    tray.Post(WM_HOTKEY, 1, 0);

    EXPECT_TRUE(LogShows("[INFO] Hotkey Ctrl+Alt+1 → ripristino 'Tastiera'."));
    EXPECT_TRUE(WaitFor([&] { return SameRect(::RECT{100, 100, 600, 500}, WindowRect(window)); }, 10s));
    EXPECT_TRUE(LogShows("Restore 'Tastiera' completato: riposizionate=1")) << LogText();
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

TEST_F(TrayBackgroundWineTest, AHotkeyHeldByAnotherProgramIsReportedAndTheOthersRegister) {
    CaptureOf("none", "Uno", 1);
    CaptureOf("none", "Due", 2);
    // Taken before the tray starts, so the tray's own attempt at Ctrl+Alt+2 is bound to fail.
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
    // Without this wait the startup pass could pick up the file, and the test would pass with no
    // watcher at work.
    ASSERT_TRUE(LogShows("Tracker avviato."));
    ASSERT_TRUE(HotkeyIsFree(3));

    CaptureOf("none", "Tre", 3);

    EXPECT_TRUE(WaitFor([] { return !HotkeyIsFree(3); }, 10s)) << "the watcher should ask for a new registration";
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

// The whole batch goes down in one overflow: the tray, held still, reads none of its
// changes. Wine goes on serving the I/O of a process whose threads are suspended, so the
// tray's Unix process is stopped instead.
TEST_F(TrayBackgroundWineTest, AWorkspaceFileOfABatchLostWhileTheTrayWasHeldGetsItsHotkey) {
    TrayProcess tray;
    ASSERT_NE(nullptr, tray.Window());
    ASSERT_TRUE(LogShows("Tracker avviato."));
    ASSERT_TRUE(HotkeyIsFree(7));
    const std::string pid = TrackerUnixPid();
    ASSERT_NE("", pid);
    Workspace burst;
    burst.Name = "Raffica";

    ASSERT_TRUE(SetStopped(pid, true));
    for (int i = 0; i < 3000; ++i) {
        burst.Id = "burst-" + std::to_string(i);
        // The last file alone, number 2999, carries slot 7. Handling just the first changes of the
        // batch would therefore not take the key.
        burst.HotkeySlot = i == 2999 ? 7 : 0;
        FileSystem::WriteAllBytes(AppPaths::WorkspaceFile(*burst.Id), AppJsonContext::SerializeWorkspace(burst));
    }
    // The tray must run again before it can register anything or answer Close.
    ASSERT_TRUE(SetStopped(pid, false));

    EXPECT_TRUE(BecomesHeld(7, 20s)) << "the lost batch should ask for a registration pass";
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

TEST_F(TrayBackgroundWineTest, AWorkspacesFolderThatGoesAndComesBackIsWatchedAgain) {
    const fs::path folder = FsPath(AppPaths::WorkspacesFolder());
    const struct {
        const char* name;
        std::function<bool()> takeAway;
    } rows[] = {
        {"moved away, as into the recycle bin",
         [&] {
             fs::rename(folder, fs::path(folder) += L"-moved");
             return true;
         }},
        {"removed on the Unix side", [&] { return RemoveOnTheUnixSide(folder); }},
    };
    const std::string warning =
        "[WARN] Osservazione interrotta (errore 2), riprende quando la cartella torna: " + AppPaths::WorkspacesFolder();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The second row must not find the first row's workspaces: their slots 8 and 9 would be
        // taken at startup and the check for free keys would fail.
        RemoveRoot();
        AppPaths::EnsureCreated();
        Activate(Workspace{});
        TrayProcess tray;
        ASSERT_NE(nullptr, tray.Window());
        ASSERT_TRUE(LogShows("Tracker avviato."));
        ASSERT_TRUE(HotkeyIsFree(8) && HotkeyIsFree(9));

        ASSERT_TRUE(row.takeAway());
        // True only when the folder was really created, so this also shows that the old one was
        // gone.
        ASSERT_TRUE(fs::create_directory(folder));
        // Written right after the folder returns, possibly before it is watched again, so picking
        // it up cannot depend on a change notice. The next file, saved once slot 8 is held, tests
        // the new watch.
        CaptureOf("none", "Otto", 8);

        EXPECT_TRUE(BecomesHeld(8, 20s)) << LogText();
        CaptureOf("none", "Nove", 9);
        EXPECT_TRUE(BecomesHeld(9, 10s)) << "the new watch should report the new file";
        // Exactly one line: the warning must not repeat while the folder is away.
        EXPECT_EQ(1u, LogLinesWith(warning)) << LogText();
        EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
    }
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

    // Taken before posting, so delays of the message or of the log polling can only lengthen the
    // measured time, never make a correct wait look too short.
    const auto posted = std::chrono::steady_clock::now();
    // The parameters are 32 bits per pixel and a 1920 by 1080 screen. Just the message is sent;
    // the display itself stays as it is.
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
    // The unfiltered capture is needed here: a workspace cut down by CaptureOf would differ from
    // the desktop, and the first tick would save it.
    Workspace workspace = Program::Capture().CaptureNew("Continua", AppSettings{});
    Program::Persistence().SaveWorkspace(workspace);
    // The tray started in manual mode, so it has to notice the new mode while running.
    Activate(workspace, CaptureMode::Continuous);
    const std::string file = AppPaths::WorkspaceFile(*workspace.Id);
    const std::string saved = FileSystem::ReadAllBytes(file);
    // Equal bytes alone would not reveal a needless save of the same content; the write time does.
    const std::int64_t savedTime = FileSystem::LastWriteTimeUtcTicks(file);

    std::this_thread::sleep_for(12s);  // at least one tick of the 10-second timer
    EXPECT_EQ(saved, FileSystem::ReadAllBytes(file));
    EXPECT_EQ(savedTime, FileSystem::LastWriteTimeUtcTicks(file));
    EXPECT_EQ(std::string::npos, LogText().find("Cattura continua:"));

    ::SetWindowTextW(window, L"Continua, ritoccata");
    // The window keeps its place and changes its title alone. The 15 seconds cover a full period
    // of 10.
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
    // The editor lies two folders below the one with the solution file and not beside the
    // tracker's copy in bin, so it is found only by going up to the solution and searching down.
    const fs::path editor = tree / L"sol" / L"tools" / L"v2" / L"Quorvane.Editor.exe";
    fs::copy_file(wintest::BinFolder() / L"StandInEditor.exe", editor);
    TrayProcess tray(tree / L"sol" / L"bin" / L"Quorvane.Tracker.exe");
    ASSERT_NE(nullptr, tray.Window());

    // The form of a notification icon's callback: the icon's id first, then the mouse message.
    tray.Post(wintest::TrayIconMessage, 1, WM_LBUTTONDBLCLK);

    EXPECT_TRUE(WaitFor([&] { return fs::exists(editor.wstring() + L".started"); }, 15s));
    EXPECT_TRUE(LogShows("[INFO] Editor avviato: " + wintest::Utf8(editor.wstring())));
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

}  // namespace
}  // namespace quorvane::testing
