#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/ToolRunner.h"
#include "core/text/Text.h"

namespace quorvane {
namespace {

TEST(ToolRunnerTest, ReportsTheExitCodeAsASignedNumber) {
    struct Row {
        const char* name;
        std::string arguments;
        std::int32_t expectedExitCode;
    };
    // Windows exit codes are unsigned 32-bit numbers. The last row comes back from the system as
    // 4294967296 - 1073741510 = 3221225786, and the result has to show it as the negative number
    // again.
    const std::vector<Row> rows = {
        {"success", "/c exit 0", 0},
        {"failure", "/c exit 5", 5},
        {"highest bit set", "/c exit -1073741510", -1073741510},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRunResult result = ToolRunner::Run("cmd.exe", row.arguments);
        EXPECT_TRUE(result.Started);
        EXPECT_EQ(result.ExitCode, row.expectedExitCode);
    }
}

// CreateProcessW reads both texts up to the first NUL, so the tool would run with what
// stands before it.
TEST(ToolRunnerTest, ATextHoldingNulStartsNoTool) {
    struct Row {
        const char* name;
        std::string tool;
        std::string arguments;
    };
    const std::vector<Row> rows = {
        {"tool", std::string("cmd.exe\0", 8) + "x.exe", "/c exit 0"},
        {"arguments", "cmd.exe", std::string("/c exit 0\0", 10) + " & exit 9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRunResult result = ToolRunner::Run(row.tool, row.arguments);
        EXPECT_FALSE(result.Started);
        EXPECT_EQ(123u, result.ErrorCode);  // ERROR_INVALID_NAME
        EXPECT_FALSE(result.ErrorMessage.empty());
    }
}

TEST(ToolRunnerTest, CapturesStandardErrorApartFromStandardOutput) {
    // "fuori" goes to standard output and must not show up in the captured error text. The echo of
    // "dentro" also writes the blank before "1>&2" and a line end, which is why the check trims
    // before it compares.
    const ToolRunResult result = ToolRunner::Run("cmd.exe", "/c echo fuori& echo dentro 1>&2& exit 3");
    EXPECT_TRUE(result.Started);
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(std::string(Text::TrimUnicodeWhiteSpace(result.StandardError)), "dentro");
}

// More than a pipe holds on both streams: a runner that waits before it reads never ends.
TEST(ToolRunnerTest, AChattyToolCannotBlockOnItsPipes) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "quorvane-chatty.txt";
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) {
        text += "riga numero " + std::to_string(i) + " con testo di riempimento\r\n";
    }
    std::ofstream(file, std::ios::binary) << text;
    const std::string path = file.string();

    const ToolRunResult result =
        ToolRunner::Run("cmd.exe", "/c type \"" + path + "\"& type \"" + path + "\" 1>&2& exit 7");
    std::filesystem::remove(file);

    EXPECT_TRUE(result.Started);
    EXPECT_EQ(result.ExitCode, 7);
    EXPECT_EQ(result.StandardError.size(), text.size());
    const auto difference =
        std::mismatch(text.begin(), text.end(), result.StandardError.begin(), result.StandardError.end());
    EXPECT_TRUE(difference.first == text.end()) << "first difference at " << (difference.first - text.begin());
}

TEST(ToolRunnerTest, DecodesStandardErrorFromTheOemCodePage) {
    // In code pages 437 and 850 alike, 0x85 is a grave a and 0x8A a grave e.
    if (::GetOEMCP() != 437 && ::GetOEMCP() != 850) GTEST_SKIP() << "OEM code page " << ::GetOEMCP();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "quorvane-oem.txt";
    // Written as raw bytes, because the test needs the code page's own encoding in the file. The
    // blank after each escape also ends it: a hex digit there would be read as part of the number.
    std::ofstream(file, std::ios::binary) << "citt\x85 \x8A qui";
    const ToolRunResult result = ToolRunner::Run("cmd.exe", "/c type \"" + file.string() + "\" 1>&2");
    std::filesystem::remove(file);
    // The literal is UTF-8, so one OEM byte such as 0x85 has become two bytes here.
    EXPECT_EQ(result.StandardError, "città è qui");
}

std::filesystem::path OwnFolder() {
    // Room for 4 * 260 = 1040 wide characters. The returned length leaves out the terminating
    // null, so it can size the string directly.
    wchar_t path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

// A "reg.exe" planted where a search by name looks first (beside the program, in the current
// folder) is a copy of the stand-in editor here, which leaves a marker file when it runs.
TEST(ToolRunnerTest, ASystemToolIsRunFromTheSystemFolderNeverFromAPlantedCopy) {
    const std::filesystem::path plantedFolder = std::filesystem::temp_directory_path() / "quorvane-planted";
    struct Row {
        const char* name;
        std::filesystem::path folder;
        bool makeCurrent;
    };
    const std::vector<Row> rows = {
        {"beside the program", OwnFolder(), false},
        {"in the current folder", plantedFolder, true},
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::create_directories(row.folder);
        const std::filesystem::path planted = row.folder / "reg.exe";
        const std::filesystem::path marker = row.folder / "reg.exe.started";
        // A marker left by an earlier run would look like a started copy.
        std::filesystem::remove(marker);
        ASSERT_TRUE(std::filesystem::copy_file(OwnFolder() / "StandInEditor.exe", planted,
                                               std::filesystem::copy_options::overwrite_existing));
        if (row.makeCurrent) std::filesystem::current_path(row.folder);

        const ToolRunResult result = ToolRunner::Run("reg.exe", R"(query "HKCU\Software\Quorvane No Such Key")");

        // Windows does not delete a folder that is a process's current one, so the way back comes
        // before the cleanup. The marker is looked up before it is removed, and the checks follow
        // the cleanup so that their outcome cannot change it.
        std::filesystem::current_path(previous);
        const bool plantedRan = std::filesystem::exists(marker);
        std::filesystem::remove(planted);
        std::filesystem::remove(marker);
        EXPECT_TRUE(result.Started);
        EXPECT_FALSE(plantedRan);
        EXPECT_EQ(result.ExitCode, 1);  // the real reg.exe finds no such key
    }
    std::filesystem::remove_all(plantedFolder);
}

TEST(ToolRunnerTest, AToolThatCannotStartGivesTheSystemsError) {
    const ToolRunResult result = ToolRunner::Run("quorvane-no-such-tool.exe", "/x");
    EXPECT_FALSE(result.Started);
    EXPECT_EQ(result.ErrorCode, 2u);  // ERROR_FILE_NOT_FOUND
    EXPECT_FALSE(result.ErrorMessage.empty());
    // System message texts usually end in a line break. The runner must hand out a single line.
    EXPECT_EQ(result.ErrorMessage.find('\n'), std::string::npos) << result.ErrorMessage;
}

}  // namespace
}  // namespace quorvane
