#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/platform/FileSystem.h"
#include "core/text/Text.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/tracker/SimFolderWatch.h"
#include "tracker/NamedMutex.h"
#include "tracker/PoolTimer.h"
#include "tracker/Program.h"
#include "tracker/TrayManager.h"
#include "tracker/WindowsValues.h"
#include "unit/app/AppTest.h"

namespace quorvane {
namespace {

const std::string MutexName = "Quorvane.Tracker.SingleInstance";

// Opens a handle of its own and asks whether the name was there already. The temporary is gone
// when the function returns, so the probe does not keep the mutex alive.
bool MutexIsHeld() { return NamedMutex::Create(MutexName).AlreadyExisted(); }

bool AnyTrayObjectPublished() {
    return Program::Tray() || Program::MonitorWatcher() || Program::CaptureTimer() || Program::WorkspaceWatcher();
}

// Chooses the menu item with this text, as a user would.
void ChooseMenuItem(const std::string& text) {
    // The choice is made later, when the menu opens, so the text is captured by value. If no item
    // has this text the answer is 0, which chooses nothing.
    SimShell::Instance().ChooseWith([text](const SimMenu& menu) -> std::uint32_t {
        for (const SimMenuItem& item : menu.Items) {
            if (item.Text == text) return static_cast<std::uint32_t>(item.Id);
        }
        return 0;
    });
}

class TrayModeTest : public apptest::AppTest {};

TEST_F(TrayModeTest, RunsItsStepsInOrderAndReleasesEverythingOnExit) {
    const SimClock::VirtualTime time;
    AddDesktop(1);
    SaveWorkspace("work", "Lavoro");
    AppSettings settings;
    settings.ActiveWorkspaceId = "work";
    settings.CaptureMode = CaptureMode::Continuous;
    settings.CaptureIntervalSeconds = 4;  // the timer still waits 10 s
    SaveSettings(settings);

    bool heldWhileRunning = false, publishedWhileRunning = false;
    std::u16string tooltip;
    std::vector<std::string> linesAt9999, linesBeforeReaction;
    SimShell& shell = SimShell::Instance();
    shell.Script({
        [&] {
            heldWhileRunning = MutexIsHeld();
            publishedWhileRunning =
                Program::Tray() && Program::MonitorWatcher() && Program::CaptureTimer() && Program::WorkspaceWatcher();
            if (!shell.Icons().empty()) tooltip = shell.Icons()[0].szTip;
            shell.Post(Wm::DisplayChange);
        },
        [&] {
            SimClock::Advance(2499);
            linesBeforeReaction = LogLines();
            SimClock::Advance(1);
        },
        [&] {
            SimClock::Advance(9999 - 2500);
            linesAt9999 = LogLines();
            SimClock::Advance(1);
            ChooseMenuItem("Esci");
            shell.Post(TrayManager::WM_APP_TRAYICON, 0, Wm::RButtonUp);
        },
    });

    EXPECT_EQ(0, Program::RunTray());

    const std::vector<std::string> started = {"[INFO] Tracker avviato.",
                                              "[INFO] Cambio configurazione monitor rilevato."};
    EXPECT_EQ(started, linesBeforeReaction);
    const std::vector<std::string> reacted = {
        "[INFO] Tracker avviato.", "[INFO] Cambio configurazione monitor rilevato.",
        "[INFO] Re-apply layout dopo cambio monitor.",
        "[INFO] Restore 'Lavoro' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0"};
    EXPECT_EQ(reacted, linesAt9999);
    std::vector<std::string> ticked = reacted;
    ticked.push_back("[INFO] Cattura continua: 'Lavoro' aggiornato (1 finestre).");
    EXPECT_EQ(ticked, LogLines());

    EXPECT_TRUE(heldWhileRunning);
    EXPECT_TRUE(publishedWhileRunning);
    EXPECT_EQ(u"Quorvane", tooltip);
    EXPECT_FALSE(AnyTrayObjectPublished());
    EXPECT_FALSE(MutexIsHeld());
    EXPECT_TRUE(shell.Icons().empty());
    EXPECT_EQ(0, SimFolderWatch::LiveWatchers());
    SimClock::Advance(100'000);
    EXPECT_EQ(ticked, LogLines());
}

TEST_F(TrayModeTest, SecondInstanceLeavesAtOnceAndClosesItsHandle) {
    // A broken settings file would log a line if the second instance read it.
    FileSystem::WriteAllBytes(PersistenceService::SettingsFile(), "{ broken");
    {
        // Stands for the first instance. It must be closed before the last check of this test,
        // which then finds the mutex held only if RunTray left its own handle open.
        const NamedMutex first = NamedMutex::Create(MutexName);
        ASSERT_FALSE(first.AlreadyExisted());
        EXPECT_EQ(0, Program::RunTray());
    }
    EXPECT_EQ((std::vector<std::string>{"[INFO] Istanza già in esecuzione, esco."}), LogLines());
    // The second instance leaves before it creates a window.
    EXPECT_FALSE(SimShell::Instance().Window().has_value());
    EXPECT_FALSE(AnyTrayObjectPublished());
    EXPECT_FALSE(MutexIsHeld());
}

TEST_F(TrayModeTest, FailedTrayWindowEndsTheModeCleanly) {
    const SimClock::VirtualTime time;
    AppSettings settings;
    settings.ActiveWorkspaceId = "bad id!";  // every capture tick would log the refusal
    settings.CaptureMode = CaptureMode::Continuous;
    SaveSettings(settings);
    // Creating the window fails inside RunTray. The mode still returns 0 and has to release what
    // it had set up by then.
    SimShell::Instance().FailWindowCreation();

    EXPECT_EQ(0, Program::RunTray());

    const std::vector<std::string> expected = {"[INFO] Tracker avviato.", "[ERROR] Creazione finestra tray fallita."};
    EXPECT_EQ(expected, LogLines());
    EXPECT_FALSE(AnyTrayObjectPublished());
    EXPECT_FALSE(MutexIsHeld());
    EXPECT_EQ(0, SimFolderWatch::LiveWatchers());
    // Capture is set to continuous, so a timer left behind would log in this time.
    SimClock::Advance(100'000);
    EXPECT_EQ(expected, LogLines());
}

TEST_F(TrayModeTest, RestoresTheActiveWorkspaceAtStartWhileTheTrayRuns) {
    const SimClock::VirtualTime time;
    SimDesktop::Instance().SetShellWindow(0x5000);
    SaveWorkspace("work", "Lavoro");
    AppSettings settings;
    settings.AutoRestoreOnLogin = true;
    settings.ActiveWorkspaceId = "work";
    SaveSettings(settings);
    bool restored = false;
    SimShell::Instance().Script({[&] {
        // The restore runs on a thread of its own, so this step waits for its last line before it
        // ends the mode.
        restored = WaitForLogLine("[INFO] Restore 'Lavoro' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0");
        Program::Exit();
    }});

    EXPECT_EQ(0, Program::RunTray());

    EXPECT_TRUE(restored);
    EXPECT_TRUE(HasLogLine("[INFO] Auto-restore al login del workspace 'Lavoro'."));
    EXPECT_FALSE(MutexIsHeld());
}

TEST_F(TrayModeTest, FailingRestoreAtStartIsLoggedAndTheTrayGoesOn) {
    const SimClock::VirtualTime time;
    SimDesktop::Instance().SetShellWindow(0x5000);
    // A document whose window list is null: the restore refuses it as a whole.
    std::string text = AppJsonContext::SerializeWorkspace(MakeWorkspace("work", "Lavoro"));
    const std::size_t windows = text.find("\"windows\": []");
    ASSERT_NE(std::string::npos, windows) << text;
    text.replace(windows, 14, "\"windows\": null");
    FileSystem::WriteAllBytes(AppPaths::WorkspaceFile("work"), text);
    AppSettings settings;
    settings.AutoRestoreOnLogin = true;
    settings.ActiveWorkspaceId = "work";
    SaveSettings(settings);
    SimShell& shell = SimShell::Instance();
    bool failureLogged = false;
    shell.Script({
        [&] {
            failureLogged = WaitForLogLine(
                "[ERROR] Thread RestoreOnLogin terminato con errore :: NullReferenceException: Windows is null.");
            shell.Post(Wm::DisplayChange);
        },
        [] { Program::Exit(); },
    });

    EXPECT_EQ(0, Program::RunTray());

    EXPECT_TRUE(failureLogged) << ::testing::PrintToString(LogLines());
    EXPECT_TRUE(HasLogLine("[INFO] Cambio configurazione monitor rilevato."));
}

TEST_F(TrayModeTest, HotkeysComeFromTheWorkspacesAndRestoreTheirWorkspace) {
    const SimClock::VirtualTime time;
    Workspace third = MakeWorkspace("third", "Terzo");
    third.HotkeySlot = 3;
    PersistenceService().SaveWorkspace(third);
    SimShell& shell = SimShell::Instance();
    std::vector<SimHotkey> held;
    bool restored = false;
    shell.Script({
        [&] {
            held = shell.Hotkeys();
            shell.Post(Wm::Hotkey, 3);
        },
        [&] {
            restored =
                WaitForLogLine("[INFO] Restore 'Terzo' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0");
            Program::Exit();
        },
    });

    EXPECT_EQ(0, Program::RunTray());

    ASSERT_EQ(1u, held.size());
    EXPECT_EQ(3, held[0].Id);
    EXPECT_EQ(0x4003u, held[0].Modifiers);  // Ctrl+Alt, no repeat
    EXPECT_EQ(static_cast<std::uint32_t>('3'), held[0].VirtualKey);
    EXPECT_TRUE(HasLogLine("[INFO] Hotkey Ctrl+Alt+3 → ripristino 'Terzo'."));
    EXPECT_TRUE(restored);
}

TEST_F(TrayModeTest, AWorkspaceFileChangeRegistersTheHotkeysAgain) {
    const SimClock::VirtualTime time;
    const std::string folder = FileSystem::Join(AppPaths::Root(), "workspaces");
    SimShell& shell = SimShell::Instance();
    std::vector<SimHotkey> atStart, afterChange;
    shell.Script({
        [&] {
            atStart = shell.Hotkeys();
            Workspace fifth = MakeWorkspace("fifth", "Quinto");
            fifth.HotkeySlot = 5;
            PersistenceService().SaveWorkspace(fifth);
            // The change is raised by hand, after the file has been saved, so the tray finds the
            // new workspace when it reads the folder again. The new name comes first, then the old
            // one.
            SimFolderWatch::Raise(folder, FolderChange::Renamed, "fifth.json", "fifth.json.tmp");
        },
        [&] {
            // By the next step the hotkeys have been registered again, with no clock advance in
            // between.
            afterChange = shell.Hotkeys();
            Program::Exit();
        },
    });

    EXPECT_EQ(0, Program::RunTray());

    EXPECT_TRUE(atStart.empty());
    ASSERT_EQ(1u, afterChange.size());
    EXPECT_EQ(5, afterChange[0].Id);
}

TEST_F(TrayModeTest, ManyWorkspaceFilesMovedInAtOnceCostAFewRegistrationPasses) {
    constexpr int Files = 200;
    const SimClock::VirtualTime time;
    const std::string folder = FileSystem::Join(AppPaths::Root(), "workspaces");
    SimShell& shell = SimShell::Instance();
    std::size_t callsAtStart = 0, registrations = 0;
    std::vector<std::int32_t> heldIds;
    shell.Script({
        [&] {
            callsAtStart = shell.HotkeyCalls().size();
            for (int i = 0; i < Files; ++i) {
                Workspace moved = MakeWorkspace("moved" + std::to_string(i), "Spostato");
                moved.HotkeySlot = i % 10;  // slots 1 to 9, and none
                PersistenceService().SaveWorkspace(moved);
                SimFolderWatch::Raise(folder, FolderChange::Renamed, "moved" + std::to_string(i) + ".json");
            }
        },
        [&] {
            for (const SimHotkeyCall& call : shell.HotkeyCalls()) registrations += call.Register ? 1 : 0;
            for (const SimHotkey& hotkey : shell.Hotkeys()) heldIds.push_back(hotkey.Id);
            Program::Exit();
        },
    });

    EXPECT_EQ(0, Program::RunTray());

    EXPECT_EQ(0u, callsAtStart);
    EXPECT_EQ(static_cast<std::size_t>(Files), shell.Posted().size());  // one request per event
    EXPECT_LE(registrations, 2u * 9u) << "each pass registers the nine slots";
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}), heldIds);
}

TEST(CapturePeriod, IsTheLargerOfTenSecondsAndTheSettingWithinTheTimersRange) {
    struct Row {
        const char* name;
        std::int32_t seconds;
        std::uint32_t expectedMs;
    };
    // 4,294,967 s are 4,294,967,000 ms, which still fits into 32 unsigned bits. One second more
    // would not, so the result is held at the timer's maximum. The multiplication must not wrap
    // before that limit is applied, or a long setting would turn into a short period.
    const std::vector<Row> rows = {
        {"negative", -5, 10'000},
        {"zero", 0, 10'000},
        {"below ten", 9, 10'000},
        {"ten", 10, 10'000},
        {"default", 45, 45'000},
        {"longest the timer takes", 4'294'967, 4'294'967'000u},
        {"one second more", 4'294'968, PoolTimer::MaxPeriodMilliseconds},
        {"largest setting", std::numeric_limits<std::int32_t>::max(), PoolTimer::MaxPeriodMilliseconds},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expectedMs, Program::CapturePeriodMilliseconds(row.seconds));
    }
}

}  // namespace
}  // namespace quorvane
