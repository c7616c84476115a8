#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "core/services/AutoStartService.h"
#include "core/text/Text.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimFileSystem.h"
#include "tracker/Program.h"
#include "support/TimeZoneScope.h"
#include "unit/app/AppTest.h"

namespace quorvane {
namespace {

// 2024-05-01T09:30:15Z
constexpr std::int64_t MayFirstTicks = 638'501'526'150'000'000;

// "---" for a separator, "(off) " before a greyed item, "(none) " before one without action.
std::vector<std::string> Describe(const std::vector<TrayMenuItem>& menu) {
    std::vector<std::string> lines;
    for (const TrayMenuItem& item : menu) {
        if (item.IsSeparator) {
            lines.push_back("---");
            continue;
        }
        lines.push_back(std::string(item.Enabled ? "" : "(off) ") + (item.Action ? "" : "(none) ") + item.Text);
    }
    return lines;
}

const TrayMenuItem& ItemWithText(const std::vector<TrayMenuItem>& menu, const std::string& text) {
    const auto found =
        std::find_if(menu.begin(), menu.end(), [&](const TrayMenuItem& item) { return item.Text == text; });
    if (found == menu.end()) throw std::runtime_error("no menu item " + text);
    return *found;
}

class TrayMenuTest : public apptest::AppTest {
protected:
    // Removes the workspaces, settings and log of the previous row, then creates the empty folders
    // again so that the next row can write into them.
    void StartAfresh() {
        RemoveRoot();
        AppPaths::EnsureCreated();
    }
};

TEST_F(TrayMenuTest, WithoutWorkspacesTheMenuHasEightEntries) {
    struct Row {
        const char* name;
        AppLanguage language;
        bool autoStart;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"Italian",
         AppLanguage::Italian,
         false,
         {"Cattura sessione attuale", "---", "(off) (nessun workspace)", "---", "Apri Editor",
          "Avvio automatico al login", "---", "Esci"}},
        {"English with start at login on",
         AppLanguage::English,
         true,
         {"Capture current session", "---", "(off) (no sessions)", "---", "Open Editor",
          "✓ Start automatically at login", "---", "Exit"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Strings::Configure(row.language);
        AppSettings settings;
        settings.AutoRestoreOnLogin = row.autoStart;
        SaveSettings(settings);
        EXPECT_EQ(row.expected, Describe(Program::BuildMenu()));
    }
}

TEST_F(TrayMenuTest, TheGreyedEntryDoesNothing) {
    const auto menu = Program::BuildMenu();
    // Index 2 is the placeholder behind the capture entry and the separator. It is greyed but
    // still carries an action, which must neither log nor create a settings file.
    menu[2].Action();
    EXPECT_EQ(std::vector<std::string>{}, LogLines());
    EXPECT_FALSE(FileSystem::FileExists(PersistenceService::SettingsFile()));
}

TEST_F(TrayMenuTest, RestoreItemsAreSortedByNameIgnoringCaseAndKeepListingOrderForEqualNames) {
    SaveWorkspace("b", "beta");
    SaveWorkspace("A1", "Alpha");
    SaveWorkspace("a2", "alpha");
    SaveWorkspace("n", std::nullopt);
    // "Alpha" and "alpha" are equal when case is ignored, so their order in the menu is that of
    // the listing. The listing order is therefore asked for here and not assumed.
    std::vector<std::string> equalNamesInListingOrder;
    for (const Workspace& workspace : Program::Persistence().LoadAllWorkspaces()) {
        if (workspace.Name && Text::EqualsIgnoreCase(*workspace.Name, "alpha")) {
            equalNamesInListingOrder.push_back("    Ripristina: " + *workspace.Name);
        }
    }
    ASSERT_EQ(2u, equalNamesInListingOrder.size());

    const auto lines = Describe(Program::BuildMenu());
    // The restore items begin after the capture entry and the first separator, so the four
    // workspaces fill indexes 2 to 5. The one without a name sorts first, as an empty text.
    const std::vector<std::string> restoreItems(lines.begin() + 2, lines.begin() + 6);
    EXPECT_EQ((std::vector<std::string>{"    Ripristina: ", equalNamesInListingOrder[0], equalNamesInListingOrder[1],
                                        "    Ripristina: beta"}),
              restoreItems);
    // The eight entries of the empty menu lose their placeholder and gain four restore items: 8 -
    // 1 + 4 = 11.
    EXPECT_EQ(11u, lines.size());
}

TEST_F(TrayMenuTest, ActiveMarkGoesToEveryWorkspaceCarryingTheActiveIdExactly) {
    struct Row {
        const char* name;
        OptString activeId;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"no active workspace",
         std::nullopt,
         {"    Ripristina: One", "    Ripristina: One copy", "    Ripristina: Two"}},
        {"active one, stored twice", "one", {"● Ripristina: One", "● Ripristina: One copy", "    Ripristina: Two"}},
        {"active two", "two", {"    Ripristina: One", "    Ripristina: One copy", "● Ripristina: Two"}},
        {"differs in case only", "ONE", {"    Ripristina: One", "    Ripristina: One copy", "    Ripristina: Two"}},
        {"names no listed workspace",
         "gone",
         {"    Ripristina: One", "    Ripristina: One copy", "    Ripristina: Two"}},
    };
    SaveWorkspace("one", "One");
    SaveWorkspace("two", "Two");
    WriteWorkspaceFile("copy", MakeWorkspace("one", "One copy"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings settings;
        settings.ActiveWorkspaceId = row.activeId;
        SaveSettings(settings);
        const auto lines = Describe(Program::BuildMenu());
        EXPECT_EQ(row.expected, std::vector<std::string>(lines.begin() + 2, lines.begin() + 5));
    }
}

TEST_F(TrayMenuTest, RestoreItemLoadsTheFileNamedByTheStoredId) {
    WriteWorkspaceFile("fileid", MakeWorkspace("storedid", "Spostato"));
    const auto menu = Program::BuildMenu();
    const TrayMenuItem& item = ItemWithText(menu, "    Ripristina: Spostato");

    item.Action();
    // The item asks for "storedid", the id inside the document, while the only file is named
    // "fileid". So the load fails although the workspace was listed.
    EXPECT_EQ((std::vector<std::string>{"[WARN] Workspace storedid non trovato."}), LogLines());

    SaveWorkspace("storedid", "Vero");
    // The same item works once the file exists, which shows that the workspace is looked up when
    // the item is chosen and not when the menu is built.
    item.Action();
    EXPECT_TRUE(WaitForLogLine("[INFO] Restore 'Vero' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0"));
    // Restoring a workspace does not make it the active one. In the tests here only a capture does
    // that.
    EXPECT_EQ(OptString{}, LoadSettings().ActiveWorkspaceId);
}

TEST_F(TrayMenuTest, CaptureNamesTheWorkspaceByTheLocalMinuteAndMakesItActive) {
    struct Row {
        const char* name;
        AppLanguage language;
        std::string expectedName;
    };
    const std::vector<Row> rows = {
        {"Italian", AppLanguage::Italian, "Sessione 2024-05-01 09:30"},
        {"English", AppLanguage::English, "Session 2024-05-01 09:30"},
    };
    const TimeZoneScope utc("UTC");
    const SimClock::VirtualTime time(DateTimeOffset::FromUtcTicks(MayFirstTicks));
    AddDesktop(2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartAfresh();
        Strings::Configure(row.language);
        ItemWithText(Program::BuildMenu(), Strings::T("Cattura sessione attuale")).Action();

        const auto workspaces = Program::Persistence().LoadAllWorkspaces();
        ASSERT_EQ(1u, workspaces.size());
        EXPECT_EQ(row.expectedName, workspaces[0].Name);
        EXPECT_EQ(2u, workspaces[0].Windows->size());
        EXPECT_EQ(workspaces[0].Id, LoadSettings().ActiveWorkspaceId);
        EXPECT_EQ((std::vector<std::string>{"[INFO] Catturato '" + row.expectedName + "' con 2 finestre (attivo)."}),
                  LogLines());
    }
}

TEST_F(TrayMenuTest, TwoCapturesInOneMinuteShareTheNameAndTheLaterIsActive) {
    const TimeZoneScope utc("UTC");
    const SimClock::VirtualTime time(DateTimeOffset::FromUtcTicks(MayFirstTicks));
    AddDesktop(1);
    Program::CaptureNow();
    SimClock::Advance(30'000);
    Program::CaptureNow();

    auto workspaces = Program::Persistence().LoadAllWorkspaces();
    ASSERT_EQ(2u, workspaces.size());
    std::sort(workspaces.begin(), workspaces.end(),
              [](const Workspace& a, const Workspace& b) { return a.CreatedUtc < b.CreatedUtc; });
    EXPECT_EQ(workspaces[0].Name, workspaces[1].Name);
    EXPECT_NE(workspaces[0].Id, workspaces[1].Id);
    EXPECT_EQ(workspaces[1].Id, LoadSettings().ActiveWorkspaceId);
}

TEST_F(TrayMenuTest, CaptureThatCannotBeSavedLeavesTheSettingsAlone) {
    AppSettings settings;
    settings.ActiveWorkspaceId = "old";
    SaveSettings(settings);
    AddDesktop(1);
    {
        // Writes under "workspaces" fail only while this object lives. The block ends before the
        // settings and workspaces are read again.
        const SimFileSystem::Failure failure(SimFileOperation::WriteAllBytes, "workspaces");
        EXPECT_THROW(Program::CaptureNow(), IOException);
    }
    // The old id survives, so a failed save never leaves the settings pointing at a workspace that
    // was not stored.
    EXPECT_EQ(OptString{"old"}, LoadSettings().ActiveWorkspaceId);
    EXPECT_EQ(0u, Program::Persistence().LoadAllWorkspaces().size());
}

TEST_F(TrayMenuTest, StartAtLoginSwitchRunsTheToolsAndSavesTheFlipWhateverTheyReturn) {
    const std::string exePath = FileSystem::ExecutablePath().value_or("");
    const std::string createTask = "schtasks.exe " + AutoStartService::LogonTaskArguments(exePath);
    const std::string writeRunValue = "reg.exe " + AutoStartService::RunKeyArguments(exePath);
    const std::string deleteTask = "schtasks.exe " + AutoStartService::DeleteTaskArguments;
    const std::string deleteRunValue = "reg.exe " + AutoStartService::DeleteRunKeyArguments;
    const SimToolOutcome refused{1, "ERRORE: accesso negato.\r\n", {}, {}};
    struct Row {
        const char* name;
        bool flagBefore;
        std::optional<SimToolOutcome> schtasks, reg;  // none: exits with 0
        std::vector<std::string> expectedRuns;
        std::vector<std::string> expectedLog;
    };
    const std::vector<Row> rows = {
        {"on, task created: no Run value", false, {}, {}, {createTask}, {"[INFO] Avvio automatico: True"}},
        {"on, task refused: Run value written",
         false,
         refused,
         {},
         {createTask, writeRunValue},
         {"[WARN] schtasks " + AutoStartService::LogonTaskArguments(exePath) + " -> exit 1: ERRORE: accesso negato.",
          "[INFO] Avvio automatico: True"}},
        {"on, both refused: still switched on",
         false,
         refused,
         refused,
         {createTask, writeRunValue},
         {"[WARN] schtasks " + AutoStartService::LogonTaskArguments(exePath) + " -> exit 1: ERRORE: accesso negato.",
          "[INFO] Avvio automatico: True"}},
        {"off: both removals", true, {}, {}, {deleteTask, deleteRunValue}, {"[INFO] Avvio automatico: False"}},
        {"off, task deletion fails: logged, Run value still removed",
         true,
         refused,
         {},
         {deleteTask, deleteRunValue},
         {"[WARN] schtasks " + AutoStartService::DeleteTaskArguments + " -> exit 1: ERRORE: accesso negato.",
          "[INFO] Avvio automatico: False"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartAfresh();
        SimToolRunner::Scope tools;
        if (row.schtasks) tools.Script("schtasks.exe", *row.schtasks);
        if (row.reg) tools.Script("reg.exe", *row.reg);
        AppSettings settings;
        settings.AutoRestoreOnLogin = row.flagBefore;
        settings.ActiveWorkspaceId = "kept";
        SaveSettings(settings);

        const std::string itemText = row.flagBefore ? "✓ Avvio automatico al login" : "Avvio automatico al login";
        ItemWithText(Program::BuildMenu(), itemText).Action();

        std::vector<std::string> runs;
        for (const SimToolRun& run : tools.Runs()) runs.push_back(run.Tool + " " + run.Arguments);
        EXPECT_EQ(row.expectedRuns, runs);
        EXPECT_EQ(row.expectedLog, LogLines());
        const AppSettings saved = LoadSettings();
        EXPECT_EQ(!row.flagBefore, saved.AutoRestoreOnLogin);
        EXPECT_EQ(OptString{"kept"}, saved.ActiveWorkspaceId);
    }
}

TEST_F(TrayMenuTest, ExitWithoutATrayDoesNothing) {
    Program::Exit();
    // No tray was started in this test, so there is nothing to close and the shell must not be
    // called at all.
    EXPECT_EQ(std::vector<std::string>{}, SimShell::Instance().Calls());
}

}  // namespace
}  // namespace quorvane
