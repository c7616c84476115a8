/*
 * Runs the tray's continuous-capture tick against a simulated desktop and compares the stored
 * workspace file and the log before and after it. The fixture captures a workspace from two
 * windows, saves it, names it as active in the saved settings and keeps the text of the file. A
 * test then changes the desktop, the settings or the file and calls Tick, which takes no
 * arguments, so such changes count only once they are in the simulated desktop or on disk.
 */
#include <gtest/gtest.h>

#include "core/services/PersistenceService.h"
#include "platform/sim/core/SimFileSystem.h"
#include "tracker/Program.h"
#include "unit/background/BackgroundTestSupport.h"

namespace quorvane::testing {
namespace {

// An active workspace captured from a desktop of two windows, in continuous mode.
class ContinuousCaptureTest : public BackgroundTest {
public:
    // Public, like the fields, because the row functions reach them through a
    // ContinuousCaptureTest reference, which C++ refuses for protected members used from the
    // derived test class. The order matters: the monitor and windows must exist before the
    // capture, and the id is known only after it.
    void SetUp() override {
        BackgroundTest::SetUp();
        AddLiveMonitor("\\\\?\\DISPLAY#ONE");
        editor_ = AddAppWindow("C:\\Apps\\editor.exe", "Notes - Editor", {100, 100, 900, 700});
        browser_ = AddAppWindow("C:\\Apps\\browser.exe", "Start page", {200, 50, 1200, 900});
        settings_.CaptureMode = CaptureMode::Continuous;
        Workspace captured = Program::Capture().CaptureNew("Desk", settings_);
        // Set after the capture, so that a test can see a later tick carry the slot over instead
        // of resetting it.
        captured.HotkeySlot = 4;
        PersistenceService().SaveWorkspace(captured);
        id_ = *captured.Id;
        settings_.ActiveWorkspaceId = id_;
        PersistenceService().SaveSettings(settings_);
        // Taken last, as the text against which "nothing was written" is checked.
        savedText_ = StoredText();
    }

    // Gives each window a process of its own, so that closing one or ignoring its executable
    // leaves the other captured.
    static HWND AddAppWindow(const std::string& exePath, const std::string& title, RECT rect) {
        SimWindow window;
        window.Title = title;
        window.ClassName = "AppClass";
        window.ProcessId = SimDesktop::Instance().AddProcess(exePath);
        window.NormalPosition = rect;
        window.WindowRect = rect;
        return SimDesktop::Instance().AddWindow(window);
    }

    std::string StoredText() const { return FileSystem::ReadAllBytes(AppPaths::WorkspaceFile(id_)); }
    // Dereferences the result without a check, so the file of the active id must be loadable.
    Workspace Stored() const { return *PersistenceService().LoadWorkspace(id_); }

    void Tick() {
        // Let the clock move, so that a save would show in the stored times.
        SimClock::Advance(60'000);
        Program::ContinuousCaptureTick();
    }

    // Only the test's copy: a change here reaches the tick after SaveSettings.
    AppSettings settings_;
    std::string id_;
    std::string savedText_;
    HWND editor_ = 0;
    HWND browser_ = 0;
};

TEST_F(ContinuousCaptureTest, AnUnchangedDesktopWritesNothingAndLogsNothing) {
    const std::string logBefore = LogText();
    Tick();
    EXPECT_EQ(savedText_, StoredText());
    EXPECT_EQ(logBefore, LogText());
}

TEST_F(ContinuousCaptureTest, TicksOutsideContinuousModeOrWithoutActiveWorkspaceDoNothing) {
    // Without a pending change the rows would prove nothing, as an unchanged desktop is not saved
    // in any mode.
    SimDesktop::Instance().UpdateWindow(editor_, [](SimWindow& w) { w.Title = "Changed"; });
    const struct {
        const char* name;
        CaptureMode mode;
        OptString activeId;
    } rows[] = {
        {"manual mode", CaptureMode::Manual, OptString("placeholder")},
        {"no active workspace", CaptureMode::Continuous, std::nullopt},
        {"empty active id", CaptureMode::Continuous, OptString("")},
        {"active file missing", CaptureMode::Continuous, OptString("0123456789abcdef0123456789abcdef")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings settings = settings_;
        settings.CaptureMode = row.mode;
        // The marker stands for the id captured in SetUp, so the manual row has a valid active
        // workspace and is stopped by its mode alone.
        settings.ActiveWorkspaceId = row.activeId && *row.activeId == "placeholder" ? OptString(id_) : row.activeId;
        PersistenceService().SaveSettings(settings);
        const std::string logBefore = LogText();
        Tick();
        EXPECT_EQ(savedText_, StoredText());
        EXPECT_EQ(logBefore, LogText());
    }
}

TEST_F(ContinuousCaptureTest, ChangesOfTheDesktopAreSavedWithOneLine) {
    const struct {
        const char* name;
        void (*change)(ContinuousCaptureTest&);
        std::size_t windows;
    } rows[] = {
        {"a retitled window",
         [](ContinuousCaptureTest& t) {
             SimDesktop::Instance().UpdateWindow(t.editor_, [](SimWindow& w) { w.Title = "Notes* - Editor"; });
         },
         2},
        {"a new z order", [](ContinuousCaptureTest& t) { SimDesktop::Instance().BringToTop(t.browser_); }, 2},
        {"a closed application", [](ContinuousCaptureTest& t) { SimDesktop::Instance().RemoveWindow(t.browser_); }, 1},
        {"an executable ignored since",
         [](ContinuousCaptureTest& t) {
             // The window stays open and the upper-case name must still match browser.exe, so the
             // count drops from 2 to 1 through the settings alone.
             t.settings_.IgnoredExeNames->push_back(OptString("BROWSER.EXE"));
             PersistenceService().SaveSettings(t.settings_);
         },
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the windows of the row before; otherwise SetUp would add two more to them and the
        // counts would be off. settings_ is not reset, so the ignored name would carry over into
        // any row placed after the last one.
        SimDesktop::Instance().Reset();
        SetUp();
        const Workspace before = Stored();
        row.change(*this);

        Tick();

        const Workspace after = Stored();
        EXPECT_NE(savedText_, StoredText());
        EXPECT_EQ(row.windows, after.Windows->size());
        // Holds because Tick moves the clock by 60 seconds before the save; the identity, creation
        // time and slot must come from the stored document, not from the new capture.
        EXPECT_GT(after.UpdatedUtc, before.UpdatedUtc);
        EXPECT_EQ(before.Id, after.Id);
        EXPECT_EQ(before.Name, after.Name);
        EXPECT_EQ(before.CreatedUtc, after.CreatedUtc);
        EXPECT_EQ(4, after.HotkeySlot);
        EXPECT_EQ(1u, LogLinesWith("[INFO] Cattura continua: 'Desk' aggiornato (" + std::to_string(row.windows) +
                                   " finestre).")
                          .size());
    }
}

TEST_F(ContinuousCaptureTest, AFailingSaveIsLoggedAndTheNextTickTriesAgain) {
    SimDesktop::Instance().UpdateWindow(editor_, [](SimWindow& w) { w.Title = "Renamed"; });
    {
        // Lasts to the end of the block, so the second tick meets a working file system. Failing
        // at the replace step must leave the old file as it was.
        SimFileSystem::Failure failure(SimFileOperation::Replace, id_);
        Tick();
    }
    EXPECT_EQ(1u, LogLinesWith("[ERROR] Cattura continua fallita :: IOException: ").size());
    EXPECT_EQ(savedText_, StoredText());

    // The desktop has not changed since the failed tick, so the update line shows that the failed
    // change was not taken as saved.
    Tick();
    EXPECT_EQ(1u, LogLinesWith("Cattura continua: 'Desk' aggiornato").size());
}

// The file is read by the active id, but saved under the id it holds itself.
TEST_F(ContinuousCaptureTest, AnIdInTheFileThatTheSaveRefusesLogsOnlyTheRefusal) {
    Workspace stored = Stored();
    stored.Id = "not valid!";
    // Written as raw bytes, since SaveWorkspace would refuse this id.
    FileSystem::WriteAllBytes(AppPaths::WorkspaceFile(id_), AppJsonContext::SerializeWorkspace(stored));
    const std::string textBefore = StoredText();
    SimDesktop::Instance().UpdateWindow(editor_, [](SimWindow& w) { w.Title = "Renamed"; });

    Tick();

    // Compares the whole log, so a success line or an error after the refusal would fail the test
    // too.
    EXPECT_EQ(std::vector<std::string>{"[WARN] Salvataggio rifiutato, id non valido: 'not valid!'."}, LogLines());
    EXPECT_EQ(textBefore, StoredText());
}

TEST_F(ContinuousCaptureTest, ADocumentWithoutWindowListIsLoggedEveryTick) {
    // Two ticks must give two lines: the error neither ends the capture nor is silenced after the
    // first time.
    FileSystem::WriteAllBytes(AppPaths::WorkspaceFile(id_), R"({"id": ")" + id_ + R"(", "windows": null})");
    Tick();
    Tick();
    EXPECT_EQ(2u, LogLinesWith("[ERROR] Cattura continua fallita :: NullReferenceException: ").size());
}

}  // namespace
}  // namespace quorvane::testing
