/*
 * Checks the simulated file system behind FileSystem: joining and resolving paths, injected
 * failures and directory listings. A Failure object makes one kind of operation fail for paths
 * containing a given text until it is destroyed, and other calls still work on real files. The
 * fixture gives each failure test a new target.json holding "old", so that unchanged content can
 * be proved afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "platform/sim/core/SimFileSystem.h"
#include "support/TempDataRoot.h"

namespace quorvane {
namespace {

TEST(SimFileSystemPaths, JoinUsesOneSeparator) {
    EXPECT_EQ("/a/b", FileSystem::Join("/a", "b"));
    EXPECT_EQ("/a/b", FileSystem::Join("/a/", "b"));
    // An existing trailing separator is kept in its own style, and an empty folder adds none, so a
    // relative name does not turn into an absolute one.
    EXPECT_EQ("C:\\x\\b", FileSystem::Join("C:\\x\\", "b"));
    EXPECT_EQ("Quorvane", FileSystem::Join("", "Quorvane"));
}

TEST(SimFileSystemPaths, FullPathResolvesLikeGetFullPathName) {
    const std::string current = std::filesystem::current_path().string();
    struct Row {
        const char* name;
        std::string path;
        std::optional<std::string> expected;
    };
    // Windows paths are resolved as text even on a POSIX host and are not placed under the current
    // folder. In a/./b/../c the dot vanishes and b is cancelled by the two dots, leaving a/c under
    // the current folder.
    const std::vector<Row> rows = {
        {"posix absolute", "/usr/./bin/../lib//x", "/usr/lib/x"},
        {"above the root stays at the root", "/../../etc", "/etc"},
        {"relative", "a/./b/../c", current + "/a/c"},
        {"windows form keeps its drive and backslashes", "C:/Program Files\\App\\..\\Other\\.\\app.exe",
         "C:\\Program Files\\Other\\app.exe"},
        {"windows form with a trailing separator", "c:\\dir\\sub\\", "c:\\dir\\sub\\"},
        {"empty fails", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, FileSystem::GetFullPath(row.path));
    }
}

TEST(SimFileSystemPaths, ExecutablePathIsThisProgram) {
    const std::optional<std::string> path = FileSystem::ExecutablePath();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(FileSystem::FileExists(*path));
    // Tied to the name of the test executable, so renaming that build target means changing this
    // text.
    EXPECT_EQ("unit_foundation", std::filesystem::path(*path).filename().string());
}

class SimFileSystemFailures : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        FileSystem::CreateDirectories(AppPaths::Root());
        file = FileSystem::Join(AppPaths::Root(), "target.json");
        FileSystem::WriteAllBytes(file, "old");
    }
    std::string file;
};

TEST_F(SimFileSystemFailures, AScopeFailsItsOperationOnMatchingPathsOnly) {
    {
        const SimFileSystem::Failure readFails(SimFileOperation::ReadAllBytes, "target");
        EXPECT_THROW(FileSystem::ReadAllBytes(file), IOException);
        // Only the named operation is affected: the size of the same file can still be read, and
        // reading works for a path without "target".
        EXPECT_NO_THROW(FileSystem::FileSize(file));
        FileSystem::WriteAllBytes(FileSystem::Join(AppPaths::Root(), "other"), "x");
        EXPECT_EQ("x", FileSystem::ReadAllBytes(FileSystem::Join(AppPaths::Root(), "other")));
    }
    EXPECT_EQ("old", FileSystem::ReadAllBytes(file));
}

TEST_F(SimFileSystemFailures, OverlappingScopesEndIndependently) {
    // Held by pointer so the test can end it at a chosen moment. Both filters match target.json,
    // and the end of the inner scope must not lift the outer one.
    auto outer = std::make_unique<SimFileSystem::Failure>(SimFileOperation::DeleteFile, "target");
    { const SimFileSystem::Failure inner(SimFileOperation::DeleteFile, "json"); }
    EXPECT_THROW(FileSystem::DeleteFile(file), IOException);
    outer.reset();
    FileSystem::DeleteFile(file);
    EXPECT_FALSE(FileSystem::FileExists(file));
}

// A failing query looks the same as a missing file or folder, so callers cannot tell the two apart
// from the answer.
TEST_F(SimFileSystemFailures, ExistenceQueriesAnswerFalseInsteadOfThrowing) {
    const SimFileSystem::Failure existsFails(SimFileOperation::FileExists, "target");
    const SimFileSystem::Failure folderFails(SimFileOperation::DirectoryExists, "Quorvane");
    EXPECT_FALSE(FileSystem::FileExists(file));
    EXPECT_FALSE(FileSystem::DirectoryExists(AppPaths::Root()));
}

TEST_F(SimFileSystemFailures, ReplaceAndMoveFailForEitherPath) {
    const std::string tmp = file + ".tmp";
    FileSystem::WriteAllBytes(tmp, "new");
    {
        // This text occurs just in the source path, and "moved" below just in the destination, so
        // both arguments are shown to be matched. Neither failed call may change a file.
        const SimFileSystem::Failure replaceFails(SimFileOperation::Replace, ".tmp");
        EXPECT_THROW(FileSystem::Replace(file, tmp), IOException);
    }
    {
        const SimFileSystem::Failure moveFails(SimFileOperation::MoveNoOverwrite, "moved");
        EXPECT_THROW(FileSystem::MoveNoOverwrite(tmp, FileSystem::Join(AppPaths::Root(), "moved")), IOException);
    }
    EXPECT_EQ("old", FileSystem::ReadAllBytes(file));
    EXPECT_EQ("new", FileSystem::ReadAllBytes(tmp));
}

TEST_F(SimFileSystemFailures, ListingMarksLinksAndTheFoldersTheyReach) {
    const std::string folder = FileSystem::Join(AppPaths::Root(), "sub");
    FileSystem::CreateDirectories(folder);
    ASSERT_EQ(0, ::symlink(folder.c_str(), FileSystem::Join(AppPaths::Root(), "folder-link").c_str()));
    ASSERT_EQ(0, ::symlink(file.c_str(), FileSystem::Join(AppPaths::Root(), "file-link").c_str()));

    struct Seen {
        bool isDirectory;
        bool isLink;
        bool operator==(const Seen&) const = default;
    };
    // Keyed by name, so the listing order does not matter, and any extra entry would make the maps
    // differ. A link to a folder reports both flags, so code that walks a tree must test IsLink
    // before it descends.
    std::map<std::string, Seen> seen;
    for (const DirectoryEntry& entry : FileSystem::ListDirectory(AppPaths::Root())) {
        seen[entry.Name] = {entry.IsDirectory, entry.IsLink()};
    }
    const std::map<std::string, Seen> expected = {
        {"target.json", {false, false}},
        {"sub", {true, false}},
        {"folder-link", {true, true}},
        {"file-link", {false, true}},
    };
    EXPECT_TRUE(expected == seen);
    EXPECT_EQ(expected.size(), seen.size());
}

}  // namespace
}  // namespace quorvane
