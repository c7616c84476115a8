#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/AppJsonContext.h"
#include "core/services/AppPaths.h"
#include "core/text/Text.h"
#include "support/ControlBytes.h"
#include "support/win/ChildProcess.h"
#include "support/win/FixtureProcess.h"
#include "support/win/TestWindows.h"

namespace quorvane {
namespace {

using namespace wintest;
using Lines = std::vector<std::string>;

// The expected help is one line of 113 characters, in pieces only for the source. It is compared
// whole on pipes and counted whole on the console.
const std::string CommandsLine =
    "Comandi: --list | --capture [nome] | --restore <id|active> [--dry-run] | --enable-autostart | "
    "--disable-autostart";
// Programs named under this key start when the current user logs in. The autostart tests look here
// for a value named "Quorvane".
const std::string RunKey = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)";

// Goes through wide text, the native form of Windows paths, so that accented letters do not depend
// on how the library reads narrow strings.
std::filesystem::path FsPath(const std::string& utf8) { return std::filesystem::path(Wide(utf8)); }

// Binary mode keeps the bytes exact, and the stream is closed on return, so a child started next
// reads the whole file. No folder is created and no failure is reported: the parent folder has to
// exist already.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

ChildOutcome Reg(const std::vector<std::string>& args) { return RunChild(SystemTool(L"reg.exe"), args, 30000); }

// "reg query" exits with 0 when it finds the value and with 1 when it does not, so the output need
// not be read.
bool RunValueExists() { return Reg({"query", RunKey, "/v", "Quorvane"}).ExitCode == 0; }

// The real tracker, started as a script would start it: standard output and error on pipes,
// in this test's prefix, so it shares the data root of %LOCALAPPDATA%\Quorvane with the test.
class TrackerCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(TrackerExe())) << TrackerExe().string();
        // An interrupted run may have left its data behind, so the old root goes first. Creating
        // the workspaces folder also creates the root above it, which the settings file needs
        // because WriteFile makes no folders.
        RemoveDataRoot();
        std::filesystem::create_directories(Workspaces());
        WriteSettings(ItalianSettings());
    }
    void TearDown() override { RemoveDataRoot(); }

    static void RemoveDataRoot() {
        // With an error code the removal does not throw, so a root that is missing or still in use
        // cannot end a test from SetUp or TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(Root(), ignored);
    }

    static std::filesystem::path Root() { return FsPath(AppPaths::Root()); }
    static std::filesystem::path Workspaces() { return Root() / L"workspaces"; }
    static std::filesystem::path SettingsFile() { return Root() / L"settings.json"; }
    // A log that cannot be read counts as empty text, so the searches in it fail as ordinary
    // checks.
    static std::string LogText() { return ReadSharedFile(Root() / L"logs" / L"tracker.log").value_or(""); }

    struct TrackerOutcome {
        DWORD ExitCode = 0;
        Lines Output;
        Lines Errors;
    };

    static TrackerOutcome Tracker(const std::vector<std::string>& args) {
        const ChildOutcome child = RunChild(TrackerExe(), args);
        EXPECT_TRUE(child.Started) << child.Describe();
        EXPECT_FALSE(child.TimedOut) << child.Describe();
        return {child.ExitCode, CrLfLines(child.Output), CrLfLines(child.Errors)};
    }

    // Cuts the id out of the line that reports a capture. In "Catturato 'X' -> x1 (2 finestre)"
    // the arrow is at 13 and the last " (" at 19, so the id starts at 17 and has 19 - 13 - 4 = 2
    // characters: "x1". Searching for the bracket from the end skips brackets in the name, but the
    // name must not contain " -> ". A line of another shape gives an empty id.
    static std::string CapturedId(const std::string& line) {
        const std::size_t arrow = line.find(" -> ");
        const std::size_t open = line.rfind(" (");
        if (arrow == std::string::npos || open == std::string::npos || open < arrow) return {};
        return line.substr(arrow + 4, open - arrow - 4);
    }

    // Captures the open windows under a name and returns the new workspace's id, or an empty text
    // when no such line was printed. Callers must check for that before they use the id.
    static std::string Capture(const std::string& name) {
        const TrackerOutcome outcome = Tracker({"--capture", name});
        EXPECT_EQ(outcome.ExitCode, 0u);
        return outcome.Output.empty() ? std::string() : CapturedId(outcome.Output[0]);
    }

    // The texts are Italian whatever the language of Wine.
    static AppSettings ItalianSettings() {
        AppSettings settings;
        settings.Language = AppLanguage::Italian;
        return settings;
    }

    static void WriteSettings(const AppSettings& settings) {
        WriteFile(SettingsFile(), AppJsonContext::SerializeSettings(settings));
    }
};

TEST_F(TrackerCliTest, UnknownCommandsPrintTheCommandsOnStandardOutput) {
    // The flag belongs to --restore and is no command by itself. Asking for something unknown
    // counts as a request for help, hence exit code 0 and nothing on standard error.
    const TrackerOutcome outcome = Tracker({"--DRY-RUN"});
    EXPECT_EQ(outcome.ExitCode, 0u);
    EXPECT_EQ(outcome.Output, Lines{CommandsLine});
    EXPECT_EQ(outcome.Errors, Lines{});
}

// The arguments as Windows hands them over: an empty one still selects the command line
// (not the tray), and quotes, a trailing backslash and a surrogate pair arrive unchanged.
TEST_F(TrackerCliTest, ArgumentsArriveAsTheCommandLineSpellsThem) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        DWORD expectedExitCode;
        std::string expectedOutput;
    };
    const std::vector<Row> rows = {
        {"an empty argument", {""}, 0, CommandsLine},
        {"quotes and spaces", {"--restore", "Sala \"riunioni\" è"}, 1, "Workspace 'Sala \"riunioni\" è' non trovato."},
        {"a trailing backslash", {"--restore", "C:\\a b\\"}, 1, "Workspace 'C:\\a b\\' non trovato."},
        {"a surrogate pair", {"--restore", "\xF0\x9F\x98\x80"}, 1, "Workspace '\xF0\x9F\x98\x80' non trovato."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TrackerOutcome outcome = Tracker(row.args);
        EXPECT_EQ(outcome.ExitCode, row.expectedExitCode);
        EXPECT_EQ(outcome.Output, Lines{row.expectedOutput});
    }
}

TEST_F(TrackerCliTest, TheSystemLanguageChoosesTheTextsWhenTheSettingsLeaveIt) {
    // SetUp fixed the language to Italian. Without the file the tracker has to take it from the
    // system.
    std::filesystem::remove(SettingsFile());
    // The low ten bits hold the primary language without the region: 0x0410 (Italy) and 0x0810
    // (Switzerland) both give 0x10, which is LANG_ITALIAN.
    const bool italian = (::GetUserDefaultUILanguage() & 0x3FF) == LANG_ITALIAN;
    EXPECT_EQ(Tracker({"--restore"}).Output,
              Lines{italian ? "Uso: --restore <id|active> [--dry-run]" : "Usage: --restore <id|active> [--dry-run]"});
    // Reading the settings writes none.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(TrackerCliTest, ListGoesWholeIntoAFileGivenAsStandardOutput) {
    // Empty objects are enough here, since the listing shows just the number of windows. The
    // accent and the symbol in the name show that the file receives UTF-8.
    WriteFile(Workspaces() / L"caffe.json",
              R"({"schemaVersion": 1, "id": "caffe", "name": "Caffè ☕", "windows": [{}, {}]})");
    const std::filesystem::path listFile = std::filesystem::temp_directory_path() / L"quorvane-list.txt";
    // The TRUE makes the handle inheritable. Without it the child could not use the file as its
    // standard output.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    {
        // CREATE_ALWAYS empties a file left by an earlier run. The block closes the handle before
        // the file is read and removed; it was opened without delete sharing, so the removal would
        // fail while it is open.
        const UniqueKernelHandle file{::CreateFileW(listFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
        ASSERT_TRUE(file);
        const ChildOutcome child = RunChild(TrackerExe(), {"--list"}, 60000, file.get());
        EXPECT_EQ(child.ExitCode, 0u);
        EXPECT_EQ(child.Errors, "");
    }
    // Compares all the bytes, so a byte-order mark, a bare \n or a second line would fail as well.
    EXPECT_EQ(ReadSharedFile(listFile), std::optional<std::string>("caffe  Caffè ☕  (2 finestre)\r\n"));
    std::filesystem::remove(listFile);
}

// Everything the console of this process shows, row after row.
std::string ConsoleText() {
    // Opened anew at each call. CONOUT$ names the console the process has at that moment, while
    // its standard handles may still lead elsewhere.
    const UniqueKernelHandle console{::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                   nullptr)};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // The substitute text contains none of the searched lines, so a missing console counts as zero
    // occurrences.
    if (!console || !::GetConsoleScreenBufferInfo(console.get(), &info)) return "<no console>";
    // The whole buffer, not just the visible part: 80 columns by 300 rows would be 24000 cells.
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console.get(), text.data(), cells, COORD{0, 0}, &read);
    text.resize(read);
    return Utf8(text);
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa", at 0 and 2. The part must not
// be empty, because the search would then stay at the same position and never end.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Standard output into NUL discards the lines, as it does for any program; only a real
// console makes the tracker write to the console it attaches to.
TEST_F(TrackerCliTest, StandardOutputIntoNulReachesNoConsole) {
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole());
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    struct Row {
        const char* name;
        const wchar_t* device;
        std::size_t expectedOnConsole;
    };
    const std::vector<Row> rows = {
        {"the NUL device", L"NUL", 0},
        {"the console itself", L"CONOUT$", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const UniqueKernelHandle output{::CreateFileW(row.device, GENERIC_READ | GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                                      0, nullptr)};
        ASSERT_TRUE(output);
        const std::size_t before = Occurrences(ConsoleText(), CommandsLine);

        const ChildOutcome child = RunChild(TrackerExe(), {"--help"}, 60000, output.get());

        EXPECT_EQ(child.ExitCode, 0u);
        EXPECT_EQ(Occurrences(ConsoleText(), CommandsLine) - before, row.expectedOnConsole);
    }
    ::FreeConsole();
}

// Only standard output redirected, as into another program: the result lines go into the
// pipe, and the error line to the console that the tracker attaches to.
TEST_F(TrackerCliTest, WithOnlyStandardOutputRedirectedTheErrorLineReachesTheParentsConsole) {
    WriteFile(Workspaces() / L"nulla.json", R"({"schemaVersion": 1, "id": "nulla", "name": "Nulla", "windows": null})");
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole());
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const UniqueKernelHandle input{::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                                 OPEN_EXISTING, 0, nullptr)};
    const UniqueKernelHandle console{::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                                                   nullptr)};
    ASSERT_TRUE(input && console);
    const std::string errorLine = "Comando --list fallito: ";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        DWORD expectedExitCode;
        Lines expectedOutput;
        std::size_t expectedErrorsOnConsole;
    };
    const std::vector<Row> rows = {
        {"a result", {"--help"}, 0, {CommandsLine}, 0},
        {"a failure", {"--list"}, 3, {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UniqueKernelHandle read, write;
        ASSERT_TRUE(InheritablePipe(read, write));
        const std::size_t before = Occurrences(ConsoleText(), errorLine);
        const StandardHandles handles{input.get(), write.get(), console.get()};
        ChildProcess child = ChildProcess::Start(TrackerExe(), row.args, &handles);
        ASSERT_TRUE(child.Started());
        write.reset();
        PipeReader output(read.get());

        EXPECT_EQ(child.WaitForExit(std::chrono::seconds(60)), std::optional<DWORD>(row.expectedExitCode));
        EXPECT_EQ(CrLfLines(output.Take()), row.expectedOutput);
        EXPECT_EQ(Occurrences(ConsoleText(), errorLine) - before, row.expectedErrorsOnConsole);
    }
    ::FreeConsole();
}

TEST_F(TrackerCliTest, ListPrintsTheReadableWorkspacesAndLogsTheBrokenOnes) {
    // Two readable workspaces, one cut off in the middle, one whose schema version is a text
    // instead of a number, and one file with another extension. The broken ones must not stop the
    // listing or change the exit code.
    WriteFile(Workspaces() / L"uno.json", R"({"schemaVersion": 1, "id": "uno", "name": "Primo", "windows": [{}]})");
    WriteFile(Workspaces() / L"due.json", R"({"schemaVersion": 1, "id": "due", "name": "Secondo", "windows": []})");
    WriteFile(Workspaces() / L"tronco.json", R"({"schemaVersion": 1, "id": "tronco", "name": )");
    WriteFile(Workspaces() / L"numero.json", R"({"schemaVersion": "1", "id": "numero"})");
    WriteFile(Workspaces() / L"altro.txt", "not a workspace");

    const TrackerOutcome outcome = Tracker({"--list"});

    EXPECT_EQ(outcome.ExitCode, 0u);
    // Compared as sets because the order of the lines is not part of the check. A set hides
    // duplicates, so the number of lines is checked as well.
    EXPECT_EQ(std::set<std::string>(outcome.Output.begin(), outcome.Output.end()),
              (std::set<std::string>{"uno  Primo  (1 finestre)", "due  Secondo  (0 finestre)"}));
    EXPECT_EQ(outcome.Output.size(), 2u);
    const std::string log = LogText();
    // The listing leaves broken files out without a word on the output, so the log is the one
    // place where the user can learn of them.
    for (const char* broken : {"tronco", "numero"}) {
        SCOPED_TRACE(broken);
        EXPECT_NE(log.find("[ERROR] Workspace illeggibile: " + AppPaths::WorkspaceFile(broken)), std::string::npos)
            << log;
    }
}

TEST_F(TrackerCliTest, AWorkspaceWithoutItsWindowListFailsTheListWithThree) {
    // Unlike the broken files above, this one parses. It fails later, when the windows are
    // counted, and that ends the whole command instead of skipping one file.
    WriteFile(Workspaces() / L"nulla.json", R"({"schemaVersion": 1, "id": "nulla", "name": "Nulla", "windows": null})");

    const TrackerOutcome outcome = Tracker({"--list"});

    EXPECT_EQ(outcome.ExitCode, 3u);
    EXPECT_EQ(outcome.Output, Lines{});
    // Has to be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(outcome.Errors.size(), 1u);
    // Searching backwards from position 0 can match only at 0, so this asks whether the line
    // starts with the text.
    EXPECT_EQ(outcome.Errors[0].rfind("Comando --list fallito: ", 0), 0u) << outcome.Errors[0];
    EXPECT_NE(LogText().find("[ERROR] Comando fallito: --list :: NullReferenceException: "), std::string::npos);
}

TEST_F(TrackerCliTest, CaptureSavesTheFixtureWindowsInTheWorkspaceFile) {
    FixtureProcess first({"--title", "Città di prova", "--class", "QvCliFirst", "--rect", "120,80,620,480"},
                         L"QvCliFirst");
    FixtureProcess second({"--title", "Second", "--class", "QvCliSecond", "--rect", "700,300,1100,700"},
                          L"QvCliSecond");
    ASSERT_NE(first.MainWindow(), nullptr);
    ASSERT_NE(second.MainWindow(), nullptr);

    // Kept as raw bytes and compared at the end, so even rewriting the file with other spacing
    // would be noticed.
    const std::optional<std::string> settingsBefore = ReadSharedFile(SettingsFile());

    const TrackerOutcome outcome = Tracker({"--capture", "Prova è"});

    EXPECT_EQ(outcome.ExitCode, 0u);
    ASSERT_EQ(outcome.Output.size(), 1u);
    const std::string id = CapturedId(outcome.Output[0]);
    const std::optional<std::string> bytes = ReadSharedFile(Workspaces() / Wide(id + ".json"));
    ASSERT_TRUE(bytes.has_value()) << outcome.Output[0];
    const std::optional<Workspace> saved = AppJsonContext::DeserializeWorkspace(*bytes);
    ASSERT_TRUE(saved.has_value());
    // What the tracker wrote is exactly what the writer makes of it: no byte-order mark,
    // nothing added or left out.
    EXPECT_EQ(*bytes, AppJsonContext::SerializeWorkspace(*saved));
    EXPECT_EQ(saved->Id, OptString(id));
    EXPECT_EQ(saved->Name, OptString("Prova è"));
    EXPECT_EQ(saved->SchemaVersion, 1);
    ASSERT_TRUE(saved->Windows.has_value());
    // The number is taken from the saved file and not fixed at two, because a capture may also
    // find other windows open on the desktop.
    EXPECT_EQ(outcome.Output[0],
              "Catturato 'Prova è' -> " + id + " (" + std::to_string(saved->Windows->size()) + " finestre)");

    struct Expected {
        std::string className;
        std::string title;
        RectModel rect;
    };
    for (const Expected& expected : {Expected{"QvCliFirst", "Città di prova", RectModel(120, 80, 620, 480)},
                                     Expected{"QvCliSecond", "Second", RectModel(700, 300, 1100, 700)}}) {
        SCOPED_TRACE(expected.className);
        std::shared_ptr<WindowEntry> entry;
        // The fixtures are found by window class, as the order and number of the saved windows are
        // not known. Null entries and entries without a match key are passed over.
        for (const auto& candidate : *saved->Windows) {
            const bool sameClass =
                candidate && candidate->MatchKey && candidate->MatchKey->WindowClass == expected.className;
            if (sameClass) entry = candidate;
        }
        // The checks below go through the pointer, so the test has to stop here if the window was
        // not captured.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Title, OptString(expected.title));
        EXPECT_EQ(entry->MatchKey->ExeName.value_or(""), "FixtureWindows.exe");
        // Windows paths ignore case, and the system may spell the path differently from the test.
        EXPECT_TRUE(Text::EqualsIgnoreCase(entry->MatchKey->ExePath.value_or(""), FixtureProcess::Path().string()))
            << entry->MatchKey->ExePath.value_or("");
        EXPECT_TRUE(entry->Restorable);
        ASSERT_TRUE(entry->Launch.has_value());
        EXPECT_EQ(entry->Launch->Type, LaunchType::Exe);
        ASSERT_TRUE(entry->Placement.has_value());
        EXPECT_EQ(entry->Placement->State, WindowStateKind::Normal);
        // A missing rectangle is replaced by a default one, so it fails as a readable mismatch of
        // two texts.
        EXPECT_EQ(entry->Placement->NormalRectInMonitor.value_or(RectModel()).ToString(), expected.rect.ToString());
    }
    // A capture from the command line leaves the settings alone.
    EXPECT_EQ(ReadSharedFile(SettingsFile()), settingsBefore);
}

TEST_F(TrackerCliTest, RestoreMovesTheFixtureBackUnlessDryRun) {
    FixtureProcess fixture({"--title", "Da spostare", "--class", "QvCliMove", "--rect", "150,120,650,520"},
                           L"QvCliMove");
    ASSERT_NE(fixture.MainWindow(), nullptr);
    const std::string id = Capture("Sposta");
    ASSERT_FALSE(id.empty());
    // The settings can be written only now, since the id comes from the capture. "--restore
    // ACTIVE" below finds its workspace through them.
    AppSettings settings = ItalianSettings();
    settings.ActiveWorkspaceId = id;
    WriteSettings(settings);
    ::SetWindowPos(fixture.MainWindow(), nullptr, 900, 500, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    // The rectangle reads left, top, right, bottom, while SetWindowPos takes a size: 900 + 400 =
    // 1300 and 500 + 300 = 800. The check that follows makes sure the window did move, or the
    // restore would have nothing to prove.
    const std::string moved = RectText(NormalRect(fixture.MainWindow()));
    ASSERT_EQ(moved, "900,500,1300,800");

    // Goes first, while the window is still away from its place. A dry run counts nothing as moved
    // and must leave the window where it is.
    const TrackerOutcome dry = Tracker({"--restore", id, "--dry-run"});
    EXPECT_EQ(dry.ExitCode, 0u);
    EXPECT_EQ(dry.Output, Lines{"Restore 'Sposta' (dryRun=True): riposizionate=0 lanciate=0 saltate=0 fallite=0"});
    EXPECT_EQ(RectText(NormalRect(fixture.MainWindow())), moved);

    // The keyword is accepted in any case and stands for the ActiveWorkspaceId in the settings.
    // The expected count of 1 also requires that the capture held no other window to move, so
    // nothing else may be open on the desktop.
    const TrackerOutcome real = Tracker({"--restore", "ACTIVE"});
    EXPECT_EQ(real.ExitCode, 0u);
    EXPECT_EQ(real.Output, Lines{"Restore 'Sposta' (dryRun=False): riposizionate=1 lanciate=0 saltate=0 fallite=0"});
    EXPECT_EQ(RectText(NormalRect(fixture.MainWindow())), "150,120,650,520");
    EXPECT_NE(LogText().find("[INFO] Restore 'Sposta' completato: riposizionate=1"), std::string::npos);
}

TEST_F(TrackerCliTest, RestoreStartsTheClosedFixtureAgainAndPlacesIt) {
    // Started again without arguments, the fixture opens its default window ("Fixture",
    // class QvFixture, 100,100,700,500); the restore must move it to where it was.
    std::string id;
    {
        FixtureProcess fixture({"--rect", "300,250,900,650"}, L"QvFixture");
        ASSERT_NE(fixture.MainWindow(), nullptr);
        id = Capture("Riapri");
    }
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(FindVisibleWindow(0, L"QvFixture"), nullptr);

    const TrackerOutcome outcome = Tracker({"--restore", id});

    const HWND started = WaitForVisibleWindow(0, L"QvFixture", std::chrono::milliseconds(2000));
    const std::string placed = started ? RectText(NormalRect(started)) : "no window";
    if (started) CloseWindowProcess(started);
    EXPECT_EQ(outcome.ExitCode, 0u);
    EXPECT_EQ(outcome.Output, Lines{"Restore 'Riapri' (dryRun=False): riposizionate=0 lanciate=1 saltate=0 fallite=0"});
    EXPECT_EQ(placed, "300,250,900,650");
}

TEST_F(TrackerCliTest, RestoreWithoutAWorkspaceExitsWithOneOrTwo) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        DWORD expectedExitCode;
        std::string expectedOutput;
    };
    // Exit code 2 means that the operand is missing, 1 that no workspace has that id. The word
    // after --restore is taken as the id whatever it looks like, even if it is a flag. In the last
    // row the keyword is recognised in mixed case, but the settings name no active workspace, so
    // the id is empty.
    const std::vector<Row> rows = {
        {"no operand", {"--restore"}, 2, "Uso: --restore <id|active> [--dry-run]"},
        {"unknown id", {"--restore", "sconosciuto"}, 1, "Workspace 'sconosciuto' non trovato."},
        {"dry run flag as the id", {"--restore", "--dry-run"}, 1, "Workspace '--dry-run' non trovato."},
        {"active without an active workspace", {"--Restore", "Active"}, 1, "Workspace '' non trovato."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TrackerOutcome outcome = Tracker(row.args);
        EXPECT_EQ(outcome.ExitCode, row.expectedExitCode);
        EXPECT_EQ(outcome.Output, Lines{row.expectedOutput});
        // These answers count as results, so they go to standard output although the exit code is
        // not 0.
        EXPECT_EQ(outcome.Errors, Lines{});
    }
    // Comes from the last row: an empty id is refused and logged, not looked up as a file name.
    EXPECT_NE(LogText().find("[WARN] Id di workspace rifiutato: ''."), std::string::npos);
}

// A workspace whose name and paths, and settings whose active id, hold a forged line, NUL,
// ESC and BEL; the same without the NUL, which no command line carries, as a capture name.
TEST_F(TrackerCliTest, OutsideTextCannotForgeALogLineNorPutControlsOnTheConsole) {
    const std::string forged = "Sala\r\n2026-01-01 00:00:00.000 [INFO] FORGED \x1B[31m\a";
    const std::string withNul = forged + std::string(1, '\0');
    const std::string shownForged = "Sala\\u000D\\u000A2026-01-01 00:00:00.000 [INFO] FORGED \\u001B[31m\\u0007";
    const std::string shownWithNul = shownForged + "\\u0000";
    auto entry = std::make_shared<WindowEntry>();
    entry->MatchKey->ExeName = withNul + ".exe";
    entry->MatchKey->ExePath = "C:\\" + withNul + "\\app.exe";
    entry->Launch->ExePath = entry->MatchKey->ExePath;
    entry->Placement->NormalRectInMonitor = RectModel(0, 0, 400, 300);
    Workspace workspace;
    workspace.Id = "ostile";
    workspace.Name = withNul;
    workspace.Windows = std::vector<std::shared_ptr<WindowEntry>>{entry};
    WriteFile(Workspaces() / L"ostile.json", AppJsonContext::SerializeWorkspace(workspace));
    AppSettings settings = ItalianSettings();
    settings.ActiveWorkspaceId = withNul;
    WriteSettings(settings);

    struct Row {
        const char* name;
        std::vector<std::string> args;
        DWORD expectedExitCode;
        std::string expectedOutputStart;
    };
    const std::vector<Row> rows = {
        {"list", {"--list"}, 0, "ostile  " + shownWithNul + "  (1 finestre)"},
        {"restore", {"--restore", "ostile"}, 0, "Restore '" + shownWithNul + "' (dryRun=False): "},
        {"dry run", {"--restore", "ostile", "--dry-run"}, 0, "Restore '" + shownWithNul + "' (dryRun=True): "},
        {"active", {"--restore", "active"}, 1, "Workspace '" + shownWithNul + "' non trovato."},
        {"capture", {"--capture", forged}, 0, "Catturato '" + shownForged + "' -> "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TrackerOutcome outcome = Tracker(row.args);
        EXPECT_EQ(outcome.ExitCode, row.expectedExitCode);
        EXPECT_EQ(outcome.Output.size(), 1u);
        const std::string first = outcome.Output.empty() ? std::string() : outcome.Output[0];
        EXPECT_EQ(first.rfind(row.expectedOutputStart, 0), 0u) << first;
        EXPECT_EQ(ControlBytes(outcome.Output), "");
        EXPECT_EQ(outcome.Errors, Lines{});
    }

    const std::string skipped =
        "[INFO] SALTATA (app non installata): " + shownWithNul + ".exe → C:\\" + shownWithNul + "\\app.exe";
    const std::string restored =
        "[INFO] Restore '" + shownWithNul + "' completato: riposizionate=0 lanciate=0 saltate=1 fallite=0";
    const std::string log = LogText();
    EXPECT_EQ(LogLevelLines(log), (Lines{skipped, restored, skipped, restored,
                                         "[WARN] Id di workspace rifiutato: '" + shownWithNul + "'."}));
    EXPECT_EQ(ControlBytes(CrLfLines(log)), "");
}

TEST_F(TrackerCliTest, EnableAutostartSetsTheFlagWhenWineRefusesTheTask) {
    // A value left by an earlier run would spoil the last check. The result is ignored because
    // usually there is nothing to delete.
    Reg({"delete", RunKey, "/v", "Quorvane", "/f"});
    AppSettings before = ItalianSettings();
    // A setting that has nothing to do with autostart, to show that the command changes its flag
    // and keeps the rest.
    before.ActiveWorkspaceId = "abc";
    WriteSettings(before);

    const TrackerOutcome outcome = Tracker({"--enable-autostart"});

    EXPECT_EQ(outcome.ExitCode, 0u);
    // The refused task is reported as task=False, yet the command succeeds, because the flag in
    // the settings was set.
    EXPECT_EQ(outcome.Output, Lines{"Avvio automatico abilitato (task=False)."});
    const std::optional<AppSettings> after =
        AppJsonContext::DeserializeSettings(ReadSharedFile(SettingsFile()).value_or(""));
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->AutoRestoreOnLogin);
    EXPECT_EQ(after->ActiveWorkspaceId, OptString("abc"));
    const std::string log = LogText();
    // Without the C++ escapes the logged command reads /TR "\"<path>\"". The inner quotes belong
    // to the task's own command, so that a path with blanks stays one program name.
    const std::string warning = "[WARN] schtasks /Create /TN \"Quorvane Tracker\" /TR \"\\\"";
    const std::size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos) << log;
    // Cuts out the one log line, from the warning up to its \r\n, so the checks below cannot match
    // text from another line.
    const std::string line = log.substr(at, log.find("\r\n", at) - at);
    const std::string trackerPath = TrackerExe().string();
    // Takes as many characters after the opening quotes as the path has and compares them without
    // regard to case, as Windows does with paths.
    EXPECT_TRUE(Text::EqualsIgnoreCase(line.substr(warning.size(), trackerPath.size()), trackerPath)) << line;
    EXPECT_NE(line.find("Quorvane.Tracker.exe\\\"\" /SC ONLOGON /RL LIMITED /F -> exit 1"), std::string::npos) << line;
    // The command line has no Run-value fallback.
    EXPECT_FALSE(RunValueExists());
}

TEST_F(TrackerCliTest, DisableAutostartRemovesTheRunValueAndKeepsTheFlag) {
    const ChildOutcome added =
        Reg({"add", RunKey, "/v", "Quorvane", "/t", "REG_SZ", "/d", R"(C:\Q\Quorvane.Tracker.exe)", "/f"});
    ASSERT_EQ(added.ExitCode, 0u);
    // Makes sure there is something to remove. Without it the later check would also pass if the
    // value had never been written.
    ASSERT_TRUE(RunValueExists());
    AppSettings before = ItalianSettings();
    // Switched on beforehand so that a command which cleared the flag would change the file and be
    // noticed.
    before.AutoRestoreOnLogin = true;
    WriteSettings(before);
    const std::optional<std::string> settingsBefore = ReadSharedFile(SettingsFile());

    const TrackerOutcome outcome = Tracker({"--disable-autostart"});

    EXPECT_EQ(outcome.ExitCode, 0u);
    EXPECT_EQ(outcome.Output, Lines{"Avvio automatico disabilitato."});
    EXPECT_FALSE(RunValueExists());
    // Turning autostart off removes the entries in the system and leaves the file as it was, byte
    // for byte.
    EXPECT_EQ(ReadSharedFile(SettingsFile()), settingsBefore);
    // No task was ever created, so deleting it fails. That is logged as a warning, and the command
    // still exits with 0.
    EXPECT_NE(LogText().find("[WARN] schtasks /Delete /TN \"Quorvane Tracker\" /F -> exit 1"), std::string::npos)
        << LogText();

    // Nothing left to delete: reg.exe fails quietly, the output is the same.
    EXPECT_EQ(Tracker({"--disable-autostart"}).Output, Lines{"Avvio automatico disabilitato."});
}

}  // namespace
}  // namespace quorvane
