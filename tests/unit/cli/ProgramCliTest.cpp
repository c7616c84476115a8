#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/localization/Strings.h"
#include "core/models/Workspace.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "core/services/AutoStartService.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimDesktop.h"
#include "platform/sim/core/SimFileSystem.h"
#include "platform/sim/core/SimToolRunner.h"
#include "platform/sim/tracker/SimConsoleHelper.h"
#include "support/TimeZoneScope.h"
#include "tracker/Program.h"
#include "unit/cli/CliLog.h"

namespace quorvane {
namespace {

using Stream = ConsoleHelper::Stream;
using Lines = std::vector<std::string>;

struct CliOutcome {
    // Starts at a value that no test expects, so an exit code that was never set can't pass for
    // success.
    int ExitCode = -1;
    Lines Output;
    Lines Errors;
};

// The command line over the substitutes: a clean data root with the log open, Italian
// texts, a desktop of one monitor on virtual time, scripted tools, and output captured
// from standard output and standard error (both redirected, as in a script).
class ProgramCliTest : public clitest::LoggedTest {
protected:
    void SetUp() override {
        // Has to come first, because the folders created below lie under the data root it
        // prepares.
        LoggedTest::SetUp();
        // The expected texts are literals in Italian, so the language is set here and not left to
        // a default.
        Strings::Configure(AppLanguage::Italian);
        FileSystem::CreateDirectories(AppPaths::WorkspacesFolder());
        FileSystem::CreateDirectories(AppsFolder());
        SimMonitor monitor;
        monitor.Bounds = RECT{0, 0, 1920, 1080};
        monitor.Work = RECT{0, 0, 1920, 1040};
        monitor.Primary = true;
        monitor.DeviceInterfaceName = "MON-A";
        Desktop().AddMonitor(monitor);
    }

    void TearDown() override {
        // The language is set through a static call and outlives the test, so one that switched to
        // English must not pass it on.
        Strings::Configure(AppLanguage::Italian);
        LoggedTest::TearDown();
    }

    // Takes the arguments without the program name. Each call opens its own console scope, so the
    // outcome holds the lines of this command alone, even when a test runs several.
    static CliOutcome Run(const std::vector<std::string>& args) {
        SimConsoleHelper::Scope console;
        console.SetRedirected(Stream::Output, true);
        console.SetRedirected(Stream::Error, true);
        CliOutcome outcome;
        outcome.ExitCode = Program::RunCli(args);
        // The lines have to be copied out before the scope ends with this function.
        outcome.Output = console.Lines(Stream::Output);
        outcome.Errors = console.Lines(Stream::Error);
        return outcome;
    }

    static SimDesktop& Desktop() { return SimDesktop::Instance(); }
    static std::string AppsFolder() { return FileSystem::Join(AppPaths::Root(), "apps"); }

    // An existing program file and a visible window of a new process running it.
    static HWND AddAppWindow(const std::string& exeName, const std::string& title, RECT normal) {
        const std::string exePath = FileSystem::Join(AppsFolder(), exeName);
        // The file has to exist, since a captured application whose program file is gone is
        // skipped on restore. Its content is just a token.
        FileSystem::WriteAllBytes(exePath, "MZ");
        SimWindow window;
        window.Title = title;
        window.ClassName = "AppWnd";
        window.ProcessId = Desktop().AddProcess(exePath);
        // Both rectangles are equal, as for a window shown in its normal state.
        window.NormalPosition = normal;
        window.WindowRect = normal;
        return Desktop().AddWindow(window);
    }

    // Writes the text as given, past the persistence service, so tests can plant files that it
    // wouldn't produce itself.
    static void WriteWorkspaceFile(const std::string& id, const std::string& text) {
        FileSystem::WriteAllBytes(AppPaths::WorkspaceFile(id), text);
    }

    // The id that a "Catturato '...' -> id (n finestre)" line names.
    static std::string CapturedId(const std::string& line) {
        // In "Catturato 'Due' -> abc (2 finestre)" the arrow is at 15 and the last " (" at 22. The
        // id therefore starts at 19 and has 22 - 15 - 4 = 3 characters. Searching for the last
        // parenthesis lets the name contain one, but the name must not contain " -> ".
        const std::size_t arrow = line.find(" -> ");
        const std::size_t open = line.rfind(" (");
        // A line of another shape gives an empty id. Without the order check, a parenthesis found
        // only in the name would make the unsigned length below wrap round.
        if (arrow == std::string::npos || open == std::string::npos || open < arrow) return {};
        return line.substr(arrow + 4, open - arrow - 4);
    }

    static void SetActiveWorkspace(const std::optional<std::string>& id) {
        // Loads before saving so that the other settings keep their values; nullopt clears the
        // active workspace.
        AppSettings settings = Program::Persistence().LoadSettings();
        settings.ActiveWorkspaceId = id;
        Program::Persistence().SaveSettings(settings);
    }

    static std::optional<RECT> NormalPosition(HWND hwnd) {
        const std::optional<SimWindow> window = Desktop().GetWindow(hwnd);
        // A window that is gone gives nullopt, which Text shows as "none", so a comparison fails
        // with a readable message instead of reading an empty optional.
        if (!window) return std::nullopt;
        return window->NormalPosition;
    }

    static std::string Text(const std::optional<RECT>& rect) {
        if (!rect) return "none";
        return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) + "," +
               std::to_string(rect->bottom);
    }

    // These members are built before SetUp runs, so the monitor is added while the desktop scope
    // is already in force.
    SimDesktopScope desktop_;
    SimClock::VirtualTime time_;
    SimToolRunner::Scope tools_;
};

const std::string CommandsLine =
    "Comandi: --list | --capture [nome] | --restore <id|active> [--dry-run] | --enable-autostart | "
    "--disable-autostart";

TEST_F(ProgramCliTest, UnrecognisedCommandsPrintTheCommandsAndExitWithZero) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Row> rows = {
        {"dry run alone", {"--dry-run"}}, {"dry run in capitals", {"--DRY-RUN", "--list"}},
        {"empty argument", {""}},         {"no command", {"restore", "abc"}},
        {"single dash", {"-list"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliOutcome outcome = Run(row.args);
        EXPECT_EQ(outcome.ExitCode, 0);
        EXPECT_EQ(outcome.Output, Lines{CommandsLine});
        EXPECT_EQ(outcome.Errors, Lines{});
    }
    EXPECT_EQ(tools_.Runs().size(), 0u);
}

TEST_F(ProgramCliTest, OutputIsEnglishWhenEnglishWasChosen) {
    // Run leaves the language alone, so this choice holds for both commands below.
    Strings::Configure(AppLanguage::English);
    EXPECT_EQ(Run({"--restore"}).Output, Lines{"Usage: --restore <id|active> [--dry-run]"});
    EXPECT_EQ(Run({"--restore", "nope"}).Output, Lines{"Session 'nope' not found."});
}

TEST_F(ProgramCliTest, OutputGoesToTheParentsConsoleWhenNotRedirected) {
    // Doesn't use Run, because that redirects both streams and no console would then be attached.
    SimConsoleHelper::Scope console;
    EXPECT_EQ(Program::RunCli({"--bogus"}), 0);
    // Attaching to the parent is the single console call; no new console is opened.
    EXPECT_EQ(console.Calls(), Lines{"AttachConsole 4294967295"});
    EXPECT_EQ(console.Text(Stream::Output), CommandsLine + "\r\n");
}

TEST_F(ProgramCliTest, CaptureSavesANewWorkspaceAndLeavesTheSettingsAlone) {
    AddAppWindow("Notes.exe", "Appunti - Notes", RECT{100, 100, 500, 400});
    AddAppWindow("Calc.exe", "Calcolatrice", RECT{600, 200, 900, 700});
    // Some other workspace is active beforehand, so a capture that made itself the active one
    // would change the settings file.
    SetActiveWorkspace("previous");
    // Comparing raw bytes catches a change to any setting, not just to the active id.
    const std::string settingsBefore = FileSystem::ReadAllBytes(PersistenceService::SettingsFile());

    // Commands are matched without regard to case. The trailing flag has no effect on a capture:
    // the workspace is still saved.
    const CliOutcome outcome = Run({"--CAPTURE", "Mattina è", "--dry-run"});

    EXPECT_EQ(outcome.ExitCode, 0);
    ASSERT_EQ(outcome.Output.size(), 1u);
    // If the line had another shape the id would be empty, and the comparison below would fail.
    const std::string id = CapturedId(outcome.Output[0]);
    EXPECT_EQ(outcome.Output[0], "Catturato 'Mattina è' -> " + id + " (2 finestre)");
    const std::optional<Workspace> saved = Program::Persistence().LoadWorkspace(id);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Name, OptString("Mattina è"));
    ASSERT_TRUE(saved->Windows.has_value());
    EXPECT_EQ(saved->Windows->size(), 2u);
    EXPECT_EQ(FileSystem::ReadAllBytes(PersistenceService::SettingsFile()), settingsBefore);
}

TEST_F(ProgramCliTest, CaptureNamesTheWorkspaceAsGivenOrByTheLocalMinute) {
    // POSIX zone strings count westwards, so "CET-1" is one hour ahead of UTC, and 13:05 UTC
    // becomes 14:05 in the default name.
    const TimeZoneScope zone("CET-1");
    // 2025-03-07 13:05:30 UTC, 14:05 local.
    const SimClock::VirtualTime time(DateTimeOffset::FromUtcTicks(638'769'495'300'000'000));
    AddAppWindow("Notes.exe", "Appunti - Notes", RECT{100, 100, 500, 400});
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string expectedName;
    };
    // Whatever follows --capture is the name, even a flag or an empty string; the default is used
    // only when nothing follows. Placeholders in a name must survive, so the name may not be run
    // through formatting a second time.
    const std::vector<Row> rows = {
        {"no name", {"--capture"}, "CLI 2025-03-07 14:05"},
        {"dry run flag as the name", {"--capture", "--dry-run"}, "--dry-run"},
        {"empty name", {"--capture", ""}, ""},
        {"name with placeholders", {"--capture", "{0} {1}"}, "{0} {1}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliOutcome outcome = Run(row.args);
        EXPECT_EQ(outcome.ExitCode, 0);
        ASSERT_EQ(outcome.Output.size(), 1u);
        const std::string id = CapturedId(outcome.Output[0]);
        // The noun isn't adapted to the count, so a single window also reads "1 finestre".
        EXPECT_EQ(outcome.Output[0], "Catturato '" + row.expectedName + "' -> " + id + " (1 finestre)");
        const std::optional<Workspace> saved = Program::Persistence().LoadWorkspace(id);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->Name, OptString(row.expectedName));
    }
}

TEST_F(ProgramCliTest, TwoCapturesInOneMinuteGiveTwoWorkspacesOfOneName) {
    AddAppWindow("Notes.exe", "Appunti - Notes", RECT{100, 100, 500, 400});
    const std::string first = CapturedId(Run({"--capture"}).Output.at(0));
    const std::string second = CapturedId(Run({"--capture"}).Output.at(0));
    // Ids must differ even when the default names are equal, or the second capture would overwrite
    // the first one's file.
    EXPECT_NE(first, second);
    const std::optional<Workspace> a = Program::Persistence().LoadWorkspace(first);
    const std::optional<Workspace> b = Program::Persistence().LoadWorkspace(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Name, b->Name);
}

TEST_F(ProgramCliTest, ListPrintsEveryReadableWorkspace) {
    // An empty folder is no error and prints nothing, not even a heading.
    EXPECT_EQ(Run({"--list"}).Output, Lines{});

    AddAppWindow("Notes.exe", "Appunti - Notes", RECT{100, 100, 500, 400});
    AddAppWindow("Calc.exe", "Calcolatrice", RECT{600, 200, 900, 700});
    const std::string twoWindows = CapturedId(Run({"--capture", "Due"}).Output.at(0));
    // A workspace without windows is still listed, with a count of 0.
    WriteWorkspaceFile("vuoto", R"({"schemaVersion": 1, "id": "vuoto", "name": "Senza finestre", "windows": []})");
    // Cut off in the middle of the JSON. Such a file is left out of the list without changing the
    // exit code or writing to standard error.
    WriteWorkspaceFile("rotto", R"({"schemaVersion": 1, "id": "rotto", "name": )");
    FileSystem::WriteAllBytes(FileSystem::Join(AppPaths::WorkspacesFolder(), "note.txt"), "not a workspace");

    const CliOutcome outcome = Run({"--LIST"});

    EXPECT_EQ(outcome.ExitCode, 0);
    // In the file system's order, which no test can fix.
    EXPECT_EQ(std::set<std::string>(outcome.Output.begin(), outcome.Output.end()),
              (std::set<std::string>{twoWindows + "  Due  (2 finestre)", "vuoto  Senza finestre  (0 finestre)"}));
    // The set would hide a line printed twice, so the number of lines is checked as well.
    EXPECT_EQ(outcome.Output.size(), 2u);
    EXPECT_EQ(outcome.Errors, Lines{});
}

TEST_F(ProgramCliTest, FailuresThatServicesLetThroughExitWithThree) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string workspaceFile;  // written as "nulla.json" when not empty
        SimFileOperation failingOperation;
        std::string failingPath;  // no injection when empty
        std::string expectedLog;
    };
    const std::vector<Row> rows = {
        {"list with a null window list",
         {"--list"},
         R"({"schemaVersion": 1, "id": "nulla", "name": "Nulla", "windows": null})",
         SimFileOperation::FileExists,
         "",
         "[ERROR] Comando fallito: --list :: NullReferenceException: "},
        {"restore with a null window list",
         {"--restore", "nulla"},
         R"({"schemaVersion": 1, "id": "nulla", "name": "Nulla", "windows": null})",
         SimFileOperation::FileExists,
         "",
         "[ERROR] Comando fallito: --restore :: NullReferenceException: "},
        {"list of a folder that cannot be listed",
         {"--list"},
         "",
         SimFileOperation::ListDirectory,
         "workspaces",
         "[ERROR] Comando fallito: --list :: IOException: "},
        {"capture that cannot be saved",
         {"--capture", "x"},
         "",
         SimFileOperation::WriteAllBytes,
         "workspaces",
         "[ERROR] Comando fallito: --capture :: IOException: "},
        {"autostart whose settings cannot be saved",
         {"--enable-autostart"},
         "",
         SimFileOperation::WriteAllBytes,
         "settings.json",
         "[ERROR] Comando fallito: --enable-autostart :: IOException: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveRoot();
        StartLog();
        FileSystem::CreateDirectories(AppPaths::WorkspacesFolder());
        if (!row.workspaceFile.empty()) WriteWorkspaceFile("nulla", row.workspaceFile);
        std::optional<SimFileSystem::Failure> failure;
        if (!row.failingPath.empty()) failure.emplace(row.failingOperation, row.failingPath);

        const CliOutcome outcome = Run(row.args);
        failure.reset();

        EXPECT_EQ(outcome.ExitCode, 3);
        EXPECT_EQ(outcome.Output, Lines{});
        ASSERT_EQ(outcome.Errors.size(), 1u);
        EXPECT_EQ(outcome.Errors[0].rfind("Comando " + row.args[0] + " fallito: ", 0), 0u) << outcome.Errors[0];
        const Lines log = LogLines();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().substr(0, row.expectedLog.size()), row.expectedLog);
    }
}

TEST_F(ProgramCliTest, RestoreWithoutAWorkspaceExitsWithOneOrTwo) {
    SetActiveWorkspace(std::nullopt);
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int expectedExitCode;
        std::string expectedOutput;
        std::string expectedLastLog;  // none when empty
    };
    const std::vector<Row> rows = {
        {"no operand", {"--restore"}, 2, "Uso: --restore <id|active> [--dry-run]", ""},
        {"dry run before the command", {"--dry-run", "--restore"}, 0, CommandsLine, ""},
        {"unknown id", {"--restore", "nope"}, 1, "Workspace 'nope' non trovato.", ""},
        {"dry run flag as the id", {"--restore", "--dry-run"}, 1, "Workspace '--dry-run' non trovato.", ""},
        {"invalid id",
         {"--restore", "../settings"},
         1,
         "Workspace '../settings' non trovato.",
         "[WARN] Id di workspace rifiutato: '../settings'."},
        {"active without an active workspace",
         {"--restore", "ACTIVE"},
         1,
         "Workspace '' non trovato.",
         "[WARN] Id di workspace rifiutato: ''."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliOutcome outcome = Run(row.args);
        EXPECT_EQ(outcome.ExitCode, row.expectedExitCode);
        EXPECT_EQ(outcome.Output, Lines{row.expectedOutput});
        if (!row.expectedLastLog.empty()) {
            const Lines log = LogLines();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), row.expectedLastLog);
        }
    }
}

TEST_F(ProgramCliTest, RestorePlacesTheWindowsBackUnlessDryRun) {
    const HWND notes = AddAppWindow("Notes.exe", "Appunti - Notes", RECT{100, 100, 500, 400});
    const HWND calc = AddAppWindow("Calc.exe", "Calcolatrice", RECT{600, 200, 900, 700});
    const std::string id = CapturedId(Run({"--capture", "Lavoro"}).Output.at(0));
    // Moves the window away from its captured place, so that a restore has something to undo.
    Desktop().UpdateWindow(notes, [](SimWindow& window) {
        window.NormalPosition = window.WindowRect = RECT{900, 600, 1300, 900};
    });
    // An application that is gone: skipped, in a dry run as well.
    Desktop().RemoveWindow(calc);
    // With the window gone as well as the file, there is nothing to move and nothing to start, so
    // this entry must count as skipped.
    FileSystem::DeleteFile(FileSystem::Join(AppsFolder(), "Calc.exe"));
    // Prepares the second restore, which names the workspace as "Active" and not by its id.
    SetActiveWorkspace(id);
    const std::string settingsBefore = FileSystem::ReadAllBytes(PersistenceService::SettingsFile());

    // The flag counts in any case when it follows the id. The run reports the skipped entry, but
    // no repositioning, because the window stays at 900,600.
    const CliOutcome dry = Run({"--restore", id, "--DRY-RUN"});
    EXPECT_EQ(dry.ExitCode, 0);
    EXPECT_EQ(dry.Output, Lines{"Restore 'Lavoro' (dryRun=True): riposizionate=0 lanciate=0 saltate=1 fallite=0"});
    EXPECT_EQ(Text(NormalPosition(notes)), "900,600,1300,900");

    // The word for the active workspace is matched in any case too, and leads to the same
    // workspace as the id did.
    const CliOutcome real = Run({"--restore", "Active"});
    EXPECT_EQ(real.ExitCode, 0);
    EXPECT_EQ(real.Output, Lines{"Restore 'Lavoro' (dryRun=False): riposizionate=1 lanciate=0 saltate=1 fallite=0"});
    // The rectangle from the time of the capture, not the one the window was moved to.
    EXPECT_EQ(Text(NormalPosition(notes)), "100,100,500,400");
    // Restoring, dry or real, must leave the settings file as it was.
    EXPECT_EQ(FileSystem::ReadAllBytes(PersistenceService::SettingsFile()), settingsBefore);
}

TEST_F(ProgramCliTest, RestoreStartsAMissingApplicationAndPlacesItsWindow) {
    const HWND notes = AddAppWindow("Notes.exe", "Appunti - Notes", RECT{100, 100, 500, 400});
    const std::string exePath = FileSystem::Join(AppsFolder(), "Notes.exe");
    const std::string id = CapturedId(Run({"--capture", "Lavoro"}).Output.at(0));
    Desktop().RemoveWindow(notes);
    SimProgram program;
    program.ImagePath = exePath;
    SimWindow started;
    started.Title = "Appunti - Notes";
    started.ClassName = "AppWnd";
    started.NormalPosition = started.WindowRect = RECT{0, 0, 300, 200};
    program.Windows = {started};
    program.DelayMilliseconds = 1000;
    Desktop().AddProgram(program);

    const CliOutcome outcome = Run({"--restore", id});

    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Output, Lines{"Restore 'Lavoro' (dryRun=False): riposizionate=0 lanciate=1 saltate=0 fallite=0"});
    const std::vector<SimWindow> windows = Desktop().Windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(Text(windows[0].NormalPosition), "100,100,500,400");
}

TEST_F(ProgramCliTest, EnableAutostartCreatesTheTaskAloneAndSetsTheFlagWhateverItGave) {
    struct Row {
        const char* name;
        SimToolOutcome schtasks;
        std::string expectedOutput;
    };
    // Makes schtasks.exe fail to start at all, as opposed to running and refusing.
    SimToolOutcome missing;
    missing.StartError = 2;
    const std::vector<Row> rows = {
        {"task created", {0, "", {}, {}}, "Avvio automatico abilitato (task=True)."},
        {"task refused", {1, "ERRORE: accesso negato.", {}, {}}, "Avvio automatico abilitato (task=False)."},
        {"schtasks missing", missing, "Avvio automatico abilitato (task=False)."},
    };
    // The command registers the running executable, so the expected arguments are built from the
    // same path.
    const std::string exePath = FileSystem::ExecutablePath().value_or("");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveRoot();
        StartLog();
        // Other settings get values of their own, so the checks below can tell an updated file
        // from one rewritten with defaults.
        AppSettings before;
        before.Language = AppLanguage::English;
        before.ActiveWorkspaceId = "abc";
        Program::Persistence().SaveSettings(before);
        SimToolRunner::Scope tools;
        tools.Script("schtasks.exe", row.schtasks);

        const CliOutcome outcome = Run({"--Enable-Autostart"});

        EXPECT_EQ(outcome.ExitCode, 0);
        // Italian although the saved language is English: the command prints in the language
        // configured in the process, not the one in the file.
        EXPECT_EQ(outcome.Output, Lines{row.expectedOutput});
        // No run of reg.exe follows, even when the task couldn't be created, so the Run key isn't
        // used as a fallback.
        ASSERT_EQ(tools.Runs().size(), 1u);
        EXPECT_EQ(tools.Runs()[0].Tool, "schtasks.exe");
        EXPECT_EQ(tools.Runs()[0].Arguments, AutoStartService::LogonTaskArguments(exePath));
        const AppSettings after = Program::Persistence().LoadSettings();
        // The flag records the user's wish and is set in the failing rows too; the output alone
        // tells that the task is missing.
        EXPECT_TRUE(after.AutoRestoreOnLogin);
        EXPECT_EQ(after.Language, AppLanguage::English);
        EXPECT_EQ(after.ActiveWorkspaceId, OptString("abc"));
    }
}

TEST_F(ProgramCliTest, DisableAutostartRunsTheRemovalPairAndKeepsTheFlag) {
    AppSettings before;
    // Set beforehand, because the command must remove the registrations without clearing it.
    before.AutoRestoreOnLogin = true;
    Program::Persistence().SaveSettings(before);
    const std::string settingsBefore = FileSystem::ReadAllBytes(PersistenceService::SettingsFile());
    tools_.Script("schtasks.exe", {1, "ERRORE: l'attività non esiste.", {}, {}});
    // Both tools fail here, and the command still reports success and writes nothing to standard
    // error.
    tools_.Script("reg.exe", {1, "ERRORE: valore non trovato.", {}, {}});

    const CliOutcome outcome = Run({"--disable-autostart"});

    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Output, Lines{"Avvio automatico disabilitato."});
    EXPECT_EQ(outcome.Errors, Lines{});
    ASSERT_EQ(tools_.Runs().size(), 2u);
    // The task comes first and the Run value second, the order of RemoveBoth.
    EXPECT_EQ(tools_.Runs()[0].Arguments, AutoStartService::DeleteTaskArguments);
    EXPECT_EQ(tools_.Runs()[1].Arguments, AutoStartService::DeleteRunKeyArguments);
    // Identical bytes mean that AutoRestoreOnLogin is still true.
    EXPECT_EQ(FileSystem::ReadAllBytes(PersistenceService::SettingsFile()), settingsBefore);
    // The refused task deletion is logged, while the failed deletion of the Run value leaves no
    // line.
    EXPECT_EQ(LogLines(), (Lines{"[WARN] schtasks /Delete /TN \"Quorvane Tracker\" /F -> exit 1: ERRORE: l'attività "
                                 "non esiste."}));
}

}  // namespace
}  // namespace quorvane
