#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/platform/Clock.h"
#include "core/services/RestoreService.h"
#include "platform/sim/core/SimClock.h"
#include "tracker/Program.h"
#include "tracker/RestoreOnLogin.h"
#include "unit/app/AppTest.h"

namespace quorvane {
namespace {

class RestoreOnLoginTest : public apptest::AppTest {
protected:
    void RunIfConfigured(const AppSettings& settings) {
        RestoreOnLogin(Program::Persistence(), Program::Restore()).RunIfConfigured(settings);
    }

    static AppSettings Configured(bool autoRestore, OptString activeId) {
        AppSettings settings;
        settings.AutoRestoreOnLogin = autoRestore;
        settings.ActiveWorkspaceId = std::move(activeId);
        return settings;
    }

    // Drops the date, so two results can be subtracted only when both times lie on the same day.
    // For example 09:30:15.000 gives ((9 * 60 + 30) * 60 + 15) * 1000 = 34,215,000.
    static std::int64_t MillisecondOfDay(const LocalDateTime& time) {
        return ((time.Hour * 60 + time.Minute) * 60 + time.Second) * 1000 + time.Millisecond;
    }

    // When the last line with this message was written, as millisecond of the day.
    static std::int64_t LoggedAtMs(const std::string& message) {
        const std::string text = LogText();
        const std::size_t at = text.rfind(message);
        if (at == std::string::npos) return -1;
        const std::size_t lineStart = text.rfind("\r\n", at);
        const std::string stamp = text.substr(lineStart == std::string::npos ? 0 : lineStart + 2, 23);
        LocalDateTime time;
        std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d.%d", &time.Year, &time.Month, &time.Day, &time.Hour, &time.Minute,
                    &time.Second, &time.Millisecond);
        return MillisecondOfDay(time);
    }
};

TEST_F(RestoreOnLoginTest, RestoresOnlyWhenSwitchedOnWithAnActiveWorkspaceThatLoads) {
    struct Row {
        const char* name;
        AppSettings settings;
        std::vector<std::string> expectedLog;
    };
    const std::vector<Row> rows = {
        {"switch off", Configured(false, "work"), {}},
        {"no active workspace", Configured(true, std::nullopt), {}},
        {"empty active id", Configured(true, ""), {}},
        {"active workspace file gone",
         Configured(true, "gone"),
         {"[WARN] Workspace attivo gone non trovato per auto-restore."}},
        {"active workspace loads",
         Configured(true, "work"),
         {"[INFO] Auto-restore al login del workspace 'Lavoro'.",
          "[INFO] Restore 'Lavoro' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0"}},
    };
    SimDesktop::Instance().SetShellWindow(0x5000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SimClock::VirtualTime time;
        RemoveRoot();
        AppPaths::EnsureCreated();
        SaveWorkspace("work", "Lavoro");
        RunIfConfigured(row.settings);
        EXPECT_EQ(row.expectedLog, LogLines());
    }
}

TEST_F(RestoreOnLoginTest, WaitsForTheShellThenFourSecondsMore) {
    struct Row {
        const char* name;
        std::optional<std::int64_t> shellAppearsAtMs;  // none: never
        std::int64_t expectedSleptMs;
    };
    // The expected time is the moment the shell is noticed plus 4,000 ms. A window that appears at
    // 10,200 is noticed at 10,500, which gives 14,500. Without any window the wait gives up at
    // 30,000 and the restore still follows, at 34,000.
    const std::vector<Row> rows = {
        {"shell present at once", 0, 4000},
        {"shell appears after 10 s", 10'000, 14'000},
        {"shell appears between two looks", 10'200, 14'500},
        {"no shell within 30 s", std::nullopt, 34'000},
    };
    SaveWorkspace("work", "Lavoro");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SimClock::VirtualTime time;
        // Handle 0 stands for no shell. The comparison is false for an empty optional, so the
        // "never" row starts without a window too.
        SimDesktop::Instance().SetShellWindow(row.shellAppearsAtMs == 0 ? 0x5000 : 0);
        // Runs as the clock moves, and so in the middle of the sleeps of RunIfConfigured. It
        // captures the row by reference and is removed before the row ends.
        const int listener = SimClock::AddAdvanceListener([&row](std::int64_t nowMs) {
            if (row.shellAppearsAtMs && nowMs >= *row.shellAppearsAtMs) SimDesktop::Instance().SetShellWindow(0x5000);
        });
        // Taken before the run, so that the stamp of the log line minus this value is the time
        // waited. It has to agree with the sum of the sleeps.
        const std::int64_t startMs = MillisecondOfDay(Clock::LocalNow());

        RunIfConfigured(Configured(true, "work"));
        SimClock::RemoveAdvanceListener(listener);

        EXPECT_EQ(row.expectedSleptMs, SimClock::SleptMilliseconds());
        EXPECT_EQ(row.expectedSleptMs, LoggedAtMs("Auto-restore al login del workspace 'Lavoro'.") - startMs);
        EXPECT_TRUE(HasLogLine("[INFO] Restore 'Lavoro' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0"));
    }
}

TEST_F(RestoreOnLoginTest, RestoresTheWorkspaceAsItWasReadBeforeTheWait) {
    const SimClock::VirtualTime time;
    SaveWorkspace("work", "Lavoro");
    // The workspace is renamed on disk while the thread waits for the shell.
    const int listener = SimClock::AddAdvanceListener([](std::int64_t nowMs) {
        // The equality makes the rename happen at one moment only, well inside the wait. Both
        // expected lines still say 'Lavoro', so the file is not read again after the wait.
        if (nowMs == 1000) SaveWorkspace("work", "Cambiato");
    });

    RunIfConfigured(Configured(true, "work"));
    SimClock::RemoveAdvanceListener(listener);

    EXPECT_EQ((std::vector<std::string>{
                  "[INFO] Auto-restore al login del workspace 'Lavoro'.",
                  "[INFO] Restore 'Lavoro' completato: riposizionate=0 lanciate=0 saltate=0 fallite=0"}),
              LogLines());
}

}  // namespace
}  // namespace quorvane
