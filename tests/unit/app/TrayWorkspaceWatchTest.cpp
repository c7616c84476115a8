#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/FileSystem.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimFileSystem.h"
#include "platform/sim/tracker/SimFolderWatch.h"
#include "tracker/Program.h"
#include "unit/app/AppTest.h"

namespace quorvane {
namespace {

// The hotkeys that the tray holds once the steps have run, each after the tray took the
// requests of the one before.
class TrayWorkspaceWatchTest : public apptest::AppTest {
protected:
    std::vector<std::int32_t> HeldAfter(std::vector<std::function<void()>> steps) {
        SimShell& shell = SimShell::Instance();
        std::vector<std::int32_t> held;
        steps.push_back([&] {
            for (const SimHotkey& hotkey : shell.Hotkeys()) held.push_back(hotkey.Id);
            Program::Exit();
        });
        shell.Script(std::move(steps));
        EXPECT_EQ(0, Program::RunTray());
        return held;
    }

    static void SaveWithSlot(const std::string& id, std::int32_t slot) {
        Workspace workspace = MakeWorkspace(id, id);
        workspace.HotkeySlot = slot;
        PersistenceService().SaveWorkspace(workspace);
    }

    const SimClock::VirtualTime time_;
    const std::string folder_ = AppPaths::WorkspacesFolder();
};

TEST_F(TrayWorkspaceWatchTest, AWorkspaceOfAnOverflowedBatchGetsItsHotkey) {
    const std::vector<std::int32_t> held = HeldAfter({[&] {
        SaveWithSlot("seventh", 7);
        SimFolderWatch::Overflow(folder_);
    }});

    EXPECT_EQ((std::vector<std::int32_t>{7}), held);
}

TEST_F(TrayWorkspaceWatchTest, AWorkspacesFolderRemovedAndMadeAgainIsWatchedAgain) {
    const std::vector<std::int32_t> held = HeldAfter({
        [&] { SimFileSystem::RemoveFolder(folder_); },
        // Unseen by any watch: only the pass after the watch is set up again finds it.
        [&] {
            FileSystem::CreateDirectories(folder_);
            SaveWithSlot("eighth", 8);
            SimClock::Advance(2000);
        },
    });

    EXPECT_EQ((std::vector<std::int32_t>{8}), held);
    EXPECT_EQ(1u,
              LogLinesWith("[WARN] Osservazione interrotta (errore 5), riprende quando la cartella torna: " + folder_)
                  .size());
}

}  // namespace
}  // namespace quorvane
