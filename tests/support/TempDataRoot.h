#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/logging/Log.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"

namespace quorvane {

// A test that owns the data root: AppPaths::Root() is removed with everything in it
// before and after each test, so every test starts without settings, workspaces or log.
// In the substitute the root lies in a folder of its own for each process, so test
// processes running side by side never meet.
class TempDataRoot : public ::testing::Test {
protected:
    void SetUp() override { RemoveRoot(); }
    void TearDown() override { RemoveRoot(); }

public:
    static std::filesystem::path FsPath(std::string_view utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    }

    static void RemoveRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(FsPath(AppPaths::Root()), ignored);
    }

    static std::string LogPath() { return FileSystem::Join(FileSystem::Join(AppPaths::Root(), "logs"), "tracker.log"); }

    // Opens the log in the data root, where the program itself keeps it.
    static void StartLog() { Log::Init(LogPath()); }

    // The whole log so far; empty when no line was written.
    static std::string LogText() {
        return FileSystem::FileExists(LogPath()) ? FileSystem::ReadAllBytes(LogPath()) : std::string{};
    }

    // The text's lines without their "\r\n"; a last line that lacks one says so, so that a
    // missing line end shows in a failure.
    static std::vector<std::string> LinesOf(std::string_view text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            if (end == std::string_view::npos) {
                lines.push_back(std::string(text.substr(start)) + "<no line end>");
                break;
            }
            lines.emplace_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // "[LEVEL] message" for each line of the log: the line without its time stamp.
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (const std::string& line : LinesOf(LogText())) {
            const std::size_t level = line.find(" [");
            lines.push_back(level == std::string::npos ? line : line.substr(level + 1));
        }
        return lines;
    }

    // The log's lines that contain the text, in order, time stamp included.
    static std::vector<std::string> LogLinesWith(std::string_view text) {
        std::vector<std::string> lines;
        for (const std::string& line : LinesOf(LogText())) {
            if (line.find(text) != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
};

}  // namespace quorvane
