#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/models/DateTimeOffset.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/platform/ShellExecution.h"
#include "core/services/AppPaths.h"
#include "core/text/PathText.h"
#include "support/TempDataRoot.h"

namespace quorvane {
namespace {

class FileSystemContract : public TempDataRoot {
protected:
    // The folder must be made here, because writing a file does not create its missing parent.
    void SetUp() override {
        TempDataRoot::SetUp();
        FileSystem::CreateDirectories(AppPaths::Root());
    }

    static std::string InRoot(const std::string& name) { return FileSystem::Join(AppPaths::Root(), name); }

    // Works on its own copy. Tests sort before comparing, so they do not depend on the order in
    // which a listing arrives.
    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::string> NamesInRoot() {
        std::vector<std::string> names;
        for (const DirectoryEntry& entry : FileSystem::ListDirectory(AppPaths::Root())) names.push_back(entry.Name);
        return Sorted(names);
    }

    // The text before U+0000 names something real; a call that read only up to the NUL
    // would act on it.
    static std::string BehindNul(const std::string& real, const std::string& tail) {
        return real + std::string(1, '\0') + tail;
    }
};

TEST_F(FileSystemContract, WritesReadsAndSizesExactBytes) {
    // The name mixes accented, Cyrillic and emoji characters; the emoji needs two UTF-16 units,
    // which tests the path conversion beyond the simple case.
    const std::string path = InRoot("caffè Ж \U0001F600.json");
    // The explicit length of 8 keeps the bytes after the embedded NUL; without it the string would
    // end after one. The line ending and the 0xFF, which is not valid UTF-8, would show up any
    // text translation.
    const std::string bytes = std::string("a\0b\r\n\xC3\xA9\xFF", 8);
    FileSystem::WriteAllBytes(path, bytes);
    EXPECT_EQ(bytes, FileSystem::ReadAllBytes(path));
    EXPECT_EQ(bytes.size(), FileSystem::FileSize(path));

    // Overwriting 8 bytes with 5 must leave no tail of the old content, and writing nothing must
    // leave an empty file rather than none.
    FileSystem::WriteAllBytes(path, "short");
    EXPECT_EQ("short", FileSystem::ReadAllBytes(path));
    EXPECT_EQ(5u, FileSystem::FileSize(path));

    FileSystem::WriteAllBytes(path, "");
    EXPECT_EQ("", FileSystem::ReadAllBytes(path));
    EXPECT_EQ(0u, FileSystem::FileSize(path));
}

TEST_F(FileSystemContract, AppendCreatesTheFileAndAddsToItsEnd) {
    const std::string path = InRoot("tracker.log");
    FileSystem::AppendAllBytes(path, "one\r\n");
    FileSystem::AppendAllBytes(path, "two\r\n");
    EXPECT_EQ("one\r\ntwo\r\n", FileSystem::ReadAllBytes(path));
}

// Each query is true for its own kind alone. A missing name or an empty path gives false instead
// of an exception, so callers can ask without guarding.
TEST_F(FileSystemContract, ExistenceTellsFilesFromFolders) {
    const std::string file = InRoot("file");
    const std::string folder = InRoot("folder");
    FileSystem::WriteAllBytes(file, "x");
    FileSystem::CreateDirectories(folder);
    EXPECT_TRUE(FileSystem::FileExists(file));
    EXPECT_FALSE(FileSystem::DirectoryExists(file));
    EXPECT_TRUE(FileSystem::DirectoryExists(folder));
    EXPECT_FALSE(FileSystem::FileExists(folder));
    EXPECT_FALSE(FileSystem::FileExists(InRoot("missing")));
    EXPECT_FALSE(FileSystem::DirectoryExists(InRoot("missing")));
    EXPECT_FALSE(FileSystem::FileExists(""));
}

TEST_F(FileSystemContract, CreateDirectoriesMakesParentsAndRefusesAFileInTheWay) {
    const std::string deep = FileSystem::Join(FileSystem::Join(InRoot("a"), "b"), "c");
    FileSystem::CreateDirectories(deep);
    // The second call finds the folders already there and must succeed quietly.
    FileSystem::CreateDirectories(deep);
    EXPECT_TRUE(FileSystem::DirectoryExists(deep));

    FileSystem::WriteAllBytes(InRoot("blocked"), "x");
    EXPECT_THROW(FileSystem::CreateDirectories(InRoot("blocked")), IOException);
    // A file blocks the way as a parent just as it does as the last part, and it keeps its
    // content.
    EXPECT_THROW(FileSystem::CreateDirectories(FileSystem::Join(InRoot("blocked"), "below")), IOException);
    EXPECT_EQ("x", FileSystem::ReadAllBytes(InRoot("blocked")));
}

TEST_F(FileSystemContract, ReplacePutsTheReplacementInPlaceInOneStep) {
    const std::string target = InRoot("settings.json");
    const std::string tmp = target + ".tmp";
    FileSystem::WriteAllBytes(target, "old");
    FileSystem::WriteAllBytes(tmp, "new");

    FileSystem::Replace(target, tmp);

    EXPECT_EQ("new", FileSystem::ReadAllBytes(target));
    EXPECT_FALSE(FileSystem::FileExists(tmp));
    EXPECT_EQ(std::vector<std::string>{"settings.json"}, NamesInRoot());
}

// Replace needs an existing target, so it cannot serve for a first save. Whichever side is
// missing, the file that does exist stays as it was.
TEST_F(FileSystemContract, ReplaceFailsWithoutATargetOrAReplacement) {
    const std::string target = InRoot("settings.json");
    FileSystem::WriteAllBytes(target + ".tmp", "new");
    EXPECT_THROW(FileSystem::Replace(target, target + ".tmp"), IOException);
    EXPECT_EQ("new", FileSystem::ReadAllBytes(target + ".tmp"));
    EXPECT_FALSE(FileSystem::FileExists(target));

    FileSystem::WriteAllBytes(target, "old");
    EXPECT_THROW(FileSystem::Replace(target, InRoot("missing.tmp")), IOException);
    EXPECT_EQ("old", FileSystem::ReadAllBytes(target));
}

// After the refusal both files are intact, so the same move succeeds once the target has been
// deleted.
TEST_F(FileSystemContract, MoveNoOverwriteRefusesAnExistingTarget) {
    const std::string from = InRoot("from");
    const std::string to = InRoot("to");
    FileSystem::WriteAllBytes(from, "moving");
    FileSystem::WriteAllBytes(to, "staying");

    EXPECT_THROW(FileSystem::MoveNoOverwrite(from, to), IOException);
    EXPECT_EQ("moving", FileSystem::ReadAllBytes(from));
    EXPECT_EQ("staying", FileSystem::ReadAllBytes(to));

    FileSystem::DeleteFile(to);
    FileSystem::MoveNoOverwrite(from, to);
    EXPECT_FALSE(FileSystem::FileExists(from));
    EXPECT_EQ("moving", FileSystem::ReadAllBytes(to));
}

// DeleteFile also treats a missing file as an error, so a caller that does not mind must check
// first or catch. The last line shows that writing does not create the parent folder.
TEST_F(FileSystemContract, MissingFilesMakeTheOperationsThrow) {
    const std::string missing = InRoot("missing");
    EXPECT_THROW(FileSystem::ReadAllBytes(missing), IOException);
    EXPECT_THROW(FileSystem::DeleteFile(missing), IOException);
    EXPECT_THROW(FileSystem::FileSize(missing), IOException);
    EXPECT_THROW(FileSystem::LastWriteTimeUtcTicks(missing), IOException);
    EXPECT_THROW(FileSystem::MoveNoOverwrite(missing, InRoot("other")), IOException);
    EXPECT_THROW(FileSystem::ListDirectory(missing), IOException);
    EXPECT_THROW(FileSystem::WriteAllBytes(FileSystem::Join(missing, "x"), "x"), IOException);
}

TEST_F(FileSystemContract, ListingGivesFilesAndFoldersWithoutDotEntries) {
    FileSystem::WriteAllBytes(InRoot("one.json"), "1");
    FileSystem::WriteAllBytes(InRoot("Ελλάδα.JSON"), "2");
    FileSystem::CreateDirectories(InRoot("five.json"));

    std::vector<std::string> files, folders;
    for (const DirectoryEntry& entry : FileSystem::ListDirectory(AppPaths::Root())) {
        (entry.IsDirectory ? folders : files).push_back(entry.Name);
        EXPECT_FALSE(entry.IsLink()) << entry.Name;
    }
    EXPECT_EQ((std::vector<std::string>{"one.json", "Ελλάδα.JSON"}), Sorted(files));
    EXPECT_EQ(std::vector<std::string>{"five.json"}, folders);
    EXPECT_EQ(0u, FileSystem::ListDirectory(InRoot("five.json")).size());
}

TEST_F(FileSystemContract, LastWriteTimeIsNowInUtcTicks) {
    const std::string path = InRoot("fresh");
    FileSystem::WriteAllBytes(path, "x");
    const std::int64_t difference = FileSystem::LastWriteTimeUtcTicks(path) - Clock::UtcNowTicks();
    EXPECT_LT(std::abs(difference), 60 * DateTimeOffset::TicksPerSecond);
}

TEST_F(FileSystemContract, FullPathResolvesDotSegmentsAndTheExecutableIsFound) {
    const std::string separator(1, FileSystem::Separator());
    const std::string winding = InRoot("a") + separator + ".." + separator + "." + separator + "b";
    EXPECT_EQ(std::optional<std::string>(InRoot("b")), FileSystem::GetFullPath(winding));
    EXPECT_EQ(std::nullopt, FileSystem::GetFullPath(""));

    const std::optional<std::string> executable = FileSystem::ExecutablePath();
    ASSERT_TRUE(executable.has_value());
    EXPECT_TRUE(FileSystem::FileExists(*executable));
    EXPECT_EQ(0u, std::string(PathText::FileNamePart(*executable)).find("contract_foundation")) << *executable;
}

TEST_F(FileSystemContract, APathHoldingNulNamesNoFileAndTouchesNone) {
    const std::string file = InRoot("victim");
    const std::string spare = InRoot("spare");
    const std::string folder = InRoot("folder");
    FileSystem::WriteAllBytes(file, "kept");
    FileSystem::WriteAllBytes(spare, "spare");
    FileSystem::CreateDirectories(folder);
    const std::vector<std::string> before = NamesInRoot();

    EXPECT_FALSE(FileSystem::FileExists(BehindNul(file, ".exe")));
    EXPECT_FALSE(FileSystem::DirectoryExists(BehindNul(folder, "x")));
    EXPECT_EQ(std::nullopt, FileSystem::GetFullPath(BehindNul(file, ".exe")));

    struct Row {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Row> rows = {
        {"read", [&] { FileSystem::ReadAllBytes(BehindNul(file, ".json")); }},
        {"write", [&] { FileSystem::WriteAllBytes(BehindNul(file, ".tmp"), "lost"); }},
        {"append", [&] { FileSystem::AppendAllBytes(BehindNul(file, ".log"), "lost"); }},
        {"size", [&] { FileSystem::FileSize(BehindNul(file, ".json")); }},
        {"last write time", [&] { FileSystem::LastWriteTimeUtcTicks(BehindNul(file, ".json")); }},
        {"delete", [&] { FileSystem::DeleteFile(BehindNul(file, ".tmp")); }},
        {"replace the file", [&] { FileSystem::Replace(BehindNul(file, ".json"), spare); }},
        {"replace by the file", [&] { FileSystem::Replace(spare, BehindNul(file, ".tmp")); }},
        {"move the file away", [&] { FileSystem::MoveNoOverwrite(BehindNul(file, ".tmp"), InRoot("moved")); }},
        {"move onto a new name", [&] { FileSystem::MoveNoOverwrite(spare, BehindNul(InRoot("moved"), ".json")); }},
        {"list", [&] { FileSystem::ListDirectory(BehindNul(folder, "x")); }},
        {"create a folder", [&] { FileSystem::CreateDirectories(BehindNul(InRoot("made"), "x")); }},
        {"create folders below",
         [&] { FileSystem::CreateDirectories(FileSystem::Join(BehindNul(InRoot("made"), "x"), "below")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(row.call(), IOException);
        EXPECT_EQ("kept", FileSystem::ReadAllBytes(file));
        EXPECT_EQ("spare", FileSystem::ReadAllBytes(spare));
        EXPECT_EQ(before, NamesInRoot());
    }
}

TEST_F(FileSystemContract, AShellStartOfATextHoldingNulIsRefused) {
    const std::string file = InRoot("victim");
    FileSystem::WriteAllBytes(file, "kept");
    const std::string missing = InRoot("missing.exe");
    struct Row {
        const char* name;
        std::string file;
        std::string arguments;
        std::string folder;
    };
    const std::vector<Row> rows = {
        {"file", BehindNul(file, ".exe"), "", ""},
        {"arguments", missing, BehindNul("--quiet", " --wipe"), ""},
        {"working folder", missing, "", BehindNul(AppPaths::Root(), "x")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ShellStartResult result = ShellExecution::Start(row.file, row.arguments, row.folder);
        EXPECT_FALSE(result.Started);
        EXPECT_EQ(123u, result.ErrorCode);  // ERROR_INVALID_NAME
        EXPECT_FALSE(result.ErrorMessage.empty());
        EXPECT_EQ(std::nullopt, result.ProcessId);
    }
}

// A separator already at the end is not doubled, and an empty folder gives the bare name, without
// a leading separator that would make it a rooted path.
TEST(FileSystemJoin, AddsOneSeparatorOfThePlatform) {
    const std::string separator(1, FileSystem::Separator());
    EXPECT_EQ("root" + separator + "name", FileSystem::Join("root", "name"));
    EXPECT_EQ("root" + separator + "name", FileSystem::Join("root" + separator, "name"));
    EXPECT_EQ("Quorvane", FileSystem::Join("", "Quorvane"));
}

}  // namespace
}  // namespace quorvane
