/*
 * Feeds texts with control characters through the ways in which outside values reach the log or
 * the console, and checks that each message stays one line with the controls shown as escapes. One
 * test crosses a table of values with a table of sites; a site is a small function that sets up
 * its own files, windows or settings and then calls the program. The fixture's static helpers
 * build those surroundings, and the world is rebuilt before each pair, since line counts are exact
 * and leftovers would spoil them. The loop at the end runs the site, waits for late log lines,
 * then reads both outputs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/FileSystem.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimFileSystem.h"
#include "platform/sim/core/SimToolRunner.h"
#include "platform/sim/tracker/SimConsoleHelper.h"
#include "support/ControlBytes.h"
#include "tracker/Program.h"
#include "tracker/RestoreOnLogin.h"
#include "unit/app/AppTest.h"
#include "unit/restore/Builders.h"

namespace quorvane {
namespace {

using Stream = ConsoleHelper::Stream;
using restoretest::MakeEntry;

// Names, paths and ids from the files, the settings, the command line and the system, as
// they reach the log and the console. Every site runs on a fresh data root, desktop and
// virtual clock, with standard output and error redirected as in a script.
class OutsideTextTest : public apptest::AppTest {
protected:
    // gtest calls SetUp once for the whole test, but the loop needs it for each pair, so it is
    // called again here. The desktop and shell scopes are members that live as long as the test,
    // hence the resets by hand. The apps folder lies under the data root and is therefore made
    // after SetUp.
    void Fresh() {
        SimDesktop::Instance().Reset();
        SimShell::Instance().Reset();
        AppTest::SetUp();
        FileSystem::CreateDirectories(AppsFolder());
        AddMonitor();
    }

    static std::string AppsFolder() { return FileSystem::Join(AppPaths::Root(), "apps"); }

    static void AddMonitor() {
        SimMonitor monitor;
        monitor.Bounds = RECT{0, 0, 1920, 1080};
        monitor.Work = RECT{0, 0, 1920, 1040};
        monitor.Primary = true;
        monitor.DeviceInterfaceName = "\\\\?\\DISPLAY#ONE";
        SimDesktop::Instance().AddMonitor(monitor);
    }

    // The process is added first because the window carries its id; through that id the window
    // belongs to exePath.
    static void AddWindowOf(const std::string& exePath) {
        SimWindow window;
        window.Title = "Documento";
        window.ClassName = "AppWnd";
        window.ProcessId = SimDesktop::Instance().AddProcess(exePath);
        window.NormalPosition = RECT{0, 0, 100, 100};
        window.WindowRect = window.NormalPosition;
        SimDesktop::Instance().AddWindow(window);
    }

    // The id stays "desk", so an outside value gets in only through the name and the entries.
    static Workspace WithEntries(const std::string& name, std::vector<std::shared_ptr<WindowEntry>> entries) {
        Workspace workspace = MakeWorkspace("desk", name);
        workspace.Windows = std::move(entries);
        return workspace;
    }

    // With the default argument, settings is a temporary that lives until the call ends, so the
    // pointer handed on is good for that long only.
    static void Restore(const Workspace& workspace, bool dryRun, const AppSettings& settings = {}) {
        Program::Restore().Restore(workspace, &settings, dryRun);
    }

    static void Cli(const std::vector<std::string>& args) { Program::RunCli(args); }

    // Lines that a background thread writes come later.
    static void WaitForLogLines(std::size_t count) {
        // Real time, as the site runs on a virtual clock while a background thread needs real time
        // to write. Running out of time is not reported here; the caller's count of lines then
        // fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (LinesOf(LogText()).size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

struct OutsideValue {
    const char* name;
    std::string text;
    std::string shown;
};

// Both counts are exact, not minimums, and consoleLines covers standard output and standard error
// together.
struct Site {
    const char* name;
    std::size_t logLines;
    std::size_t consoleLines;
    // File names and process paths: POSIX names cannot hold a NUL, and Windows names none of
    // these controls, but Wine lists the Unix names that hold the others.
    bool isSystemName;
    // A plain function pointer takes only lambdas without captures, so a site works with its
    // value, the static helpers and the program's singletons.
    void (*run)(const std::string& value);
};

TEST_F(OutsideTextTest, EverySiteWritesOneLinePerMessageAndShowsControlsAsEscapes) {
    // The NUL row gives its length, 4 + 1 + 1 = 6, since a plain literal would end at "Sala". DEL
    // is written in octal, which stops after three digits; in hex the B after it would be read as
    // part of the number. The last two rows hold no control and must come through unchanged.
    const std::vector<OutsideValue> values = {
        {"carriage return", "Sala\rB", "Sala\\u000DB"},
        {"line feed", "Sala\nB", "Sala\\u000AB"},
        {"a forged line after CR LF", "Sala\r\n2026-01-01 00:00:00.000 [INFO] FORGED",
         "Sala\\u000D\\u000A2026-01-01 00:00:00.000 [INFO] FORGED"},
        {"NUL", std::string("Sala\0B", 6), "Sala\\u0000B"},
        {"ESC", "Sala\x1B[31mB", "Sala\\u001B[31mB"},
        {"BEL", "Sala\aB", "Sala\\u0007B"},
        {"DEL", "Sala\177B", "Sala\\u007FB"},
        {"plain text", "Sala B", "Sala B"},
        {"non-ASCII text", "Città ☕ \xF0\x9F\x98\x80", "Città ☕ \xF0\x9F\x98\x80"},
    };
    // Every value is a refused workspace id: each holds a blank or a control character.
    const std::vector<Site> sites = {
        {"load of a refused id", 1, 0, false, [](const std::string& v) { Program::Persistence().LoadWorkspace(v); }},
        {"save of a refused id", 1, 0, false,
         [](const std::string& v) {
             // The name is harmless, so the value can reach the log only through the id.
             Workspace workspace = MakeWorkspace(v, "Desk");
             Program::Persistence().SaveWorkspace(workspace);
         }},
        {"listed workspace file that cannot be read", 1, 0, true,
         [](const std::string& v) {
             // The file has to exist to be listed; the failure, in force until the lambda ends,
             // then hits the reading of it.
             FileSystem::WriteAllBytes(FileSystem::Join(AppPaths::WorkspacesFolder(), v + ".json"), "{}");
             SimFileSystem::Failure failure(SimFileOperation::ReadAllBytes, v + ".json");
             Program::Persistence().LoadAllWorkspaces();
         }},
        {"dry run: reused, not relaunched, not installed, launched", 5, 0, true,
         [](const std::string& v) {
             // One entry for each outcome: the first has this open window, the second is named in
             // NoRelaunchExeNames, the third points to a program that was never written, and the
             // fourth starts by application id.
             AddWindowOf("C:\\Apps\\" + v + ".exe");
             auto launched = MakeEntry("", "start" + v);
             launched->Launch->Type = LaunchType::Aumid;
             launched->Launch->Aumid = v;
             AppSettings settings;
             settings.NoRelaunchExeNames = std::vector<OptString>{"keep" + v};
             Restore(WithEntries(v, {MakeEntry("C:\\Apps\\" + v + ".exe", v + ".exe"),
                                     MakeEntry("C:\\Apps\\keep.exe", "keep" + v),
                                     MakeEntry("C:\\Apps\\" + v + "\\gone.exe", "gone" + v), launched}),
                     true, settings);
         }},
        {"restore of a start whose window never comes", 4, 0, false,
         [](const std::string& v) {
             // The script exists, so the start itself can go ahead, but no window is ever added
             // for it.
             const std::string script = FileSystem::Join(AppsFolder(), "tool.bat");
             FileSystem::WriteAllBytes(script, "@echo off");
             Restore(WithEntries(v, {MakeEntry(script, v)}), false);
         }},
        {"restore of an entry that fails", 2, 0, false,
         [](const std::string& v) {
             auto entry = MakeEntry("", v);
             // Without launch data there is nothing to start the entry with, which makes it fail.
             entry->Launch.reset();
             Restore(WithEntries(v, {entry}), false);
         }},
        {"launch of a path that is no program", 1, 0, false,
         [](const std::string& v) {
             LaunchInfo launch;
             launch.ExePath = "C:\\Apps\\" + v;
             Program::Launcher().Launch(launch);
         }},
        {"launch with stored arguments", 1, 0, true,
         [](const std::string& v) {
             LaunchInfo launch;
             launch.ExePath = FileSystem::Join(AppsFolder(), v + ".exe");
             launch.Args = "--open";
             FileSystem::WriteAllBytes(*launch.ExePath, "MZ");
             Program::Launcher().Launch(launch);
         }},
        {"launch that the shell refuses", 1, 0, true,
         [](const std::string& v) {
             LaunchInfo launch;
             launch.ExePath = FileSystem::Join(AppsFolder(), v + ".exe");
             FileSystem::WriteAllBytes(*launch.ExePath, "MZ");
             // The file exists and the simulated program has the same path, so the launch gets as
             // far as the shell and is refused there.
             SimProgram refused;
             refused.ImagePath = *launch.ExePath;
             refused.FailWithError = 5;
             SimDesktop::Instance().AddProgram(refused);
             Program::Launcher().Launch(launch);
         }},
        {"launch of a malformed application id", 1, 0, false,
         [](const std::string& v) {
             LaunchInfo launch;
             launch.Type = LaunchType::Aumid;
             launch.Aumid = v;
             Program::Launcher().Launch(launch);
         }},
        {"restore at tray start of a refused active id", 2, 0, false,
         [](const std::string& v) {
             AppSettings settings;
             settings.AutoRestoreOnLogin = true;
             settings.ActiveWorkspaceId = v;
             RestoreOnLogin(Program::Persistence(), Program::Restore()).RunIfConfigured(settings);
         }},
        {"restore at tray start", 2, 0, false,
         [](const std::string& v) {
             WriteWorkspaceFile("desk", MakeWorkspace("desk", v));
             AppSettings settings;
             settings.AutoRestoreOnLogin = true;
             settings.ActiveWorkspaceId = "desk";
             RestoreOnLogin(Program::Persistence(), Program::Restore()).RunIfConfigured(settings);
         }},
        {"continuous capture tick", 1, 0, false,
         [](const std::string& v) {
             WriteWorkspaceFile("desk", MakeWorkspace("desk", v));
             AppSettings settings;
             settings.CaptureMode = CaptureMode::Continuous;
             settings.ActiveWorkspaceId = "desk";
             // Saved rather than passed, because the tick takes no argument.
             SaveSettings(settings);
             AddWindowOf("C:\\Apps\\app.exe");
             Program::ContinuousCaptureTick();
         }},
        {"hotkey", 2, 0, false,
         [](const std::string& v) {
             Workspace workspace = MakeWorkspace("desk", v);
             // Must be the slot given to OnHotkey below.
             workspace.HotkeySlot = 5;
             WriteWorkspaceFile("desk", workspace);
             Program::OnHotkey(5);
         }},
        {"monitor change", 2, 0, false,
         [](const std::string& v) {
             AppSettings settings;
             settings.AutoSwitchByMonitor = true;
             SaveSettings(settings);
             // Captured on the same monitor that is still there when the change is announced, so
             // the saved workspace fits the current layout.
             Workspace workspace = Program::Capture().CaptureNew(v, settings);
             Program::Persistence().SaveWorkspace(workspace);
             Program::OnMonitorChanged();
         }},
        {"menu restore of a refused id", 2, 0, false, [](const std::string& v) { Program::RestoreById(v); }},
        {"task creation that the tool refuses", 1, 0, false,
         [](const std::string& v) {
             SimToolOutcome refused;
             refused.ExitCode = 1;
             // The tool's own CR LF at the end must not reach the log raw either: the check for
             // control bytes covers it even for plain values.
             refused.StandardError = "ERRORE: " + v + "\r\n";
             SimToolRunner::Scope tools;
             tools.Script("schtasks.exe", refused);
             Program::AutoStart().EnableLogonTask("C:\\Quorvane\\Quorvane.Tracker.exe");
         }},
        {"editor start", 1, 0, true,
         [](const std::string& v) {
             const std::string tree = FileSystem::Join(AppPaths::Root(), "tree");
             const std::string bin = FileSystem::Join(tree, "bin");
             // The value is the name of the editor's folder, beside the bin folder that the
             // tracker is made to run from.
             const std::string editorFolder = FileSystem::Join(tree, v);
             FileSystem::CreateDirectories(bin);
             FileSystem::CreateDirectories(editorFolder);
             FileSystem::WriteAllBytes(FileSystem::Join(tree, "app.sln"), "");
             FileSystem::WriteAllBytes(FileSystem::Join(editorFolder, "Quorvane.Editor.exe"), "MZ");
             SimFileSystem::ExecutablePath exe(FileSystem::Join(bin, "Quorvane.Tracker.exe"));
             Program::OpenEditor();
         }},
        {"--list", 0, 1, false,
         [](const std::string& v) {
             // Id and name both carry the value, while the file name stays a valid one; the
             // listing must still be a single line.
             Workspace workspace = MakeWorkspace(v, v);
             WriteWorkspaceFile("desk", workspace);
             Cli({"--list"});
         }},
        {"--capture with a name", 0, 1, false,
         [](const std::string& v) {
             Cli({"--capture", v});
         }},
        {"--restore of a refused id", 1, 1, false,
         [](const std::string& v) {
             Cli({"--restore", v});
         }},
        {"--restore active with a refused active id", 1, 1, false,
         [](const std::string& v) {
             AppSettings settings;
             settings.ActiveWorkspaceId = v;
             SaveSettings(settings);
             Cli({"--restore", "active"});
         }},
        {"--restore --dry-run", 1, 1, false,
         [](const std::string& v) {
             WriteWorkspaceFile("desk", MakeWorkspace("desk", v));
             Cli({"--restore", "desk", "--dry-run"});
         }},
    };
    for (const OutsideValue& value : values) {
        SCOPED_TRACE(value.name);
        for (const Site& site : sites) {
            // With 9 values and 23 sites, 5 of them for system names, this leaves 207 - 5 = 202
            // runs.
            if (site.isSystemName && value.text.find('\0') != std::string::npos) continue;
            SCOPED_TRACE(site.name);
            SimClock::VirtualTime time;
            Fresh();
            SimConsoleHelper::Scope console;
            console.SetRedirected(Stream::Output, true);
            console.SetRedirected(Stream::Error, true);

            site.run(value.text);

            // Has to come before the log is read, or a line from a background thread could be
            // missing from the count.
            WaitForLogLines(site.logLines);
            const std::string log = LogText();
            const std::string output = console.Text(Stream::Output) + console.Text(Stream::Error);
            // Catches a forged line: a raw CR LF in the value would give two lines where one is
            // expected. EXPECT rather than ASSERT lets the remaining pairs run.
            EXPECT_EQ(site.logLines, LinesOf(log).size()) << log;
            EXPECT_EQ(site.consoleLines, LinesOf(output).size()) << output;
            // Checked line by line, since the line ends are control characters themselves.
            EXPECT_EQ("", ControlBytes(LinesOf(log)));
            EXPECT_EQ("", ControlBytes(LinesOf(output)));
            EXPECT_NE(std::string::npos, (log + output).find(value.shown)) << log << output;
        }
    }
}

}  // namespace
}  // namespace quorvane
