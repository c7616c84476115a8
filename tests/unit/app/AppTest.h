#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/localization/Strings.h"
#include "core/models/AppJsonContext.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "core/services/PersistenceService.h"
#include "platform/sim/core/SimDesktop.h"
#include "platform/sim/core/SimToolRunner.h"
#include "platform/sim/tracker/SimShell.h"
#include "support/TempDataRoot.h"

namespace quorvane::apptest {

// A clean data root with the log open, Italian texts, and the simulated desktop, shell and
// tools reset around each test.
class AppTest : public TempDataRoot {
protected:
    void SetUp() override {
        // The old root goes first: removing it after StartLog would take the open log's file with
        // it.
        TempDataRoot::SetUp();
        AppPaths::EnsureCreated();
        StartLog();
        Strings::Configure(AppLanguage::Italian);
    }

    // Reads the whole log again on each call. The line must match completely without its time
    // stamp, as in "[INFO] text"; a line still lacking its CR LF carries a mark and does not
    // match.
    static bool HasLogLine(const std::string& line) {
        for (const std::string& logged : LogLines()) {
            if (logged == line) return true;
        }
        return false;
    }

    // For lines that a background thread writes; waits on the real clock.
    static bool WaitForLogLine(const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (HasLogLine(line)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static Workspace MakeWorkspace(const std::string& id, OptString name) {
        Workspace workspace;
        workspace.Id = id;
        workspace.Name = std::move(name);
        return workspace;
    }

    static void SaveWorkspace(const std::string& id, OptString name) {
        Workspace workspace = MakeWorkspace(id, std::move(name));
        PersistenceService().SaveWorkspace(workspace);
    }

    // A workspace document stored under a file name of its own choosing.
    static void WriteWorkspaceFile(const std::string& fileId, const Workspace& workspace) {
        // Bypasses PersistenceService, so the file name and the Id inside may differ, such as file
        // "a" holding workspace "b".
        FileSystem::WriteAllBytes(AppPaths::WorkspaceFile(fileId), AppJsonContext::SerializeWorkspace(workspace));
    }

    static void SaveSettings(const AppSettings& settings) { PersistenceService().SaveSettings(settings); }
    static AppSettings LoadSettings() { return PersistenceService().LoadSettings(); }

    // Notepad windows on one monitor, for captures.
    static void AddDesktop(int windows) {
        // Built whole: GCC with the sanitizers takes an assignment into the empty optional
        // name for a read of an uninitialised string.
        SimDesktop::Instance().AddMonitor(SimMonitor{.Bounds = RECT{0, 0, 1920, 1080},
                                                     .Work = RECT{0, 0, 1920, 1040},
                                                     .Primary = true,
                                                     .DeviceInterfaceName = "\\\\?\\DISPLAY#1#{e6f07b5f}"});
        for (int i = 0; i < windows; ++i) {
            SimWindow window;
            window.Title = "Documento " + std::to_string(i + 1);
            window.ClassName = "Notepad";
            window.ProcessId = SimDesktop::Instance().AddProcess("C:\\Windows\\notepad.exe");
            window.NormalPosition = RECT{100 + 10 * i, 100, 600, 500};
            window.WindowRect = window.NormalPosition;
            SimDesktop::Instance().AddWindow(window);
        }
    }

    // These scopes are built before SetUp and destroyed after TearDown, so they cover both.
    SimDesktopScope desktop_;
    SimShellScope shell_;
    SimToolRunner::Scope tools_;
};

}  // namespace quorvane::apptest
