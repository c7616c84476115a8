#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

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

    static std::string LogPath() {
        return FileSystem::Join(FileSystem::Join(AppPaths::Root(), "logs"), "tracker.log");
    }

    // Opens the log in the data root, where the program itself keeps it.
    static void StartLog() { Log::Init(LogPath()); }

    // The whole log so far; empty when no line was written.
    static std::string LogText() {
        return FileSystem::FileExists(LogPath()) ? FileSystem::ReadAllBytes(LogPath()) : std::string{};
    }
};

}  // namespace quorvane
