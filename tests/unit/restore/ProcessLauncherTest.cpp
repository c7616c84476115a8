/*
 * Checks how ProcessLauncher turns a saved LaunchInfo into a shell start, a refusal or nothing at
 * all. An executable is started by its path, an application id through explorer.exe, and the
 * simulated desktop records the attempt as a ShellStart text. Launch gives a process id only when
 * the shell reports the started program's own process, so an empty result can also follow a
 * successful start. The tests therefore compare the result together with the recorded calls or the
 * log lines. The character rules for application ids are checked separately, without a desktop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "unit/restore/RestoreFixture.h"

namespace quorvane {
namespace {

using restoretest::RestoreFixture;
using Lines = std::vector<std::string>;

// Adds nothing to the base; the name only groups the tests. launcher_ and the clean log come from
// there, new for each test.
class ProcessLauncherTest : public RestoreFixture {};

TEST_F(ProcessLauncherTest, StartsAnExistingExecutableThroughTheShellWithoutArguments) {
    struct Row {
        const char* name;
        std::function<LaunchInfo()> launch;
        std::function<std::string()> expectedStart;
        std::function<Lines()> expectedLog;
    };
    // Gives back a function, so the file is created when the row runs. The inner lambda copies its
    // captures because the arguments are gone by then. Type is left at its default, which is the
    // start by path.
    const auto exe = [](const std::string& file, OptString args, OptString workingDir) {
        return [=] {
            LaunchInfo launch;
            launch.ExePath = MakeFile(file);
            launch.Args = args;
            launch.WorkingDir = workingDir;
            return launch;
        };
    };
    // An absent and an empty working folder both fall back to the executable's own folder, while a
    // given one is passed on as it stands. Stored arguments never reach the start, so the first
    // brackets stay empty in all rows; only non-empty ones cause a warning, and the program starts
    // all the same.
    const std::vector<Row> rows = {
        {"suffix in another case", exe("Tools/App.EXE", std::nullopt, std::nullopt),
         [] { return "ShellStart " + MakeFile("Tools/App.EXE") + " [] in [" + AppsFolder() + "/Tools]"; },
         [] { return Lines{}; }},
        {"working folder given", exe("ed.exe", std::nullopt, "/srv/work"),
         [] { return "ShellStart " + MakeFile("ed.exe") + " [] in [/srv/work]"; }, [] { return Lines{}; }},
        {"empty working folder: the executable's", exe("ed.exe", std::nullopt, ""),
         [] { return "ShellStart " + MakeFile("ed.exe") + " [] in [" + AppsFolder() + "]"; }, [] { return Lines{}; }},
        {"stored arguments are named, never passed", exe("ed.exe", "--delete-all \"C:\\\"", std::nullopt),
         [] { return "ShellStart " + MakeFile("ed.exe") + " [] in [" + AppsFolder() + "]"; },
         [] {
             return Lines{"[WARN] Argomenti presenti nella sessione e ignorati per sicurezza: " + MakeFile("ed.exe")};
         }},
        {"empty arguments say nothing", exe("ed.exe", "", std::nullopt),
         [] { return "ShellStart " + MakeFile("ed.exe") + " [] in [" + AppsFolder() + "]"; }, [] { return Lines{}; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearLog();
        // Calls and log lines pile up over the rows, and the comparisons below expect exactly one
        // start and this row's lines.
        Desktop().ClearCalls();
        const LaunchInfo launch = row.launch();

        const std::optional<std::int32_t> processId = launcher_.Launch(launch);

        EXPECT_TRUE(processId.has_value());
        // Building the expected text calls MakeFile again, which rewrites the same file and
        // returns the same path.
        EXPECT_EQ(Lines{row.expectedStart()}, CallTexts());
        EXPECT_EQ(row.expectedLog(), LogLines());
    }
}

TEST_F(ProcessLauncherTest, RefusesWhatIsNoExistingExecutable) {
    struct Row {
        const char* name;
        std::function<std::string()> path;
        // What the line shows of the path, where that is not the path itself.
        std::function<std::string()> shown = nullptr;
    };
    const std::vector<Row> rows = {
        {"a batch file", [] { return MakeFile("run.bat"); }},
        {"a shortcut", [] { return MakeFile("App.lnk"); }},
        {"a blank after the suffix", [] { return MakeFile("app.exe "); }},
        {"a batch file before a NUL", [] { return MakeFile("run.bat") + std::string(1, '\0') + ".exe"; },
         [] { return FileSystem::Join(AppsFolder(), "run.bat") + "\\u0000.exe"; }},
        {"a missing file", [] { return MissingFile("gone.exe"); }},
        {"a folder",
         [] {
             const std::string folder = FileSystem::Join(AppsFolder(), "folder.exe");
             // The folder's name has the right suffix and the path exists, so only a check for a
             // regular file turns it down.
             FileSystem::CreateDirectories(folder);
             return folder;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearLog();
        LaunchInfo launch;
        launch.ExePath = row.path();

        EXPECT_EQ(std::nullopt, launcher_.Launch(launch));
        // An unset function tests as false, and then the line must show the path unchanged.
        const std::string shown = row.shown ? row.shown() : *launch.ExePath;
        EXPECT_EQ(Lines{"[WARN] Lancio rifiutato, non è un eseguibile esistente: " + shown}, LogLines());
        // No row starts anything, so the list stays empty through the whole loop without being
        // cleared.
        EXPECT_EQ(Lines{}, CallTexts());
    }
}

TEST_F(ProcessLauncherTest, GivesTheProcessOnlyWhenTheShellReportsOne) {
    SimProgram program;
    program.ImagePath = MakeFile("handoff.exe");
    // The start succeeds but yields no process, as when a program hands its work to an instance
    // that is already running.
    program.ReportsProcess = false;
    Desktop().AddProgram(program);
    LaunchInfo launch;
    launch.ExePath = program.ImagePath;
    EXPECT_EQ(std::nullopt, launcher_.Launch(launch));
    // The one recorded call tells this empty result apart from a refusal, which makes none.
    EXPECT_EQ(1u, CallTexts().size());
}

TEST_F(ProcessLauncherTest, LogsAFailedStartAndGivesNothing) {
    struct Row {
        const char* name;
        std::function<LaunchInfo()> launch;
        std::function<std::string()> expectedLine;
    };
    // The text in parentheses is the launch type and the target. The last row's path need not
    // exist, because a start by id does not check it.
    const std::vector<Row> rows = {
        {"by path",
         [] {
             LaunchInfo launch;
             launch.ExePath = MakeFile("locked.exe");
             return launch;
         },
         [] {
             return "[ERROR] Lancio fallito (Exe: " + MakeFile("locked.exe") + ") :: Win32Exception: Access is denied.";
         }},
        {"by application id",
         [] {
             LaunchInfo launch;
             launch.Type = LaunchType::Aumid;
             launch.Aumid = "Vendor.App!Main";
             return launch;
         },
         [] {
             return std::string("[ERROR] Lancio fallito (Aumid: Vendor.App!Main) :: Win32Exception: Access is denied.");
         }},
        // The line names the path whenever there is one, even for a start by id.
        {"by application id with a path",
         [] {
             LaunchInfo launch;
             launch.Type = LaunchType::Aumid;
             launch.ExePath = "C:\\Apps\\app.exe";
             launch.Aumid = "Vendor.App!Main";
             return launch;
         },
         [] {
             return std::string(
                 "[ERROR] Lancio fallito (Aumid: C:\\Apps\\app.exe) :: Win32Exception: Access is denied.");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the failing program of the row before, so that only this row's program can cause
        // the error.
        SimDesktop::Instance().Reset();
        ClearLog();
        const LaunchInfo launch = row.launch();
        SimProgram program;
        // The shell start fails: explorer's for an id, the executable's for a path.
        program.ImagePath = launch.Type == LaunchType::Aumid ? "explorer.exe" : *launch.ExePath;
        // Win32 error 5 is "access denied", the message expected at the end of the log line.
        program.FailWithError = 5;
        Desktop().AddProgram(program);

        EXPECT_EQ(std::nullopt, launcher_.Launch(launch));
        EXPECT_EQ(Lines{row.expectedLine()}, LogLines());
    }
}

TEST_F(ProcessLauncherTest, StartsAnApplicationIdThroughExplorer) {
    SimProgram explorer;
    // Registered under the bare name, since the launcher starts explorer without a folder.
    explorer.ImagePath = "explorer.exe";
    Desktop().AddProgram(explorer);
    LaunchInfo launch;
    launch.Type = LaunchType::Aumid;
    launch.Aumid = "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App";

    // Explorer's process is no answer: the application is another process.
    EXPECT_EQ(std::nullopt, launcher_.Launch(launch));
    EXPECT_EQ(Lines{"ShellStart explorer.exe [shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App] in []"},
              CallTexts());
    EXPECT_EQ(Lines{}, LogLines());
}

TEST_F(ProcessLauncherTest, RefusesAnImplausibleApplicationId) {
    LaunchInfo launch;
    launch.Type = LaunchType::Aumid;
    // The quote would end the argument and let the rest be read as a further explorer switch. The
    // id is refused before any start, and the warning repeats it unchanged.
    launch.Aumid = "Vendor.App!Main\" /select,C:\\";
    EXPECT_EQ(std::nullopt, launcher_.Launch(launch));
    EXPECT_EQ(Lines{"[WARN] AUMID rifiutato perché malformato: Vendor.App!Main\" /select,C:\\"}, LogLines());
    EXPECT_EQ(Lines{}, CallTexts());
}

TEST_F(ProcessLauncherTest, AnEmptyTargetOrAnotherTypeDoesNothing) {
    struct Row {
        const char* name;
        LaunchType type;
        OptString exePath;
        OptString aumid;
    };
    const std::string self = FileSystem::ExecutablePath().value_or("");
    // Each row also fills the field that its type does not use, so the test would notice a
    // fallback from path to id or back. The last row has both and a type value of 2, and still
    // nothing starts.
    const std::vector<Row> rows = {
        {"empty path", LaunchType::Exe, "", "Vendor.App"},
        {"absent path", LaunchType::Exe, std::nullopt, "Vendor.App"},
        {"empty id", LaunchType::Aumid, self, ""},
        {"absent id", LaunchType::Aumid, self, std::nullopt},
        {"another type", static_cast<LaunchType>(2), self, "Vendor.App"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LaunchInfo launch;
        launch.Type = row.type;
        launch.ExePath = row.exePath;
        launch.Aumid = row.aumid;
        EXPECT_EQ(std::nullopt, launcher_.Launch(launch));
    }
    // Checked once after the loop, for all rows together: an empty target is passed over silently,
    // unlike a refused one, which leaves a warning.
    EXPECT_EQ(Lines{}, LogLines());
    EXPECT_EQ(Lines{}, CallTexts());
}

// Needs no fixture, since the check is static and looks only at the text.
TEST(ProcessLauncherAumid, AcceptsLettersDigitsAndSixMarksUpTo256Units) {
    struct Row {
        const char* name;
        std::string text;
        bool expected;
    };
    // The accepted marks are ! + - . = and _, and the limit of 256 is inclusive. Empty text passes
    // here because Launch deals with an empty id by itself. The NUL row gives its length, 6 + 1 +
    // 3 = 10; without it the string would end at "Vendor" and be accepted. Letters means ASCII
    // letters only, so accented and full-width ones fail.
    const std::vector<Row> rows = {
        {"a store id", "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", true},
        {"every mark", "a!b+c-d.e=f_g", true},
        {"empty", "", true},
        {"256 units", std::string(256, 'a'), true},
        {"257 units", std::string(257, 'a'), false},
        {"a space", "Vendor App", false},
        {"a backslash", "Vendor\\App", false},
        {"a slash", "Vendor/App", false},
        {"a comma", "Vendor,App", false},
        {"a colon", "Vendor:App", false},
        {"a quote", "Vendor\"App", false},
        {"a tab", "Vendor\tApp", false},
        {"a NUL", std::string("Vendor\0App", 10), false},
        {"a non-ASCII letter", "Véndor.App", false},
        {"a full-width letter", "Ｖendor", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, ProcessLauncher::IsPlausibleAumid(row.text));
    }
}

}  // namespace
}  // namespace quorvane
