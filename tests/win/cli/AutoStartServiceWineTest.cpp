#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/services/AutoStartService.h"
#include "support/win/ChildProcess.h"

namespace quorvane {
namespace {

using namespace wintest;

const std::string RunKey = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)";

ChildOutcome QueryRunValue() { return RunChild(SystemTool(L"reg.exe"), {"query", RunKey, "/v", "Quorvane"}, 30000); }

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

// The value's data as the registry holds it, read without any tool in between.
std::optional<std::wstring> RunValueData() {
    wchar_t data[1024];
    DWORD size = sizeof data;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Quorvane",
                       RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(data);
}

// Profile folders often carry names outside ASCII: the path reaches the tool whole, also a
// character beyond the first 65536.
TEST(AutoStartServiceWineTest, ANonAsciiPathReachesTheRunValueUnchanged) {
    struct Row {
        const char* name;
        std::string exePath;
        std::wstring expected;
    };
    const std::vector<Row> rows = {
        {"accented letters", "C:\\Utenti\\Zoë\\Città\\Quorvane.Tracker.exe",
         L"C:\\Utenti\\Zo\u00EB\\Citt\u00E0\\Quorvane.Tracker.exe"},
        {"a surrogate pair", "C:\\Users\\\xF0\x9F\x98\x80 \xE2\x98\x95\\Quorvane.Tracker.exe",
         L"C:\\Users\\\U0001F600 \u2615\\Quorvane.Tracker.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(AutoStartService().EnableRunKey(row.exePath));
        EXPECT_EQ(RunValueData(), std::optional<std::wstring>(row.expected));
        AutoStartService::RemoveBoth();
        EXPECT_EQ(RunValueData(), std::nullopt);
    }
}

}  // namespace
}  // namespace quorvane
