#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/localization/Strings.h"
#include "core/models/Workspace.h"
#include "core/platform/FileSystem.h"
#include "core/services/AppPaths.h"
#include "core/services/MonitorService.h"
#include "core/services/ProcessLauncher.h"
#include "core/services/RestoreService.h"
#include "core/services/WindowEnumerator.h"
#include "core/text/PathText.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimDesktop.h"
#include "support/TempDataRoot.h"
#include "unit/restore/Builders.h"

namespace quorvane::restoretest {

inline std::string Hex(HWND handle) {
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

// A simulated desktop on virtual time, a clean data root with the log open, Italian texts,
// and one restore service over the substitute's enumerator, monitors and launcher.
class RestoreFixture : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        StartLog();
        Strings::Configure(AppLanguage::Italian);
        FileSystem::CreateDirectories(AppsFolder());
    }

    void TearDown() override {
        Strings::Configure(AppLanguage::Italian);
        TempDataRoot::TearDown();
    }

    static SimDesktop& Desktop() { return SimDesktop::Instance(); }

    static std::string AppsFolder() { return FileSystem::Join(AppPaths::Root(), "apps"); }

    // An existing file in the apps folder (the name may hold a subfolder); its path.
    static std::string MakeFile(const std::string& name) {
        const std::string path = FileSystem::Join(AppsFolder(), name);
        FileSystem::CreateDirectories(std::string(PathText::FolderPart(path)));
        FileSystem::WriteAllBytes(path, "MZ");
        return path;
    }

    static void ClearLog() {
        if (FileSystem::FileExists(LogPath())) FileSystem::DeleteFile(LogPath());
    }

    static std::string MissingFile(const std::string& name) { return FileSystem::Join(AppsFolder(), name); }

    // The primary 1920 x 1080 monitor at the origin, work area without a 40-pixel taskbar.
    static HMONITOR AddPrimaryMonitor() {
        SimMonitor monitor;
        monitor.Bounds = RECT{0, 0, 1920, 1080};
        monitor.Work = RECT{0, 0, 1920, 1040};
        monitor.Primary = true;
        monitor.DeviceName = "\\\\.\\DISPLAY1";
        monitor.DeviceInterfaceName = "MON-A";
        return Desktop().AddMonitor(monitor);
    }

    // A visible, titled application window of a new process of the given image.
    static HWND AddAppWindow(const std::string& imagePath, RECT normal, const std::string& className = "AppWnd",
                             std::uint32_t showCmd = 1) {
        SimWindow window;
        window.Title = "Document - App";
        window.ClassName = className;
        window.ProcessId = Desktop().AddProcess(imagePath);
        window.ShowCmd = showCmd;
        window.NormalPosition = normal;
        window.WindowRect = normal;
        return Desktop().AddWindow(window);
    }

    // An entry saved on the primary monitor, started by its path.
    static std::shared_ptr<WindowEntry> Entry(const std::string& exePath, RectModel rect = RectModel(0, 0, 800, 600),
                                              const std::string& className = "AppWnd") {
        auto entry = MakeEntry(exePath, std::string(PathText::FileNamePart(exePath)), className, rect);
        entry->Launch->WorkingDir = std::string(PathText::FolderPart(exePath));
        entry->Placement->MonitorStableId = "MON-A";
        return entry;
    }

    static Workspace MakeWorkspace(std::vector<std::shared_ptr<WindowEntry>> entries,
                                   const std::string& name = "Desk") {
        Workspace workspace;
        workspace.Name = name;
        workspace.Windows = std::move(entries);
        return workspace;
    }

    // The calls that changed the desktop or started something, as short texts.
    static std::vector<std::string> CallTexts() {
        std::vector<std::string> texts;
        for (const SimCall& call : Desktop().Calls()) {
            if (call.Name == "ShowWindow") {
                texts.push_back("ShowWindow " + std::to_string(call.A));
            } else if (call.Name == "SetWindowPos") {
                texts.push_back("SetWindowPos " + std::to_string(call.A) + "," + std::to_string(call.B) + " " +
                                std::to_string(call.C) + "x" + std::to_string(call.D));
            } else if (call.Name == "ShellStart") {
                texts.push_back("ShellStart " + call.File + " [" + call.Arguments + "] in [" + call.WorkingFolder +
                                "]");
            }
        }
        return texts;
    }

    SimDesktopScope desktop_;
    SimClock::VirtualTime time_;
    WindowEnumerator enumerator_{1};
    MonitorService monitors_;
    ProcessLauncher launcher_;
    RestoreService service_{enumerator_, monitors_, launcher_};
};

}  // namespace quorvane::restoretest
