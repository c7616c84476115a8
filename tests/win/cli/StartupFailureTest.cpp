// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "core/text/PathText.h"
#include "support/win/ChildProcess.h"
#include "support/win/WinTempDataRoot.h"
#include "support/win/WinTest.h"

#include <gtest/gtest.h>

namespace quorvane::wintest {
namespace {

class StartupFailureTest : public WinTempDataRoot {};

// A file where the data root should be: no folder, no log, so the start-up itself fails.
TEST_F(StartupFailureTest, ADataRootThatCannotBeMadeEndsWithOneLineAndExitCodeThree) {
    FileSystem::CreateDirectories(std::string(PathText::FolderPart(AppPaths::Root())));
    FileSystem::WriteAllBytes(AppPaths::Root(), "in the way");

    const ChildOutcome outcome = RunChild(TrackerExe(), {"--list"});
    std::filesystem::remove(FsPath(AppPaths::Root()));

    ASSERT_TRUE(outcome.Started);
    EXPECT_EQ(3u, outcome.ExitCode);
    EXPECT_EQ("", outcome.Output);
    EXPECT_EQ(0u, outcome.Errors.rfind("Avvio fallito: ", 0)) << outcome.Errors;
    EXPECT_EQ("\r\n", outcome.Errors.substr(outcome.Errors.size() - 2));
}

}  // namespace
}  // namespace quorvane::wintest
