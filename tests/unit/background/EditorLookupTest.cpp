/*
 * Checks how the tracker finds the editor program and starts it, using real files under a
 * temporary data root and a substituted path for the running executable. The lookup first tries
 * the executable's own folder, then climbs to a folder that holds a solution file and searches
 * below it level by level, where the newest copy wins. Tests place files of chosen ages with
 * Touch, then call FindEditorExe for the path alone or OpenEditor to see the log lines and desktop
 * calls as well.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/core/SimFileSystem.h"
#include "tracker/Program.h"
#include "unit/background/BackgroundTestSupport.h"

namespace quorvane::testing {
namespace {

// A tree under the data root: tree/sol/app.sln, tree/sol/bin/Quorvane.Tracker.exe, and
// editors placed by each test; the running executable is the tracker in bin.
class EditorLookupTest : public BackgroundTest {
protected:
    // The base comes first because it prepares the data root, and tree_ must be set before Path or
    // Touch is used, as both build on it.
    void SetUp() override {
        BackgroundTest::SetUp();
        tree_ = FileSystem::Join(AppPaths::Root(), "tree");
        bin_ = Path("sol/bin");
        Touch("sol/bin/Quorvane.Tracker.exe", 0);
        // Built here rather than with the fixture, since the path is known only once the root
        // exists; the optional keeps the substitution in force until the fixture is destroyed.
        exe_.emplace(FileSystem::Join(bin_, "Quorvane.Tracker.exe"));
    }

    std::string Path(const std::string& relative) const { return FileSystem::Join(tree_, relative); }

    // Creates the file with the given age in seconds (a larger age is older).
    std::string Touch(const std::string& relative, int ageSeconds) const {
        const std::string path = Path(relative);
        std::filesystem::create_directories(FsPath(path).parent_path());
        FileSystem::WriteAllBytes(path, "x");
        // Set after the write, which would otherwise leave the current time on the file.
        std::filesystem::last_write_time(FsPath(path), reference_ - std::chrono::seconds(ageSeconds));
        return path;
    }

    // One reference for all files of a test, so that equal ages give exactly equal times; reading
    // the clock in each Touch would make the later file slightly newer.
    const std::filesystem::file_time_type reference_ = std::filesystem::file_time_type::clock::now();
    std::string tree_;
    std::string bin_;
    std::optional<SimFileSystem::ExecutablePath> exe_;
};

TEST_F(EditorLookupTest, BesideTheExecutableWinsOverANewerCopyBelowTheSolution) {
    Touch("sol/app.sln", 0);
    // Older by 100 seconds than the copy below the solution: age is compared only in the search,
    // which a hit beside the executable makes needless.
    const std::string beside = Touch("sol/bin/Quorvane.Editor.exe", 100);
    Touch("sol/editor/Quorvane.Editor.exe", 0);
    EXPECT_EQ(beside, Program::FindEditorExe());
}

TEST_F(EditorLookupTest, AFolderNamedLikeTheEditorDoesNotCount) {
    // A directory at the very path that is tried first, so a mere check for existence would return
    // it and never reach the real file in sol/x.
    std::filesystem::create_directories(FsPath(Path("sol/bin/Quorvane.Editor.exe")));
    Touch("sol/app.sln", 0);
    const std::string below = Touch("sol/x/Quorvane.Editor.exe", 0);
    EXPECT_EQ(below, Program::FindEditorExe());
}

TEST_F(EditorLookupTest, TheExecutablesOwnFolderCanBeTheSolutionFolder) {
    Touch("sol/bin/Local.sln", 0);
    Touch("sol/other/Quorvane.Editor.exe", 0);  // above the solution folder: not searched
    const std::string below = Touch("sol/bin/tools/Quorvane.Editor.exe", 0);
    EXPECT_EQ(below, Program::FindEditorExe());
    // The climb tests the start folder itself before its parents.
    EXPECT_EQ(bin_, Program::FindSolutionRoot(bin_));
}

TEST_F(EditorLookupTest, TheNewestCopyWinsAndEqualTimesKeepTheShallowerOne) {
    const struct {
        const char* name;
        int shallowAge;
        int deepAge;
        bool deepWins;
    } rows[] = {
        {"deeper copy newer", 200, 100, true},
        {"shallower copy newer", 100, 200, false},
        {"equal times", 100, 100, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears both copies, so that a row depends on its own ages only.
        std::filesystem::remove_all(FsPath(Path("sol/a")));
        Touch("sol/app.sln", 0);
        const std::string shallow = Touch("sol/a/Quorvane.Editor.exe", row.shallowAge);
        const std::string deep = Touch("sol/a/b/c/Quorvane.Editor.exe", row.deepAge);
        // With ages 200 and 100 the deep copy is 100 seconds newer and wins. With 100 and 100
        // neither is newer, so the one met first, at the shallower level, stays: a later find must
        // be strictly newer to replace it.
        EXPECT_EQ(row.deepWins ? deep : shallow, Program::FindEditorExe());
    }
}

TEST_F(EditorLookupTest, EqualTimesKeepTheCopyOfTheShallowerLevelAcrossBranches) {
    Touch("sol/app.sln", 0);
    std::filesystem::create_directories(FsPath(Path("sol/tools/one")));
    std::filesystem::create_directories(FsPath(Path("sol/tools/two")));
    // A walk that went down the first-listed branch before the next folder of its level
    // would meet the deeper copy first.
    std::vector<std::string> branches;
    // The order of a listing is up to the file system, so the test asks for it and puts the deeper
    // copy into the branch that comes first.
    for (const DirectoryEntry& entry : FileSystem::ListDirectory(Path("sol/tools"))) branches.push_back(entry.Name);
    // Ends the test here if a folder is missing, as the next lines index both entries.
    ASSERT_EQ(2u, branches.size());
    Touch("sol/tools/" + branches[0] + "/deep/Quorvane.Editor.exe", 100);
    const std::string shallower = Touch("sol/tools/" + branches[1] + "/Quorvane.Editor.exe", 100);
    EXPECT_EQ(shallower, Program::FindEditorExe());
}

TEST_F(EditorLookupTest, AFolderLinkBackUpTheTreeIsNotFollowed) {
    Touch("sol/app.sln", 0);
    std::filesystem::create_directories(FsPath(Path("sol/a")));
    // The link points to its own ancestor, so following it would lead through a/loop/a/loop and on
    // without end.
    std::filesystem::create_directory_symlink(FsPath(Path("sol")), FsPath(Path("sol/a/loop")));
    const std::string editor = Touch("sol/a/b/Quorvane.Editor.exe", 0);
    EXPECT_EQ(editor, Program::FindEditorExe());
}

// Every folder below is a real one; only the tag reported for it differs.
TEST_F(EditorLookupTest, OnlyFolderLinksAmongReparsePointsAreSkipped) {
    const struct {
        const char* name;
        std::uint32_t tag;
        bool searched;
    } rows[] = {
        {"junction", DirectoryEntry::MountPointTag, false},
        {"symbolic link", DirectoryEntry::SymbolicLinkTag, false},
        {"cloud-synced folder", 0x9000601Au, true},  // IO_REPARSE_TAG_CLOUD_6
        {"projected folder", 0x9000001Cu, true},     // IO_REPARSE_TAG_PROJFS
    };
    Touch("sol/app.sln", 0);
    // The only copy in the tree, so skipping its folder must give no result at all.
    const std::string editor = Touch("sol/kept/Quorvane.Editor.exe", 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one pass of the loop, so the tag of one row does not reach the next.
        const SimFileSystem::ReparsePoint reparsePoint(Path("sol/kept"), row.tag);
        EXPECT_EQ(row.searched ? std::optional<std::string>(editor) : std::nullopt, Program::FindEditorExe());
    }
}

TEST_F(EditorLookupTest, NamesMatchWithoutRegardToCase) {
    Touch("sol/app.SLN", 0);
    // The returned path keeps the spelling found on disk, not that of the name searched for.
    const std::string lower = Touch("sol/x/quorvane.editor.exe", 0);
    EXPECT_EQ(lower, Program::FindEditorExe());
}

TEST_F(EditorLookupTest, NothingFoundGivesOneWarnAndNoError) {
    Touch("sol/app.sln", 0);
    Program::OpenEditor();
    EXPECT_EQ(
        1u, LogLinesWith("[WARN] Editor non trovato (né accanto al Tracker né nella cartella della solution).").size());
    EXPECT_TRUE(LogLinesWith("[ERROR]").empty());
    // With nothing to start, the foreground grant is not made either.
    EXPECT_TRUE(SimDesktop::Instance().Calls().empty());
}

TEST_F(EditorLookupTest, AFolderBelowTheSolutionThatCannotBeListedStopsTheSearch) {
    Touch("sol/app.sln", 0);
    // This copy can be reached, yet the warning below shows that it is not used: one folder that
    // fails to list gives up the whole search instead of returning a partial result.
    Touch("sol/a/Quorvane.Editor.exe", 0);
    Touch("sol/locked/inner/Quorvane.Editor.exe", 0);
    SimFileSystem::Failure failure(SimFileOperation::ListDirectory, "locked");

    Program::OpenEditor();

    EXPECT_EQ(1u, LogLinesWith("[ERROR] Ricerca dell'Editor fallita :: IOException: ").size());
    EXPECT_EQ(1u, LogLinesWith("[WARN] Editor non trovato").size());
}

TEST_F(EditorLookupTest, AFolderOnTheWayUpThatCannotBeListedFailsTheOpening) {
    // The failure hits the climb for the solution folder, not the search below it. It therefore
    // reaches the error line of the opening as a whole, and the "not found" warning is not logged.
    SimFileSystem::Failure failure(SimFileOperation::ListDirectory, "sol");

    Program::OpenEditor();

    EXPECT_EQ(1u, LogLinesWith("[ERROR] Apertura editor fallita :: IOException: ").size());
    EXPECT_TRUE(LogLinesWith("[WARN]").empty());
}

TEST_F(EditorLookupTest, AFoundEditorIsStartedAfterTheForegroundGrant) {
    const std::string editor = Touch("sol/bin/Quorvane.Editor.exe", 0);

    Program::OpenEditor();

    const auto calls = SimDesktop::Instance().Calls();
    // Asserted because the entries are indexed below. The grant has to precede the start, since
    // the new program may ask for the foreground as soon as it runs.
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("AllowSetForeground", calls[0].Name);
    EXPECT_EQ(-1, calls[0].A);
    EXPECT_EQ("ShellStart", calls[1].Name);
    EXPECT_EQ(editor, calls[1].File);
    EXPECT_EQ("", calls[1].Arguments);
    EXPECT_EQ("", calls[1].WorkingFolder);
    EXPECT_EQ(1u, LogLinesWith("[INFO] Editor avviato: " + editor).size());
}

TEST_F(EditorLookupTest, AStartTheSystemRefusesIsLogged) {
    const std::string editor = Touch("sol/bin/Quorvane.Editor.exe", 0);
    SimProgram refused;
    refused.ImagePath = editor;
    refused.FailWithError = 5;  // access denied
    // Registered under the path of a file that does exist, so the lookup succeeds and only the
    // start fails. The "started" line must then be absent, which ties it to a start that worked.
    SimDesktop::Instance().AddProgram(refused);

    Program::OpenEditor();

    EXPECT_EQ(1u, LogLinesWith("[ERROR] Apertura editor fallita :: Win32Exception: ").size());
    EXPECT_TRUE(LogLinesWith("Editor avviato").empty());
}

}  // namespace
}  // namespace quorvane::testing
