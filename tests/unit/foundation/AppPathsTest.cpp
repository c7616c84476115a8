#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "platform/sim/core/SimSystem.h"
#include "support/TempDataRoot.h"

namespace quorvane {
namespace {

TEST(AppPathsIds, AcceptExactlyOneToSixtyFourAsciiLettersDigitsDashesAndUnderscores) {
    struct Row {
        const char* name;
        OptString id;
        bool valid;
    };
    const std::vector<Row> rows = {
        {"absent", std::nullopt, false},
        {"empty", "", false},
        {"one letter", "a", true},
        {"capture id", "0123456789abcdef0123456789abcdef", true},
        {"64 letters", std::string(64, 'Z'), true},
        {"65 letters", std::string(65, 'z'), false},
        {"only dash and underscore", "-_-_", true},
        {"mixed case", "Work-Space_01", true},
        {"dot", "a.b", false},
        {"blank", "a b", false},
        {"tab", "a\tb", false},
        {"slash", "a/b", false},
        {"backslash", "a\\b", false},
        {"colon", "a:b", false},
        {"parent folder", "..", false},
        {"at sign below A", "@", false},
        {"bracket above Z", "[", false},
        {"backtick below a", "`", false},
        {"brace above z", "{", false},
        {"slash below 0", "/", false},
        {"colon above 9", ":", false},
        {"accented letter", "caff\xC3\xA8", false},
        {"full-width digit", "\xEF\xBC\x91", false},
        {"NUL character", std::string("a\0b", 3), false},
        {"32 two-byte letters",
         [] {
             std::string id;
             for (int i = 0; i < 32; ++i) id += "\xC3\xA9";
             return id;
         }(),
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.valid, AppPaths::IsValidWorkspaceId(row.id));
    }
}

TEST(AppPathsLayout, RootIsTheLocalAppDataFolderJoinedWithTheProgramName) {
    EXPECT_EQ(FileSystem::Join(SimSystem::DefaultLocalAppDataFolder(), "Quorvane"), AppPaths::Root());
    EXPECT_EQ(AppPaths::Root() + "/workspaces", AppPaths::WorkspacesFolder());
    EXPECT_EQ(AppPaths::Root() + "/workspaces/Ab_1.json", AppPaths::WorkspaceFile("Ab_1"));
}

TEST(AppPathsLayout, RootIsFixedAtFirstUse) {
    // Read before the folder changes, so the value is already fixed by then even if this test runs
    // alone.
    const std::string before = AppPaths::Root();
    const SimSystem::LocalAppData elsewhere(std::string("/somewhere/else"));
    EXPECT_EQ(before, AppPaths::Root());
}

class AppPathsCreation : public TempDataRoot {};

TEST_F(AppPathsCreation, CreatesRootWorkspacesAndLogsAndMayBeRepeated) {
    AppPaths::EnsureCreated();
    AppPaths::EnsureCreated();
    EXPECT_TRUE(FileSystem::DirectoryExists(AppPaths::Root()));
    EXPECT_TRUE(FileSystem::DirectoryExists(AppPaths::WorkspacesFolder()));
    EXPECT_TRUE(FileSystem::DirectoryExists(FileSystem::Join(AppPaths::Root(), "logs")));
}

TEST_F(AppPathsCreation, AFileNamedWorkspacesStopsBeforeTheLogsFolder) {
    // The root is made by hand because EnsureCreated would also make the workspaces folder, whose
    // name the file below has to take.
    FileSystem::CreateDirectories(AppPaths::Root());
    FileSystem::WriteAllBytes(AppPaths::WorkspacesFolder(), "not a folder");

    EXPECT_THROW(AppPaths::EnsureCreated(), IOException);

    EXPECT_TRUE(FileSystem::DirectoryExists(AppPaths::Root()));
    EXPECT_EQ("not a folder", FileSystem::ReadAllBytes(AppPaths::WorkspacesFolder()));
    // No logs folder shows that creation goes root, workspaces, logs and ends at the first
    // failure.
    EXPECT_FALSE(FileSystem::DirectoryExists(FileSystem::Join(AppPaths::Root(), "logs")));
}

}  // namespace
}  // namespace quorvane
