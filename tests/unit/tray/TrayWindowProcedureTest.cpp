#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TrayFixture.h"

namespace quorvane::testing {
namespace {

class TrayWindowProcedureTest : public TrayTest {};

TEST_F(TrayWindowProcedureTest, IconEventsActByTheirLowWordAndReturnZeroWithoutTheDefault) {
    struct Row {
        const char* name;
        TrayLparam lParam;
        std::size_t menus;
        std::vector<std::string> events;
    };
    const std::vector<Row> rows = {
        {"right button up", Wm::RButtonUp, 1, {}},
        {"context menu", Wm::ContextMenu, 1, {}},
        {"left double click", Wm::LButtonDblClk, 0, {"double click"}},
        {"left button up", Wm::LButtonUp, 0, {}},
        {"mouse move", Wm::MouseMove, 0, {}},
        {"high word is not read", (0x7FFF << 16) | Wm::RButtonUp, 1, {}},
        {"high word alone", 0x0205 << 16, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCase();
        TrayCallbacks callbacks;
        TrayManager tray = callbacks.MakeTray();
        TrayLresult result = -1;
        std::size_t defaults = 0;
        RunThrough(tray, {[&] {
                       result = Shell().Send(TrayManager::WM_APP_TRAYICON, 0xFFFF, row.lParam);
                       defaults = Shell().DefWindowProcCalls().size();
                   }});
        EXPECT_EQ(0, result);
        EXPECT_EQ(0u, defaults);
        EXPECT_EQ(row.menus, Shell().Menus().size());
        EXPECT_EQ(row.events, callbacks.Events);
    }
}

TEST_F(TrayWindowProcedureTest, MessagesOfTheTableRunTheirCallbacksAndOthersGoToTheDefault) {
    struct Row {
        const char* name;
        std::uint32_t message;
        TrayWparam wParam;
        TrayLparam lParam;
        bool withHotkeyAction;
        TrayLresult result;
        std::vector<std::string> events;
        bool toDefault;
    };
    const std::vector<Row> rows = {
        {"display change", Wm::DisplayChange, 32, 0x04380780, true, 0, {"display change"}, false},
        {"hotkey", Wm::Hotkey, 3, 0x00310003, true, 0, {"hotkey 3"}, false},
        {"hotkey id from the low 32 bits, signed", Wm::Hotkey, 0x1'FFFF'FFFE, 0, true, 0, {"hotkey -2"}, false},
        {"hotkey without an action", Wm::Hotkey, 3, 0, false, 0, {}, false},
        {"another message", Wm::User, 7, -9, true, SimShell::DefWindowProcResult, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCase();
        TrayCallbacks callbacks;
        if (!row.withHotkeyAction) callbacks.Hotkey = nullptr;
        TrayManager tray = callbacks.MakeTray();
        TrayLresult result = -1;
        std::vector<SimMessage> defaults;
        RunThrough(tray, {[&] {
                       result = Shell().Send(row.message, row.wParam, row.lParam);
                       defaults = Shell().DefWindowProcCalls();
                   }});
        EXPECT_EQ(row.result, result);
        EXPECT_EQ(row.events, callbacks.Events);
        ASSERT_EQ(row.toDefault ? 1u : 0u, defaults.size());
        if (row.toDefault) {
            EXPECT_EQ(tray.Hwnd(), defaults[0].Hwnd);
            EXPECT_EQ(row.message, defaults[0].Message);
            EXPECT_EQ(row.wParam, defaults[0].WParam);
            EXPECT_EQ(row.lParam, defaults[0].LParam);
        }
    }
}

// The numbers written out as Windows and the shell send them: the tray's own names for them
// would move along with a wrong value.
TEST_F(TrayWindowProcedureTest, EachMessageNumberWindowsSendsReachesItsHandler) {
    struct Row {
        const char* name;
        std::uint32_t message;
        TrayWparam wParam;
        TrayLparam lParam;
        std::vector<std::string> effects;
    };
    const std::vector<Row> rows = {
        {"WM_DESTROY", 0x0002, 0, 0, {"icon call 2", "quit 0"}},
        {"WM_DISPLAYCHANGE", 0x007E, 32, 0, {"display change"}},
        {"WM_HOTKEY", 0x0312, 4, 0, {"hotkey 4"}},
        {"icon callback with WM_CONTEXTMENU", 0x8001, 0, 0x007B, {"menu"}},
        {"icon callback with WM_RBUTTONUP", 0x8001, 0, 0x0205, {"menu"}},
        {"icon callback with WM_LBUTTONDBLCLK", 0x8001, 0, 0x0203, {"double click"}},
        {"hotkey refresh", 0x8002, 0, 0, {"hotkey map"}},
        {"the application message after the refresh", 0x8003, 0, 0, {"default"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCase();
        TrayCallbacks callbacks;
        callbacks.Hotkeys = [&callbacks] {
            callbacks.Events.push_back("hotkey map");
            return std::optional<TrayManager::HotkeyMap>{};
        };
        TrayManager tray = callbacks.MakeTray();
        std::vector<std::string> effects;
        RunThrough(tray, {[&] {
                       Shell().ClearRecords();
                       callbacks.Events.clear();
                       Shell().Send(row.message, row.wParam, row.lParam);
                       effects = callbacks.Events;
                       if (!Shell().Menus().empty()) effects.push_back("menu");
                       for (const SimIconCall& call : Shell().IconCalls()) {
                           effects.push_back("icon call " + std::to_string(call.Message));
                       }
                       if (const auto quit = Shell().QuitCode()) effects.push_back("quit " + std::to_string(*quit));
                       if (!Shell().DefWindowProcCalls().empty()) effects.push_back("default");
                   }});
        EXPECT_EQ(row.effects, effects);
    }
}

TEST_F(TrayWindowProcedureTest, AFailureInAnyCallbackIsLoggedOnceAndTheTrayGoesOn) {
    const auto boom = [] { throw std::runtime_error("boom"); };
    struct Row {
        const char* name;
        std::function<void(TrayCallbacks&)> arm;
        std::function<void()> trigger;
        std::string line;
    };
    const std::string logged = "[ERROR] Azione tray fallita :: runtime_error: boom";
    const std::vector<Row> rows = {
        {"chosen menu action",
         [&](TrayCallbacks& c) {
             c.Menu = [&] { return std::vector<TrayMenuItem>{TrayMenuItem::Item("A", boom)}; };
             Shell().ChooseCommand(1);
         },
         PostIconEvent(Wm::RButtonUp), logged},
        {"double click", [&](TrayCallbacks& c) { c.DoubleClick = boom; }, PostIconEvent(Wm::LButtonDblClk), logged},
        {"display change", [&](TrayCallbacks& c) { c.DisplayChange = boom; },
         [] { Shell().Post(Wm::DisplayChange, 32, 0); }, logged},
        {"hotkey", [&](TrayCallbacks& c) { c.Hotkey = [](std::int32_t) { throw std::runtime_error("boom"); }; },
         [] { Shell().Post(Wm::Hotkey, 1, 0); }, logged},
        {"something that is no std::exception", [&](TrayCallbacks& c) { c.DoubleClick = [] { throw 42; }; },
         PostIconEvent(Wm::LButtonDblClk), "[ERROR] Azione tray fallita :: Exception: "},
        // These two run outside the guard of the actions; the window procedure catches them.
        {"menu builder",
         [&](TrayCallbacks& c) { c.Menu = []() -> std::vector<TrayMenuItem> { throw std::runtime_error("boom"); }; },
         PostIconEvent(Wm::ContextMenu), logged},
        {"hotkey map provider on refresh",
         [&](TrayCallbacks& c) {
             c.Hotkeys = [calls = 0]() mutable -> std::optional<TrayManager::HotkeyMap> {
                 if (++calls > 1) throw std::runtime_error("boom");
                 return TrayManager::HotkeyMap{};
             };
         },
         [] { Shell().Post(TrayManager::WM_APP_REFRESH_HOTKEYS); }, logged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCase();
        TrayCallbacks callbacks;
        row.arm(callbacks);
        TrayManager tray = callbacks.MakeTray();
        // A message posted after the failure still reaches the window.
        RunThrough(tray, {row.trigger, [] { Shell().Post(Wm::User, 0, 0); }});
        const std::vector<SimMessage> defaults = Shell().DefWindowProcCalls();
        EXPECT_TRUE(
            std::any_of(defaults.begin(), defaults.end(), [](const SimMessage& m) { return m.Message == Wm::User; }));
        EXPECT_EQ(std::vector<std::string>{row.line}, LogLines());
        EXPECT_EQ(0u, Shell().Icons().size()) << "the icon is removed at the normal end";
    }
}

}  // namespace
}  // namespace quorvane::testing
