#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/services/AutoStartService.h"
#include "win/cli/ChildProcess.h"

namespace quorvane {
namespace {

using namespace wintest;

const std::string RunKey = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)";

ChildOutcome QueryRunValue() {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    return RunChild(std::filesystem::path(std::wstring(folder, length)) / L"reg.exe",
                    {"query", RunKey, "/v", "Quorvane"}, 30000);
}

// The argument texts as the real reg.exe reads them.
TEST(AutoStartServiceWineTest, TheRunValueHoldsTheBarePathAndTheRemovalPairDeletesIt) {
    const std::string exePath = R"(C:\Program Files\Quorvane App\Quorvane.Tracker.exe)";
    ASSERT_TRUE(AutoStartService().EnableRunKey(exePath));
    const ChildOutcome query = QueryRunValue();
    EXPECT_EQ(query.ExitCode, 0u);
    EXPECT_NE(query.Output.find("REG_SZ    " + exePath + "\r\n"), std::string::npos) << query.Output;

    AutoStartService::RemoveBoth();
    EXPECT_EQ(QueryRunValue().ExitCode, 1u);
    // Deleting what is gone fails, quietly.
    EXPECT_FALSE(AutoStartService::RunReg(AutoStartService::DeleteRunKeyArguments, true));
}

}  // namespace
}  // namespace quorvane
