// The matcher's path and title tests on Windows' own full-path resolution and the mingw
// build of the expression engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/FileSystem.h"
#include "core/services/WindowMatcher.h"
#include "support/win/WinTest.h"

namespace quorvane {
namespace {

using namespace std::string_literals;

TEST(WindowMatcherOnWindows, PathsAgreeAfterFullPathResolution) {
    struct Row {
        const char* name;
        // Held as std::string because two rows carry a NUL inside the path, and a plain char
        // pointer would end the text there.
        std::string a;
        std::string b;
        bool expected;
    };
    // The dot segments cancel out: "." adds nothing and "Tools\.." steps in and back, leaving
    // C:\Apps\Editor\editor.exe. The relative row builds its other side at run time, so it holds
    // whatever folder the test starts in. In the last row the s suffix keeps the bytes after \0.
    const std::vector<Row> rows = {
        {"case differs", "C:\\Apps\\Editor\\editor.exe", "c:\\APPS\\editor\\Editor.EXE", true},
        {"slashes for backslashes", "C:\\Apps\\Editor\\editor.exe", "C:/Apps/Editor/editor.exe", true},
        {"current and parent folder segments", "C:\\Apps\\Editor\\editor.exe",
         "C:\\Apps\\.\\Tools\\..\\Editor\\editor.exe", true},
        {"trailing backslashes", "C:\\Apps\\Editor", "C:\\Apps\\Editor\\\\", true},
        {"relative to the current folder", "editor.exe", FileSystem::Join(wintest::CurrentFolder(), "editor.exe"),
         true},
        {"another file", "C:\\Apps\\Editor\\editor.exe", "C:\\Apps\\Editor\\viewer.exe", false},
        {"another drive", "C:\\Apps\\editor.exe", "D:\\Apps\\editor.exe", false},
        // Resolution would read only up to the NUL: such paths are compared as texts.
        {"different after a NUL", "C:\\Apps\\a.bat"s + '\0' + "x.exe", "C:\\Apps\\a.bat"s + '\0' + "y.exe", false},
        {"equal after a NUL, trimmed", "  C:\\A\0B\\\\ "s, "c:\\a\0b"s, true},
    };
    for (const Row& row : rows) {
        // Every row fails at the same EXPECT line, so the name tells which one did.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, WindowMatcher::PathEquals(row.a, row.b));
    }
}

TEST(WindowMatcherOnWindows, TitlesMatchIgnoringCase) {
    struct Row {
        const char* name;
        std::string pattern;
        std::string title;
        bool expected;
    };
    // "[Draft" never closes its bracket, so it is no valid expression and must be found literally,
    // still ignoring case. "report$" fails only through its anchor: the word is there, but the
    // title ends in "draft".
    const std::vector<Row> rows = {
        {"anchored search", "^q3", "Q3 Report", true},
        {"non-ASCII letters fold", "ÉTÉ", "Photos été 2024", true},
        {"a refused pattern is plain text", "[Draft", "Notes [draft]", true},
        {"no match", "report$", "Report draft", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Pattern first, then title: both are strings, so swapped arguments would still compile.
        EXPECT_EQ(row.expected, WindowMatcher::TitleMatches(row.pattern, row.title));
    }
}

}  // namespace
}  // namespace quorvane
