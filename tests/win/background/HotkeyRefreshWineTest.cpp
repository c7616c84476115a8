// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/models/AppSettings.h"
#include "core/services/AppPaths.h"
#include "core/services/PersistenceService.h"
#include "tracker/Program.h"
#include "support/win/FixtureProcess.h"
#include "support/win/TrayProcess.h"
#include "support/win/WinTempDataRoot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

using wintest::FixtureProcess;
using wintest::TrayProcess;
using wintest::WaitFor;

constexpr ::UINT CtrlAlt = MOD_CONTROL | MOD_ALT;

// Whether Ctrl+Alt+digit is free: another program that holds it makes the registration fail.
bool HotkeyIsFree(::UINT digit) {
    const int id = 0x5000 + static_cast<int>(digit);
    if (!::RegisterHotKey(nullptr, id, CtrlAlt, '0' + digit)) return false;
    ::UnregisterHotKey(nullptr, id);
    return true;
}

// Tries Ctrl+Alt+digit every 2 ms from a thread of its own until stopped, counting the
// tries that found it free and those that found it held by another program.
class HotkeyProbe {
public:
    explicit HotkeyProbe(::UINT digit) : thread_([this, digit] { Poll(digit); }) {}
    ~HotkeyProbe() { Stop(); }
    HotkeyProbe(const HotkeyProbe&) = delete;
    HotkeyProbe& operator=(const HotkeyProbe&) = delete;

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int Polls() const { return polls_; }
    int Free() const { return free_; }
    int Held() const { return held_; }

private:
    void Poll(::UINT digit) {
        constexpr int ProbeId = 0x6000;
        while (!stop_) {
            if (::RegisterHotKey(nullptr, ProbeId, CtrlAlt, '0' + digit)) {
                ::UnregisterHotKey(nullptr, ProbeId);
                ++free_;
            } else if (::GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED) {
                ++held_;
            }
            ++polls_;
            ::Sleep(2);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> polls_{0};
    std::atomic<int> free_{0};
    std::atomic<int> held_{0};
    std::thread thread_;
};

class HotkeyRefreshWineTest : public wintest::WinTempDataRoot {
protected:
    void SetUp() override {
        WinTempDataRoot::SetUp();
        AppPaths::EnsureCreated();
    }

    // A workspace of the fixture's six windows, so that each file costs what a real one does
    // to read.
    static Workspace DesktopWorkspace() {
        FixtureProcess fixture({"--set", "--timeout-ms", "60000"}, L"QvFixturePlain");
        EXPECT_NE(nullptr, fixture.MainWindow());
        return Program::Capture().CaptureNew("Scrivania", AppSettings{});
    }

    // Saves a copy of the model under the id, with the slot.
    static Workspace SaveCopy(Workspace model, const std::string& id, std::int32_t slot) {
        model.Id = id;
        model.Name = id;
        model.HotkeySlot = slot;
        Program::Persistence().SaveWorkspace(model);
        return model;
    }

    static void SaveUnclaimedCopies(const Workspace& model, int count) {
        for (int i = 0; i < count; ++i) SaveCopy(model, "altro" + std::to_string(i), 0);
    }
};

TEST_F(HotkeyRefreshWineTest, AClaimedSlotIsNeverFreeWhileAnotherWorkspaceFileIsRewritten) {
    const Workspace model = DesktopWorkspace();
    SaveCopy(model, "uno", 1);
    SaveUnclaimedCopies(model, 600);
    Workspace rewritten = SaveCopy(model, "riscritto", 0);
    TrayProcess tray;
    ASSERT_NE(nullptr, tray.Window());
    ASSERT_TRUE(WaitFor([] { return !HotkeyIsFree(1); }, 30s)) << "the tray should hold Ctrl+Alt+1";

    HotkeyProbe probe(1);
    // Four saves a second: with this many files the tray spends most of the time in a pass.
    const auto end = std::chrono::steady_clock::now() + 8s;
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        rewritten.Name = "riscritto " + std::to_string(i);
        Program::Persistence().SaveWorkspace(rewritten);
        std::this_thread::sleep_for(250ms);
    }
    probe.Stop();
    // The passes still follow the files: a slot claimed now gets its hotkey.
    rewritten.HotkeySlot = 2;
    Program::Persistence().SaveWorkspace(rewritten);

    EXPECT_TRUE(WaitFor([] { return !HotkeyIsFree(2); }, 30s)) << "the tray should hold Ctrl+Alt+2";
    EXPECT_GT(probe.Polls(), 0);
    EXPECT_EQ(0, probe.Free()) << "of " << probe.Polls() << " polls";
    EXPECT_EQ(probe.Polls(), probe.Held());
    EXPECT_EQ(std::optional<::DWORD>(0), tray.Close());
}

}  // namespace
}  // namespace quorvane::testing
