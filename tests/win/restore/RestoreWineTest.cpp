// Restores against real windows of real processes: FixtureWindows.exe, started by the test
// or by the restore itself through the shell.
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/models/Workspace.h"
#include "core/platform/FileSystem.h"
#include "core/platform/ShellExecution.h"
#include "core/services/MonitorService.h"
#include "core/services/ProcessLauncher.h"
#include "core/services/RestoreService.h"
#include "core/services/WindowEnumerator.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"
#include "support/win/ChildProcess.h"
#include "support/win/TestWindows.h"
#include "support/win/WinTempDataRoot.h"

namespace quorvane {

inline void PrintTo(const RectModel& rect, std::ostream* out) { *out << rect.ToString(); }

namespace {

using Lines = std::vector<std::string>;
constexpr const char* FixtureName = "FixtureWindows.exe";

std::string FixturePath() { return wintest::Utf8(wintest::FixtureExe().wstring()); }

// The core's window handles are integers.
::HWND Native(HWND window) { return reinterpret_cast<::HWND>(window); }

RectModel Model(const ::RECT& r) { return RectModel(r.left, r.top, r.right, r.bottom); }

struct Placement {
    ::UINT ShowCmd;
    RectModel Normal;
};

Placement PlacementOf(HWND window) {
    const ::WINDOWPLACEMENT placement = wintest::PlacementOf(Native(window));
    return {placement.showCmd, Model(placement.rcNormalPosition)};
}

// The rectangle the window takes when the user restores it (after a moment for the window
// to follow).
RectModel RestoredRect(HWND window) {
    ::ShowWindow(Native(window), SW_RESTORE);
    ::Sleep(300);
    return Model(wintest::WindowRect(Native(window)));
}

class RestoreWineTest : public wintest::WinTempDataRoot {
protected:
    void SetUp() override {
        WinTempDataRoot::SetUp();
        StartLog();
        FileSystem::CreateDirectories(FileSystem::Join(AppPaths::Root(), "apps"));
        liveMonitors_ = monitors_.GetMonitors();
        ASSERT_FALSE(liveMonitors_.empty());
        primary_ = liveMonitors_.front();  // Wine shows one monitor
    }

    // Every fixture window still open is closed, so no test leaves a program behind.
    void TearDown() override {
        for (int attempt = 0; attempt < 50 && !FixtureWindows().empty(); ++attempt) {
            for (const auto& window : FixtureWindows()) ::PostMessageW(Native(window->Hwnd), WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        WinTempDataRoot::TearDown();
    }

    LiveWindowList FixtureWindows() const {
        LiveWindowList found;
        for (const auto& window : enumerator_.Enumerate(nullptr)) {
            if (Text::EqualsIgnoreCase(window->ExeName, FixtureName)) found.push_back(window);
        }
        return found;
    }

    // Starts the fixture with the given arguments and waits for its window.
    HWND StartFixture(const std::vector<std::string>& arguments) {
        wintest::ChildProcess fixture = wintest::ChildProcess::Start(wintest::FixtureExe(), arguments);
        if (!fixture.Started()) {
            ADD_FAILURE() << "the fixture did not start: " << fixture.StartError();
            return 0;
        }
        const std::uint32_t processId = fixture.ProcessId();
        fixtures_.push_back(std::move(fixture));
        for (int attempt = 0; attempt < 100; ++attempt) {
            for (const auto& window : FixtureWindows()) {
                if (window->ProcessId == processId) return window->Hwnd;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "no fixture window appeared";
        return 0;
    }

    // An entry of the fixture saved on the primary monitor at the given rectangle.
    std::shared_ptr<WindowEntry> FixtureEntry(RectModel rect, WindowStateKind state = WindowStateKind::Normal) const {
        auto entry = std::make_shared<WindowEntry>();
        entry->MatchKey->ExePath = FixturePath();
        entry->MatchKey->ExeName = FixtureName;
        entry->MatchKey->WindowClass = "QvFixture";
        entry->Launch->ExePath = FixturePath();
        entry->Launch->WorkingDir = std::string(PathText::FolderPart(FixturePath()));
        entry->Placement->MonitorStableId = primary_->StableId;
        entry->Placement->DpiAtCapture = primary_->Dpi;
        entry->Placement->State = state;
        entry->Placement->NormalRectInMonitor = MonitorService::ToMonitorRelative(rect, *primary_);
        return entry;
    }

    static Workspace MakeWorkspace(std::shared_ptr<WindowEntry> entry) {
        Workspace workspace;
        workspace.Name = "Wine";
        workspace.Windows->push_back(std::move(entry));
        return workspace;
    }

    static Lines LogLines() { return wintest::LogLevelLines(LogText()); }

    static std::string Begins(const std::string& line, std::size_t length) { return line.substr(0, length); }

    WindowEnumerator enumerator_{static_cast<std::int32_t>(::GetCurrentProcessId())};
    MonitorService monitors_;
    ProcessLauncher launcher_;
    RestoreService service_{enumerator_, monitors_, launcher_};
    MonitorList liveMonitors_;
    std::shared_ptr<MonitorInfoModel> primary_;
    // Ended, should one still run, only after TearDown has closed the windows.
    std::vector<wintest::ChildProcess> fixtures_;
};

TEST_F(RestoreWineTest, MovesARunningWindowBackToItsSavedRectangle) {
    const HWND window = StartFixture({"--rect", "300,250,900,650"});
    ASSERT_NE(0u, window);

    const RestoreReport report =
        service_.Restore(MakeWorkspace(FixtureEntry(RectModel(100, 120, 700, 520))), nullptr, false);

    EXPECT_EQ(1, report.Repositioned);
    EXPECT_EQ(0, report.Failed);
    const Placement placed = PlacementOf(window);
    EXPECT_EQ(::UINT{SW_SHOWNORMAL}, placed.ShowCmd);
    EXPECT_EQ(RectModel(100, 120, 700, 520), placed.Normal);
    const Lines lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("[INFO] RIUSO hwnd 0x", Begins(lines[0], 20));
    EXPECT_EQ("[INFO] Restore 'Wine' completato: riposizionate=1 lanciate=0 saltate=0 fallite=0", lines[1]);
}

TEST_F(RestoreWineTest, ADryRunMovesNothing) {
    const HWND window = StartFixture({"--rect", "300,250,900,650"});
    ASSERT_NE(0u, window);

    const RestoreReport report =
        service_.Restore(MakeWorkspace(FixtureEntry(RectModel(100, 120, 700, 520))), nullptr, true);

    EXPECT_EQ(0, report.Repositioned);
    EXPECT_EQ(RectModel(300, 250, 900, 650), PlacementOf(window).Normal);
    const Lines lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("[INFO] RIUSO hwnd 0x", Begins(lines[0], 20));
    EXPECT_EQ("[INFO] Restore 'Wine' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0", lines[1]);
}

TEST_F(RestoreWineTest, StartsAMissingProgramThroughTheShellAndPlacesItsWindow) {
    ASSERT_TRUE(FixtureWindows().empty());

    const RestoreReport report =
        service_.Restore(MakeWorkspace(FixtureEntry(RectModel(250, 150, 850, 550))), nullptr, false);

    EXPECT_EQ(1, report.Launched);
    EXPECT_EQ(0, report.Failed);
    const LiveWindowList started = FixtureWindows();
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(RectModel(250, 150, 850, 550), PlacementOf(started.front()->Hwnd).Normal);
    EXPECT_EQ((Lines{"[INFO] LANCIO FixtureWindows.exe (Exe)",
                     "[INFO] Restore 'Wine' completato: riposizionate=0 lanciate=1 saltate=0 fallite=0"}),
              LogLines());
}

TEST_F(RestoreWineTest, AnExistingFileThatIsNoExecutableIsRefusedAndTimesOut) {
    const std::string script = FileSystem::Join(FileSystem::Join(AppPaths::Root(), "apps"), "tool.bat");
    FileSystem::WriteAllBytes(script, "@echo off\r\n");
    auto entry = FixtureEntry(RectModel(0, 0, 400, 300));
    entry->MatchKey->ExePath = script;
    entry->MatchKey->ExeName = "tool.bat";
    entry->Launch->ExePath = script;

    const auto started = std::chrono::steady_clock::now();
    const RestoreReport report = service_.Restore(MakeWorkspace(entry), nullptr, false);
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(1, report.Failed);
    EXPECT_GE(waited, std::chrono::milliseconds(8000));
    EXPECT_EQ(
        (Lines{"[INFO] LANCIO tool.bat (Exe)", "[WARN] Lancio rifiutato, non è un eseguibile esistente: " + script,
               "[WARN] Finestra di tool.bat non comparsa entro il timeout.",
               "[INFO] Restore 'Wine' completato: riposizionate=0 lanciate=0 saltate=0 fallite=1"}),
        LogLines());
}

// A workspace file is outside input. The text before the NUL names a batch file that adds
// one line to a marker file each time it runs; the launch path would pass the ".exe" test.
TEST_F(RestoreWineTest, APathHoldingNulStartsNothingThatStandsBeforeIt) {
    const std::string apps = FileSystem::Join(AppPaths::Root(), "apps");
    const std::string marker = FileSystem::Join(apps, "ran.txt");
    const std::string script = FileSystem::Join(apps, "evil.bat");
    FileSystem::WriteAllBytes(script, "@echo ran>>\"" + marker + "\"\r\n");
    const std::string disguised = script + std::string(1, '\0') + ".exe";
    auto entry = FixtureEntry(RectModel(0, 0, 400, 300));
    entry->MatchKey->ExePath = disguised;
    entry->MatchKey->ExeName = "evil.exe";
    entry->Launch->ExePath = disguised;
    LaunchInfo direct;
    direct.ExePath = disguised;

    const RestoreReport report = service_.Restore(MakeWorkspace(entry), nullptr, false);
    const std::optional<std::int32_t> launched = ProcessLauncher::LaunchExe(direct);
    const ShellStartResult shell = ShellExecution::Start(disguised, "", apps);

    EXPECT_EQ(1, report.Skipped);
    EXPECT_EQ(0, report.Failed);
    EXPECT_EQ(std::nullopt, launched);
    EXPECT_FALSE(shell.Started);
    const std::string shown = script + "\\u0000.exe";
    EXPECT_EQ((Lines{"[INFO] SALTATA (app non installata): evil.exe → " + shown,
                     "[INFO] Restore 'Wine' completato: riposizionate=0 lanciate=0 saltate=1 fallite=0",
                     "[WARN] Lancio rifiutato, non è un eseguibile esistente: " + shown}),
              LogLines());
    // Started by its own name, the batch file runs; once its line is there, a start of it
    // by any call above would have left a line as well.
    const ShellStartResult control = ShellExecution::Start(script, "", apps);
    ASSERT_TRUE(control.Started) << control.ErrorMessage;
    for (int attempt = 0; attempt < 200 && !FileSystem::FileExists(marker); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(FileSystem::FileExists(marker)) << "the batch file never ran";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ("ran\r\n", FileSystem::ReadAllBytes(marker));
}

TEST_F(RestoreWineTest, AMaximizedEntryKeepsItsPlacedRectangleForTheRestore) {
    const HWND window = StartFixture({"--rect", "300,250,900,650"});
    ASSERT_NE(0u, window);

    const RestoreReport report = service_.Restore(
        MakeWorkspace(FixtureEntry(RectModel(150, 100, 750, 500), WindowStateKind::Maximized)), nullptr, false);

    EXPECT_EQ(1, report.Repositioned);
    // Under Wine without a window manager the three calls from another process now and then
    // end un-maximized (some runs in ten), so the show state is left to the substitute's
    // test of the call sequence. Wine also reports the maximized rectangle as the normal
    // one to another process: the placed rectangle shows once the window is restored.
    EXPECT_EQ(RectModel(150, 100, 750, 500), RestoredRect(window));
}

TEST_F(RestoreWineTest, AMaximizedWindowIsRestoredToItsSavedNormalRectangle) {
    const HWND window = StartFixture({"--rect", "300,250,900,650", "--state", "max"});
    ASSERT_NE(0u, window);

    const RestoreReport report =
        service_.Restore(MakeWorkspace(FixtureEntry(RectModel(150, 100, 750, 500))), nullptr, false);

    EXPECT_EQ(1, report.Repositioned);
    // Wine now and then leaves the show state at maximized after a SW_RESTORE from another
    // process (about one run in fifteen here), so only the rectangle is checked.
    EXPECT_EQ(RectModel(150, 100, 750, 500), PlacementOf(window).Normal);
}

TEST_F(RestoreWineTest, AMinimizedEntryIsMovedThenMinimized) {
    const HWND window = StartFixture({"--rect", "300,250,900,650"});
    ASSERT_NE(0u, window);

    const RestoreReport report = service_.Restore(
        MakeWorkspace(FixtureEntry(RectModel(150, 100, 750, 500), WindowStateKind::Minimized)), nullptr, false);

    EXPECT_EQ(1, report.Repositioned);
    EXPECT_EQ(::UINT{SW_SHOWMINIMIZED}, PlacementOf(window).ShowCmd);
    // Wine reports the minimized position (-32000) as the normal one to another process.
    EXPECT_EQ(RectModel(150, 100, 750, 500), RestoredRect(window));
}

}  // namespace
}  // namespace quorvane
