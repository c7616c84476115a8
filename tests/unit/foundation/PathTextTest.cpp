/*
 * Runs PathText on example paths, splitting them into file name and folder or reducing them to
 * their parent folder, and compares the results with fixed texts. Both tests walk a table of rows,
 * and SCOPED_TRACE names the row in a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/PathText.h"

namespace quorvane {
namespace {

TEST(PathText, FileNameAndFolderParts) {
    struct Row {
        const char* name;
        std::string path;
        std::string fileName;
        std::string folder;
    };
    const std::vector<Row> rows = {
        {"windows path", "C:\\Program Files\\App\\app.exe", "app.exe", "C:\\Program Files\\App"},
        {"file at a drive root", "C:\\app.exe", "app.exe", "C:\\"},
        {"bare file name", "app.exe", "app.exe", ""},
        {"forward slashes", "/usr/bin/app", "app", "/usr/bin"},
        {"file at the posix root", "/app", "app", "/"},
        {"mixed separators", "C:/dir\\sub/app.exe", "app.exe", "C:/dir\\sub"},
        {"trailing separator", "C:\\dir\\", "", "C:\\dir"},
        {"empty", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.fileName, PathText::FileNamePart(row.path));
        EXPECT_EQ(row.folder, PathText::FolderPart(row.path));
    }
}

TEST(PathText, TheParentFolderStopsAtEveryKindOfRoot) {
    struct Row {
        const char* name;
        std::string folder;
        std::string expected;
    };
    // An empty result means there is no parent, so a loop that climbs folder by folder can end on
    // it: C:\Apps\Editor, C:\Apps, C:\, then empty. Trailing separators do not count as a level,
    // and server plus share form one root.
    const std::vector<Row> rows = {
        {"a folder on a drive", "C:\\Apps\\Editor", "C:\\Apps"},
        {"a folder at a drive root", "C:\\Apps", "C:\\"},
        {"trailing separators", "C:\\Apps\\Editor\\\\", "C:\\Apps"},
        {"forward slashes", "C:/Apps/Editor/", "C:/Apps"},
        {"the drive root", "C:\\", ""},
        {"a bare drive", "C:", ""},
        {"a folder on a share", "\\\\server\\share\\docs", "\\\\server\\share"},
        {"the share root", "\\\\server\\share\\", ""},
        {"the server", "\\\\server", ""},
        {"a folder at the file system root", "/srv", "/"},
        {"the file system root", "/", ""},
        {"a bare name", "Apps", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, PathText::ParentFolder(row.folder));
    }
}

}  // namespace
}  // namespace quorvane
