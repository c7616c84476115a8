/*
 * Runs Restore on hand-built workspaces against a simulated desktop and clock, then checks three
 * things: the report's counters, the log lines and the recorded desktop calls. Each entry ends as
 * a reuse, a launch, a skip or a failure, or is left out when it is not restorable. Desktop,
 * clock, log and language are state shared beyond a single call, so tests that restore several
 * times clear or reset them between runs. The last three tests need no desktop and check the
 * report text, the score text and the launch target check directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/text/PathText.h"
#include "unit/restore/RestoreFixture.h"

namespace quorvane {
namespace {

using restoretest::Hex;
using restoretest::RestoreFixture;
using Lines = std::vector<std::string>;

// Holds the four report counters in one value, so that a single EXPECT_EQ compares them together
// and a mismatch prints them together through the stream operator. The braces in the tests fill it
// by position: {1, 0, 1, 0} means one repositioned and one skipped.
struct Counts {
    std::int32_t Repositioned, Launched, Skipped, Failed;
    friend bool operator==(const Counts&, const Counts&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Counts& c) {
        return out << "{" << c.Repositioned << "," << c.Launched << "," << c.Skipped << "," << c.Failed << "}";
    }
};

Counts CountsOf(const RestoreReport& report) {
    return {report.Repositioned, report.Launched, report.Skipped, report.Failed};
}

// AddExplorer can be static because it changes just the shared simulated desktop. A test that
// starts an entry by application id calls it before Restore, since such a start goes through
// explorer.exe, and calls it again after a Reset.
class RestoreServiceTest : public RestoreFixture {
protected:
    // Explorer starts and opens no window of its own.
    static void AddExplorer() {
        SimProgram explorer;
        explorer.ImagePath = "explorer.exe";
        Desktop().AddProgram(explorer);
    }
};

TEST_F(RestoreServiceTest, DryRunLogsEveryDecisionAndTouchesNothing) {
    AddPrimaryMonitor();
    const std::string editor = MakeFile("editor.exe");
    // The centre is (600, 400) and the saved one (400, 300). They lie 200 and 100 apart, so the
    // distance is 223.6 and the proximity 15 × (1 − 223.6 / 2000) = 13.3.
    const HWND window = AddAppWindow(editor, RECT{200, 100, 1000, 700});
    const std::string missing = MissingFile("gone.exe");
    const std::string viewer = MakeFile("viewer.exe");
    const Workspace workspace = MakeWorkspace(
        {Entry(editor, RectModel(0, 0, 800, 600)), Entry(MakeFile("explorer.exe")), Entry(missing), Entry(viewer)});

    // The last argument turns on the dry run. The four entries are chosen to take four different
    // ways: reuse, no-relaunch, not installed and launch.
    const RestoreReport report = service_.Restore(workspace, nullptr, true);

    // Path 50, class 25, centres 223.6 apart: 13.3.
    EXPECT_EQ((Lines{"[INFO] RIUSO hwnd 0x" + Hex(window) + " per editor.exe (score 88.3)",
                     "[INFO] SALTATA (no-relaunch): explorer.exe non aperta, evito il doppione",
                     "[INFO] SALTATA (app non installata): gone.exe → " + missing, "[INFO] LANCIO viewer.exe (Exe)",
                     "[INFO] Restore 'Desk' completato: riposizionate=0 lanciate=0 saltate=2 fallite=0"}),
              LogLines());
    // A dry run counts its skips but neither reuse nor launch: the RIUSO and LANCIO lines are
    // logged while both counters stay 0.
    EXPECT_EQ((Counts{0, 0, 2, 0}), CountsOf(report));
    EXPECT_EQ(Lines{}, CallTexts());
    // Nothing was started, so there is no window to wait for and the clock must not move.
    EXPECT_EQ(0, SimClock::SleptMilliseconds());
}

// A workspace file is outside input: the text before the NUL names a batch file, which
// the system calls would see alone.
TEST_F(RestoreServiceTest, ALaunchPathHoldingNulIsSkippedAsNotInstalled) {
    AddPrimaryMonitor();
    // The NUL is added as a one-character std::string because a literal such as "\0.exe" would be
    // read as a C string and end before its first character.
    const std::string disguised = MakeFile("evil.bat") + std::string(1, '\0') + ".exe";
    auto entry = Entry(disguised);
    // The log takes the program's name from the match key and the path from the launch data, so
    // the two are set apart here to show which is which.
    entry->MatchKey->ExeName = "evil.exe";

    const RestoreReport report = service_.Restore(MakeWorkspace({entry}), nullptr, false);

    EXPECT_EQ((Lines{"[INFO] SALTATA (app non installata): evil.exe → " + FileSystem::Join(AppsFolder(), "evil.bat") +
                         "\\u0000.exe",
                     "[INFO] Restore 'Desk' completato: riposizionate=0 lanciate=0 saltate=1 fallite=0"}),
              LogLines());
    EXPECT_EQ((Counts{0, 0, 1, 0}), CountsOf(report));
    EXPECT_EQ(Lines{}, CallTexts());
}

// If they were restorable, the first entry would reuse the open editor window and the second would
// be skipped as no-relaunch. Zero in all four counters shows that such entries are not even
// counted as skipped.
TEST_F(RestoreServiceTest, EntriesNotRestorableTakePartInNothing) {
    AddPrimaryMonitor();
    const std::string editor = MakeFile("editor.exe");
    AddAppWindow(editor, RECT{0, 0, 800, 600});
    auto open = Entry(editor);
    open->Restorable = false;
    auto shell = Entry(MakeFile("explorer.exe"));
    shell->Restorable = false;

    const RestoreReport report = service_.Restore(MakeWorkspace({open, shell}), nullptr, false);

    EXPECT_EQ(Lines{"[INFO] Restore 'Desk' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0"}, LogLines());
    EXPECT_EQ((Counts{0, 0, 0, 0}), CountsOf(report));
    EXPECT_EQ(Lines{}, CallTexts());
}

TEST_F(RestoreServiceTest, TheNoRelaunchSetComesFromTheSettingsOrTheDefault) {
    struct Row {
        const char* name;
        std::function<std::optional<AppSettings>()> settings;
        std::string exe;
        bool skipped;
    };
    // The inner lambda copies the names because it runs in the loop below, after withNames has
    // returned. The parameter is itself optional, which lets a row tell an absent list from an
    // empty one.
    const auto withNames = [](StringList names) {
        return [names] {
            AppSettings settings;
            settings.NoRelaunchExeNames = names;
            return std::optional<AppSettings>(settings);
        };
    };
    const auto none = [] { return std::optional<AppSettings>(); };
    // The default set applies when the settings are missing or their list holds no usable name.
    // One real name is enough to replace the default completely, so explorer.exe is then launched
    // like any other program. Names compare without regard to case.
    const std::vector<Row> rows = {
        {"no settings", none, "explorer.exe", true},
        {"no settings, other case", none, "Explorer.EXE", true},
        {"no settings, another program", none, "notepad.exe", false},
        {"an empty list", withNames(std::vector<OptString>{}), "explorer.exe", true},
        {"an absent list", withNames(std::nullopt), "explorer.exe", true},
        {"only absent names", withNames(std::vector<OptString>{std::nullopt}), "explorer.exe", true},
        {"a list replaces the default", withNames(std::vector<OptString>{"notepad.exe"}), "explorer.exe", false},
        {"a listed name, other case", withNames(std::vector<OptString>{std::nullopt, "NOTEPAD.exe"}), "notepad.exe",
         true},
    };
    AddPrimaryMonitor();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one desktop and one log. Without the clearing, LogLines().front() would
        // still be the line of the first row.
        Desktop().ClearCalls();
        ClearLog();
        // The optional stays in a local variable because Restore gets a pointer into it, which
        // must remain valid during the call.
        const std::optional<AppSettings> settings = row.settings();
        const std::string path = MakeFile(row.exe);

        const RestoreReport report =
            service_.Restore(MakeWorkspace({Entry(path)}), settings ? &*settings : nullptr, true);

        const std::string expected = row.skipped
                                         ? "[INFO] SALTATA (no-relaunch): " + row.exe + " non aperta, evito il doppione"
                                         : "[INFO] LANCIO " + row.exe + " (Exe)";
        // Stops the test here when nothing was logged, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(LogLines().empty());
        EXPECT_EQ(expected, LogLines().front());
        EXPECT_EQ(row.skipped ? 1 : 0, report.Skipped);
    }
}

TEST_F(RestoreServiceTest, AReusedWindowIsPlacedAndAFailedPlacementCountsAsSkipped) {
    AddPrimaryMonitor();
    const std::string editor = MakeFile("editor.exe");
    const std::string viewer = MakeFile("viewer.exe");
    const HWND placed = AddAppWindow(editor, RECT{10, 10, 810, 610});
    const HWND stuck = AddAppWindow(viewer, RECT{10, 10, 810, 610});
    // Lets placement fail for this one window. The call is still recorded, so the attempt shows up
    // in CallTexts().
    Desktop().FailSetWindowPos(stuck);

    const RestoreReport report = service_.Restore(
        MakeWorkspace({Entry(editor, RectModel(100, 50, 900, 650)), Entry(viewer, RectModel(100, 50, 900, 650))}),
        nullptr, false);

    // The refused placement lands in Skipped, not in Failed. An existing window that cannot be
    // moved is thus told apart from an entry that threw or whose window never came.
    EXPECT_EQ((Counts{1, 0, 1, 0}), CountsOf(report));
    // ShowWindow comes before SetWindowPos for each window. The saved edges 100, 50, 900, 650
    // become position 100,50 and size 900 − 100 = 800 by 650 − 50 = 600.
    EXPECT_EQ((Lines{"ShowWindow 9", "SetWindowPos 100,50 800x600", "ShowWindow 9", "SetWindowPos 100,50 800x600"}),
              CallTexts());
    EXPECT_EQ(100, Desktop().GetWindow(placed)->WindowRect.left);
    EXPECT_EQ("[INFO] Restore 'Desk' completato: riposizionate=1 lanciate=0 saltate=1 fallite=0", LogLines().back());
}

TEST_F(RestoreServiceTest, AStartedProgramIsPlacedWhenItsWindowAppears) {
    AddPrimaryMonitor();
    const std::string viewer = MakeFile("viewer.exe");
    SimProgram program;
    program.ImagePath = viewer;
    // The window opens one simulated second after the start, so Restore has to wait for it and
    // cannot find it at once.
    program.DelayMilliseconds = 1000;
    SimWindow window;
    window.Title = "Viewer";
    window.ClassName = "AppWnd";
    window.NormalPosition = RECT{0, 0, 300, 200};
    program.Windows.push_back(window);
    Desktop().AddProgram(program);
    auto entry = Entry(viewer, RectModel(100, 50, 900, 650));
    // Without a saved working directory the start is expected to run in AppsFolder(), the folder
    // that holds viewer.exe.
    entry->Launch->WorkingDir.reset();

    const RestoreReport report = service_.Restore(MakeWorkspace({entry}), nullptr, false);

    // The new window is placed too, yet the entry counts once, as launched and not also as
    // repositioned.
    EXPECT_EQ((Counts{0, 1, 0, 0}), CountsOf(report));
    // The wait ends when the window appears; it does not use up the 8000 ms timeout.
    EXPECT_EQ(1000, SimClock::SleptMilliseconds());
    EXPECT_EQ((Lines{"ShellStart " + viewer + " [] in [" + AppsFolder() + "]", "ShowWindow 9",
                     "SetWindowPos 100,50 800x600"}),
              CallTexts());
    EXPECT_EQ((Lines{"[INFO] LANCIO viewer.exe (Exe)",
                     "[INFO] Restore 'Desk' completato: riposizionate=0 lanciate=1 saltate=0 fallite=0"}),
              LogLines());
}

TEST_F(RestoreServiceTest, AStartThatShowsNoNewWindowOfItsNameTimesOut) {
    struct Row {
        const char* name;
        std::function<void(WindowEntry&)> arrange;
        // The log lines expected before the timeout warning. They differ by row because a refused
        // start logs a warning of its own.
        Lines startLines;
    };
    const std::vector<Row> rows = {
        // A window of the same name that was open before the start is not the new one: it
        // agrees only by name and lies too far away to be matched.
        {"an older window of the same name",
         [](WindowEntry&) {
             AddAppWindow(MakeFile("other/viewer.exe"), RECT{3000, 0, 3100, 100}, "OtherWnd");
         },
         {"[INFO] LANCIO viewer.exe (Exe)"}},
        {"a new window of another name",
         [](WindowEntry& e) {
             SimProgram program;
             program.ImagePath = *e.MatchKey->ExePath;
             SimWindow window;
             window.Title = "Helper";
             program.Windows.push_back(window);
             Desktop().AddProgram(program);
             // The program was registered under the path of viewer.exe before this change. Its
             // window does appear, but under that name, while the entry now waits for
             // viewer-ui.exe.
             e.MatchKey->ExeName = "viewer-ui.exe";
         },
         {"[INFO] LANCIO viewer-ui.exe (Exe)"}},
        {"an existing file that is no executable",
         [](WindowEntry& e) {
             // The file exists, so the entry is not skipped as not installed. The refusal comes at
             // the start itself, after the LANCIO line, and the wait for a window still runs its
             // full time.
             const std::string script = MakeFile("viewer.bat");
             e.Launch->ExePath = script;
         },
         {"[INFO] LANCIO viewer.exe (Exe)",
          "[WARN] Lancio rifiutato, non è un eseguibile esistente: " + FileSystem::Join(AppsFolder(), "viewer.bat")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the windows and programs of the previous row, which could otherwise be matched
        // or started. The monitor goes with them and has to be added again.
        SimDesktop::Instance().Reset();
        AddPrimaryMonitor();
        ClearLog();
        // Resetting the desktop leaves the slept time running on, so each row measures its own
        // wait as a difference.
        const std::int64_t sleptBefore = SimClock::SleptMilliseconds();
        auto entry = Entry(MakeFile("viewer.exe"));
        row.arrange(*entry);
        // Read after arrange, because a row may have changed the name that the warning will show.
        const std::string exe = *entry->MatchKey->ExeName;

        const RestoreReport report = service_.Restore(MakeWorkspace({entry}), nullptr, false);

        Lines expected = row.startLines;
        expected.push_back("[WARN] Finestra di " + exe + " non comparsa entro il timeout.");
        expected.push_back("[INFO] Restore 'Desk' completato: riposizionate=0 lanciate=0 saltate=0 fallite=1");
        EXPECT_EQ(expected, LogLines());
        EXPECT_EQ((Counts{0, 0, 0, 1}), CountsOf(report));
        EXPECT_EQ(8000, SimClock::SleptMilliseconds() - sleptBefore);
    }
}

TEST_F(RestoreServiceTest, AnEntryWithoutANameTakesNoNewWindowWhoseNameCannotBeRead) {
    AddPrimaryMonitor();
    auto entry = Entry(MakeFile("viewer.exe"));
    entry->MatchKey->ExeName.reset();
    // After the start, a window opens whose process image cannot be read: its name is empty,
    // which an absent name does not equal.
    const int listener = SimClock::AddAdvanceListener([](std::int64_t now) {
        // Equality makes the window open once. A test for "at least 1000" would open another one
        // at each later step of the clock.
        if (now != 1000) return;
        SimWindow window;
        window.Title = "Elevated tool";
        window.ProcessId = Desktop().AddProcess(std::nullopt);
        window.NormalPosition = RECT{0, 0, 400, 300};
        window.WindowRect = window.NormalPosition;
        Desktop().AddWindow(window);
    });
    const RestoreReport report = service_.Restore(MakeWorkspace({entry}), nullptr, false);
    // The listener is registered with the shared clock and not with this test, so it would keep
    // firing in later tests if it stayed.
    SimClock::RemoveAdvanceListener(listener);

    EXPECT_EQ((Counts{0, 0, 0, 1}), CountsOf(report));
    // The start is the one recorded call. No ShowWindow or SetWindowPos follows, so the foreign
    // window was left where it opened.
    EXPECT_EQ(Lines{"ShellStart " + *entry->Launch->ExePath + " [] in [" + AppsFolder() + "]"}, CallTexts());
    EXPECT_EQ("[WARN] Finestra di  non comparsa entro il timeout.", LogLines().at(1));
}

TEST_F(RestoreServiceTest, AnApplicationIdStartWaitsForAWindowOfTheEntrysName) {
    AddPrimaryMonitor();
    const std::string calculator = MakeFile("calc.exe");
    auto entry = Entry(calculator);
    entry->Launch->Type = LaunchType::Aumid;
    entry->Launch->ExePath.reset();
    entry->Launch->Aumid = "Vendor.Calculator_8wek!App";

    // Explorer hands the start on; the application's window opens 2 s later.
    AddExplorer();
    // The lambda refers to the local path by reference, so it must be removed before this test
    // ends. The window belongs to calc.exe and not to the started explorer.exe; the entry finds it
    // through the name in its match key.
    const int listener = SimClock::AddAdvanceListener([&](std::int64_t now) {
        if (now == 2000) AddAppWindow(calculator, RECT{0, 0, 400, 300});
    });
    const RestoreReport appeared = service_.Restore(MakeWorkspace({entry}), nullptr, false);
    SimClock::RemoveAdvanceListener(listener);

    EXPECT_EQ((Counts{0, 1, 0, 0}), CountsOf(appeared));
    EXPECT_EQ("ShellStart explorer.exe [shell:AppsFolder\\Vendor.Calculator_8wek!App] in []", CallTexts().front());
    EXPECT_EQ("[INFO] LANCIO calc.exe (Aumid)", LogLines().front());

    // Without the reset, the calculator window from the first half would still be open and the
    // entry would reuse it and start nothing.
    SimDesktop::Instance().Reset();
    AddPrimaryMonitor();
    AddExplorer();
    const RestoreReport absent = service_.Restore(MakeWorkspace({entry}), nullptr, false);
    EXPECT_EQ((Counts{0, 0, 0, 1}), CountsOf(absent));
    // The slept time adds up over both calls: 2000 ms until the window came, then the full 8000 ms
    // timeout.
    EXPECT_EQ(2000 + 8000, SimClock::SleptMilliseconds());
}

TEST_F(RestoreServiceTest, AnEntryThatFailsIsCountedAndTheOthersGoOn) {
    AddPrimaryMonitor();
    const std::string editor = MakeFile("editor.exe");
    AddAppWindow(editor, RECT{0, 0, 800, 600});
    auto broken = Entry(MakeFile("viewer.exe"));
    // Missing launch data is noticed only when this entry has no window to reuse and must be
    // started. The exception is caught for that entry, logged and counted as failed.
    broken->Launch.reset();

    const RestoreReport report = service_.Restore(MakeWorkspace({broken, Entry(editor)}), nullptr, false);

    EXPECT_EQ((Counts{1, 0, 0, 1}), CountsOf(report));
    const Lines lines = LogLines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("[ERROR] Restore voce viewer.exe fallito :: NullReferenceException: Launch is null.", lines[0]);
    // Compares just the fixed 20-character prefix, because the window handle and the score follow
    // it.
    EXPECT_EQ("[INFO] RIUSO hwnd 0x", lines[1].substr(0, 20));
}

TEST_F(RestoreServiceTest, ADocumentWithoutARequiredPartIsRefusedBeforeAnyEntry) {
    struct Row {
        const char* name;
        std::function<void(Workspace&)> damage;
    };
    const std::vector<Row> rows = {
        {"no window list", [](Workspace& w) { w.Windows.reset(); }},
        {"an absent entry", [](Workspace& w) { w.Windows->push_back(nullptr); }},
        {"an entry without its key", [](Workspace& w) { w.Windows->back()->MatchKey.reset(); }},
        {"an entry without its placement", [](Workspace& w) { w.Windows->back()->Placement.reset(); }},
        {"a placement without its rectangle",
         [](Workspace& w) { w.Windows->back()->Placement->NormalRectInMonitor.reset(); }},
    };
    AddPrimaryMonitor();
    const std::string editor = MakeFile("editor.exe");
    AddAppWindow(editor, RECT{0, 0, 800, 600});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row because damage changes it. The damage sits at the end of the
        // list, behind an editor entry that could be reused, so the empty log proves that the
        // whole document is checked before the first entry is handled.
        Workspace workspace = MakeWorkspace({Entry(editor), Entry(MakeFile("viewer.exe"))});
        row.damage(workspace);

        EXPECT_THROW(service_.Restore(workspace, nullptr, false), NullReferenceException);
        EXPECT_EQ(Lines{}, LogLines());
        EXPECT_EQ(Lines{}, CallTexts());
    }
}

TEST_F(RestoreServiceTest, TheClosingLineTakesTheReportInTheChosenLanguage) {
    AddPrimaryMonitor();
    Strings::Configure(AppLanguage::English);
    service_.Restore(MakeWorkspace({Entry(MakeFile("explorer.exe"))}, "Sera"), nullptr, false);
    // Only the counters follow the chosen language; the text before them stays the same. The skip
    // comes from explorer.exe being in the default no-relaunch set.
    EXPECT_EQ("[INFO] Restore 'Sera' completato: repositioned=0 launched=0 skipped=1 failed=0", LogLines().back());
}

TEST(RestoreReportText, FillsTheRowOfTheChosenLanguage) {
    RestoreReport report;
    report.Repositioned = 1;
    report.Skipped = 2;
    report.Failed = -3;
    Strings::Configure(AppLanguage::Italian);
    EXPECT_EQ("riposizionate=1 lanciate=0 saltate=2 fallite=-3", report.ToString());
    Strings::Configure(AppLanguage::English);
    EXPECT_EQ("repositioned=1 launched=0 skipped=2 failed=-3", report.ToString());
    // The language is shared by the whole process and this test has no fixture, so it puts back
    // the Italian that other tests expect in their log lines.
    Strings::Configure(AppLanguage::Italian);
}

TEST(RestoreScoreText, RoundsToTenthsWithHalvesAwayFromZero) {
    struct Row {
        double score;
        const char* expected;
    };
    // Quarters are exact in binary, so 12.25 is a true half: it becomes 12.3, where rounding to
    // even would give 12.2. The sign does not change the rule, so -2.25 becomes -2.3. A zero after
    // the point is dropped, as in 39.96, which rounds to 40.0 and prints as 40.
    const std::vector<Row> rows = {
        {104.25, "104.3"}, {95.0, "95"},    {40.1, "40.1"}, {40.04, "40"}, {39.96, "40"},   {12.25, "12.3"},
        {0.25, "0.3"},     {53.75, "53.8"}, {140.0, "140"}, {0.0, "0"},    {88.27, "88.3"}, {-2.25, "-2.3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.score);
        EXPECT_EQ(row.expected, RestoreService::FormatScore(row.score));
    }
}

TEST(RestoreLaunchTarget, IsAvailableForAnExistingPathOrAnyApplicationId) {
    struct Row {
        const char* name;
        LaunchType type;
        OptString exePath;
        OptString aumid;
        bool expected;
    };
    // The running test program serves as a file that is sure to exist, so no file has to be
    // created.
    const std::string self = FileSystem::ExecutablePath().value_or("");
    // The type alone decides which field counts: a filled application id does not help an Exe
    // entry, nor an existing path an Aumid one. An id just has to be non-empty, with no check that
    // it is installed. A type outside the known values is unavailable, whatever the fields hold.
    const std::vector<Row> rows = {
        {"existing file", LaunchType::Exe, self, std::nullopt, true},
        {"missing file", LaunchType::Exe, self + ".missing", std::nullopt, false},
        {"a folder", LaunchType::Exe, std::string(PathText::FolderPart(self)), std::nullopt, false},
        {"an existing file before a NUL", LaunchType::Exe, self + std::string(1, '\0') + ".exe", std::nullopt, false},
        {"empty path", LaunchType::Exe, "", "Vendor.App", false},
        {"absent path", LaunchType::Exe, std::nullopt, "Vendor.App", false},
        {"any application id", LaunchType::Aumid, std::nullopt, "Not.Installed!App", true},
        {"empty application id", LaunchType::Aumid, self, "", false},
        {"unknown type", static_cast<LaunchType>(7), self, "Vendor.App", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LaunchInfo launch;
        launch.Type = row.type;
        launch.ExePath = row.exePath;
        launch.Aumid = row.aumid;
        EXPECT_EQ(row.expected, RestoreService::IsLaunchTargetAvailable(launch));
    }
}

}  // namespace
}  // namespace quorvane
