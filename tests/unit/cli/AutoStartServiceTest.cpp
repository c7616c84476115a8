#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/AutoStartService.h"
#include "platform/sim/core/SimToolRunner.h"
#include "unit/cli/CliLog.h"

namespace quorvane {
namespace {

// Keeps the order of the runs, so comparing the whole vector checks the number and sequence of
// commands as well as their text.
std::vector<std::string> RunTexts(const std::vector<SimToolRun>& runs) {
    std::vector<std::string> texts;
    for (const SimToolRun& run : runs) texts.push_back(run.Tool + " " + run.Arguments);
    return texts;
}

// As a member, the tool scope is in place before SetUp runs and lasts until after TearDown.
class AutoStartServiceTest : public clitest::LoggedTest {
protected:
    SimToolRunner::Scope tools_;
    AutoStartService service_;
};

TEST_F(AutoStartServiceTest, RegistrationCommandsInsertThePathUnchanged) {
    struct Row {
        const char* name;
        std::string exePath;
        std::string taskCommand;
        std::string runKeyCommand;
    };
    const std::vector<Row> rows = {
        {"plain path", R"(C:\Q\Quorvane.Tracker.exe)",
         R"(schtasks.exe /Create /TN "Quorvane Tracker" /TR "\"C:\Q\Quorvane.Tracker.exe\"" /SC ONLOGON /RL LIMITED /F)",
         R"(reg.exe add "HKCU\Software\Microsoft\Windows\CurrentVersion\Run" /v Quorvane /t REG_SZ /d "C:\Q\Quorvane.Tracker.exe" /f)"},
        {"path with spaces", R"(C:\Program Files\Quorvane App\Quorvane.Tracker.exe)",
         R"(schtasks.exe /Create /TN "Quorvane Tracker" /TR "\"C:\Program Files\Quorvane App\Quorvane.Tracker.exe\"" /SC ONLOGON /RL LIMITED /F)",
         R"(reg.exe add "HKCU\Software\Microsoft\Windows\CurrentVersion\Run" /v Quorvane /t REG_SZ /d "C:\Program Files\Quorvane App\Quorvane.Tracker.exe" /f)"},
        {"empty path", "", R"(schtasks.exe /Create /TN "Quorvane Tracker" /TR "\"\"" /SC ONLOGON /RL LIMITED /F)",
         R"(reg.exe add "HKCU\Software\Microsoft\Windows\CurrentVersion\Run" /v Quorvane /t REG_SZ /d "" /f)"},
        {"non-ASCII path", "C:\\Utenti\\Zoë\\Città\\Quorvane.Tracker.exe",
         "schtasks.exe /Create /TN \"Quorvane Tracker\" /TR \"\\\"C:\\Utenti\\Zoë\\Città\\Quorvane.Tracker.exe\\\"\" "
         "/SC ONLOGON /RL LIMITED /F",
         "reg.exe add \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" /v Quorvane /t REG_SZ /d "
         "\"C:\\Utenti\\Zoë\\Città\\Quorvane.Tracker.exe\" /f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimToolRunner::Scope tools;
        EXPECT_TRUE(service_.EnableLogonTask(row.exePath));
        EXPECT_TRUE(service_.EnableRunKey(row.exePath));
        EXPECT_EQ(RunTexts(tools.Runs()), (std::vector<std::string>{row.taskCommand, row.runKeyCommand}));
    }
}

TEST_F(AutoStartServiceTest, RemovalPairDeletesTheTaskThenTheRunValue) {
    AutoStartService::RemoveBoth();
    // Both deletions pass /F or /f, which keeps the tools from asking for confirmation.
    EXPECT_EQ(RunTexts(tools_.Runs()),
              (std::vector<std::string>{
                  R"(schtasks.exe /Delete /TN "Quorvane Tracker" /F)",
                  R"(reg.exe delete "HKCU\Software\Microsoft\Windows\CurrentVersion\Run" /v Quorvane /f)"}));
}

TEST_F(AutoStartServiceTest, ResultAndLogFollowTheToolsOutcome) {
    enum class Tool { Schtasks, Reg };
    struct Row {
        const char* name;
        Tool tool;
        SimToolOutcome outcome;
        bool quiet;
        bool expectedResult;
        std::vector<std::string> expectedLog;
    };
    SimToolOutcome missing;
    missing.StartError = 2;
    missing.StartErrorMessage = "Impossibile trovare il file specificato.";
    const std::string args = "/Query /TN \"Quorvane Tracker\"";
    const std::vector<Row> rows = {
        {"schtasks exit 0", Tool::Schtasks, {0, "ignored warning\r\n", {}, {}}, false, true, {}},
        {"schtasks exit 1 logs trimmed standard error",
         Tool::Schtasks,
         {1, " \r\nERRORE: Impossibile trovare il file specificato.\r\n\r\n", {}, {}},
         false,
         false,
         {"[WARN] schtasks /Query /TN \"Quorvane Tracker\" -> exit 1: ERRORE: Impossibile trovare il file "
          "specificato."}},
        {"schtasks exit with the highest bit set is negative",
         Tool::Schtasks,
         {static_cast<std::int32_t>(0x80070005u), "Accesso negato.", {}, {}},
         false,
         false,
         {"[WARN] schtasks /Query /TN \"Quorvane Tracker\" -> exit -2147024891: Accesso negato."}},
        {"schtasks exit with empty standard error",
         Tool::Schtasks,
         {5, "", {}, {}},
         false,
         false,
         {"[WARN] schtasks /Query /TN \"Quorvane Tracker\" -> exit 5: "}},
        {"schtasks exit 1 quiet", Tool::Schtasks, {1, "ERRORE", {}, {}}, true, false, {}},
        {"schtasks missing",
         Tool::Schtasks,
         missing,
         false,
         false,
         {"[ERROR] Esecuzione schtasks fallita :: Win32Exception: Impossibile trovare il file specificato."}},
        {"schtasks missing quiet", Tool::Schtasks, missing, true, false, {}},
        {"reg exit 0", Tool::Reg, {0, "", {}, {}}, false, true, {}},
        {"reg exit 1 logs nothing", Tool::Reg, {1, "ERRORE: valore non trovato", {}, {}}, false, false, {}},
        {"reg missing",
         Tool::Reg,
         missing,
         false,
         false,
         {"[ERROR] Esecuzione reg.exe fallita :: Win32Exception: Impossibile trovare il file specificato."}},
        {"reg missing quiet", Tool::Reg, missing, true, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveRoot();
        StartLog();
        SimToolRunner::Scope tools;
        tools.Script(row.tool == Tool::Schtasks ? "schtasks.exe" : "reg.exe", row.outcome);
        const bool result = row.tool == Tool::Schtasks ? AutoStartService::RunSchtasks(args, row.quiet)
                                                       : AutoStartService::RunReg(args, row.quiet);
        EXPECT_EQ(result, row.expectedResult);
        EXPECT_EQ(LogLines(), row.expectedLog);
        EXPECT_EQ(RunTexts(tools.Runs()),
                  (std::vector<std::string>{(row.tool == Tool::Schtasks ? "schtasks.exe " : "reg.exe ") + args}));
    }
}

TEST_F(AutoStartServiceTest, RemovalPairRunsTheValueDeletionQuietlyWhateverTheTaskDeletionGave) {
    tools_.Script("schtasks.exe", {1, "ERRORE: l'attività non esiste.", {}, {}});
    SimToolOutcome regMissing;
    // Not being able to start reg.exe is logged as an error unless the call is quiet, so this
    // outcome reveals whether RemoveBoth passes the quiet flag.
    regMissing.StartError = 2;
    tools_.Script("reg.exe", regMissing);

    AutoStartService::RemoveBoth();

    // The failed task deletion doesn't stop the second command.
    EXPECT_EQ(tools_.Runs().size(), 2u);
    // Just the schtasks warning is left; a call to reg.exe that wasn't quiet would have added an
    // "[ERROR]" line.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "[WARN] schtasks /Delete /TN \"Quorvane Tracker\" /F -> exit 1: ERRORE: l'attività "
                              "non esiste."}));
}

}  // namespace
}  // namespace quorvane
