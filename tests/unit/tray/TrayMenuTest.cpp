/*
 * Opens the tray's context menu in the simulated shell and checks how it is built, shown, answered
 * and cleaned up. A test sets the Menu callback, tells the shell which command to choose, and
 * posts an icon event that makes the running tray build and track a menu. The shell keeps a record
 * of every menu, which is read after the loop has ended, and the actions that ran are found in
 * Events. The choice must be set before the icon event is handled, since tracking the menu asks
 * for it at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "TrayFixture.h"
#include "tracker/TrayMenuItem.h"

namespace quorvane::testing {
namespace {

// An item as the shell received it. Text is optional because a separator is appended with no text
// at all, which is not the same as an empty one.
struct ShownItem {
    std::uint32_t Flags;
    std::uintptr_t Id;
    std::optional<std::string> Text;
    bool operator==(const ShownItem&) const = default;
};

// Found by GoogleTest through the namespace of ShownItem; it makes a missing text visible in a
// failure message.
void PrintTo(const ShownItem& item, std::ostream* out) {
    *out << "{flags " << item.Flags << ", id " << item.Id << ", " << item.Text.value_or("<no text>") << "}";
}

std::vector<ShownItem> Shown(const SimMenu& menu) {
    std::vector<ShownItem> items;
    for (const SimMenuItem& item : menu.Items) items.push_back(ShownItem{item.Flags, item.Id, item.Text});
    return items;
}

class TrayMenuTest : public TrayTest {};

// Ids run from 1 and skip separators: A is 1, the separator 0, B 2, C 3, D 4 and E 5. The disabled
// C and D without an action still use up a number, so an id leads back to the right item.
TEST_F(TrayMenuTest, CommandIdsCountEveryItemButSeparatorsAndOnlyEnabledActionsRun) {
    TrayCallbacks callbacks;
    callbacks.Menu = [&] {
        return std::vector<TrayMenuItem>{
            TrayMenuItem::Item("A", callbacks.Records("A")),
            TrayMenuItem::Separator(),
            TrayMenuItem::Item("B", callbacks.Records("B")),
            TrayMenuItem::Item("C", callbacks.Records("C"), false),
            TrayMenuItem::Item("D", nullptr),
            TrayMenuItem::Item("E", callbacks.Records("E")),
        };
    };
    TrayManager tray = callbacks.MakeTray();

    struct Row {
        const char* name;
        std::uint32_t chosen;
        std::vector<std::string> ran;
    };
    // The last two rows name no item: 0 is what a dismissed menu returns, and 6 lies one past the
    // highest id.
    const std::vector<Row> rows = {
        {"A", 1, {"A"}},
        {"B after the separator", 2, {"B"}},
        {"disabled C cannot be chosen", 3, {}},
        {"D without action", 4, {}},
        {"E", 5, {"E"}},
        {"dismissed", 0, {}},
        {"no such id", 6, {}},
    };
    std::vector<std::function<void()>> steps;
    // Three steps per row: set the choice, post the click, check. The check has to be a separate
    // step, because the menu opens only after the posting step has returned.
    for (const Row& row : rows) {
        steps.push_back([&row] { Shell().ChooseCommand(row.chosen); });
        steps.push_back(PostIconEvent(Wm::RButtonUp));
        steps.push_back([&row, &callbacks] {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.ran, callbacks.Events);
            // Events is shared by all rows, so each one leaves it empty for the next.
            callbacks.Events.clear();
        });
    }
    RunThrough(tray, steps);

    const std::vector<SimMenu> menus = Shell().Menus();
    ASSERT_EQ(rows.size(), menus.size());
    // The flags are those of AppendMenu: 0x0800 is MF_SEPARATOR and 0x0003 joins MF_GRAYED and
    // MF_DISABLED.
    const std::vector<ShownItem> expected = {
        {0x0000, 1, "A"}, {0x0800, 0, std::nullopt}, {0x0000, 2, "B"},
        {0x0003, 3, "C"}, {0x0000, 4, "D"},          {0x0000, 5, "E"},
    };
    // The outcome of a choice changes nothing about the menu: it has the same items and is
    // destroyed even when dismissed.
    for (const SimMenu& menu : menus) {
        EXPECT_EQ(expected, Shown(menu));
        EXPECT_TRUE(menu.Shown);
        EXPECT_TRUE(menu.Destroyed);
    }
}

TEST_F(TrayMenuTest, ShowsTheMenuAtTheCursorAsForegroundAndRunsTheChoiceAfterItIsGone) {
    TrayCallbacks callbacks;
    callbacks.Menu = [&] {
        // Mark enters a name in the same list as the shell calls, which places the builder and the
        // action in one order with them.
        Shell().Mark("builder");
        return std::vector<TrayMenuItem>{TrayMenuItem::Item("A", [] { Shell().Mark("action"); }),
                                         TrayMenuItem::Separator()};
    };
    TrayManager tray = callbacks.MakeTray();
    Shell().SetCursorPos(POINT{-1500, 300});  // on a monitor left of the primary one
    Shell().ChooseCommand(1);

    RunThrough(tray, {PostIconEvent(Wm::RButtonUp)});

    // Calls also holds what the window and the loop did; only the names that belong to opening the
    // menu are kept.
    const std::set<std::string> menuCalls = {"builder",      "CreatePopupMenu",     "AppendMenu",
                                             "GetCursorPos", "SetForegroundWindow", "TrackPopupMenu",
                                             "PostMessage",  "DestroyMenu",         "action"};
    std::vector<std::string> order;
    for (const std::string& call : Shell().Calls()) {
        if (menuCalls.contains(call)) order.push_back(call);
    }
    // Windows needs the owner in the foreground before TrackPopupMenu and a message posted to it
    // afterwards, otherwise a click outside may not close the menu. AppendMenu appears twice, for
    // the item and the separator. The action comes last, so it may take its time or destroy the
    // window with no menu left open.
    const std::vector<std::string> expectedOrder = {
        "builder",        "CreatePopupMenu", "AppendMenu",  "AppendMenu", "GetCursorPos", "SetForegroundWindow",
        "TrackPopupMenu", "PostMessage",     "DestroyMenu", "action"};
    EXPECT_EQ(expectedOrder, order);

    const SimMenu menu = Shell().Menus().at(0);
    // TPM_RETURNCMD (0x0100) with TPM_RIGHTBUTTON (0x0002): the choice comes back as the result of
    // the call instead of as a WM_COMMAND message.
    EXPECT_EQ(0x0102u, menu.TrackFlags);
    // The coordinates must stay signed all the way, or a monitor to the left of the primary one
    // would be missed.
    EXPECT_EQ(-1500, menu.X);
    EXPECT_EQ(300, menu.Y);
    EXPECT_EQ(tray.Hwnd(), menu.Owner);
    EXPECT_EQ(0, menu.Reserved);
    EXPECT_FALSE(menu.GotRectangle);
    EXPECT_TRUE(menu.OwnerWasForeground);
    const std::vector<SimMessage> posted = Shell().Posted();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(tray.Hwnd(), posted[0].Hwnd);
    // WM_NULL, which does nothing except give the owner a message to handle.
    EXPECT_EQ(0x0000u, posted[0].Message);
    EXPECT_EQ(0u, posted[0].WParam);
    EXPECT_EQ(0, posted[0].LParam);
}

TEST_F(TrayMenuTest, AFailedCursorReadOpensTheMenuAtTheOrigin) {
    TrayCallbacks callbacks;
    callbacks.Menu = [&] { return std::vector<TrayMenuItem>{TrayMenuItem::Item("A", callbacks.Records("A"))}; };
    TrayManager tray = callbacks.MakeTray();
    // A position away from the origin, so that 0, 0 below can only come from the failed read.
    Shell().SetCursorPos(POINT{700, 500});
    Shell().FailGetCursorPos();

    RunThrough(tray, {PostIconEvent(Wm::RButtonUp)});

    const SimMenu menu = Shell().Menus().at(0);
    EXPECT_EQ(0, menu.X);
    EXPECT_EQ(0, menu.Y);
}

TEST_F(TrayMenuTest, AnEmptyItemListShowsAnEmptyMenuAndRunsNothing) {
    TrayCallbacks callbacks;
    TrayManager tray = callbacks.MakeTray();
    // Asks for command 1 exactly when there is no item to carry it. The recorded result is 0, so
    // nothing is run.
    Shell().ChooseWith([](const SimMenu& menu) { return menu.Items.empty() ? 1u : 0u; });

    RunThrough(tray, {PostIconEvent(Wm::RButtonUp)});

    const std::vector<SimMenu> menus = Shell().Menus();
    ASSERT_EQ(1u, menus.size());
    EXPECT_TRUE(menus[0].Items.empty());
    EXPECT_TRUE(menus[0].Shown);
    EXPECT_TRUE(menus[0].Destroyed);
    EXPECT_EQ(0u, menus[0].Result);
    EXPECT_EQ(std::vector<std::string>{}, callbacks.Events);
}

// The callback reads the list at each opening, so a workspace added between two clicks appears
// without a new tray.
TEST_F(TrayMenuTest, EveryOpeningBuildsTheMenuAfresh) {
    std::vector<std::string> workspaces = {"Alpha"};
    TrayCallbacks callbacks;
    callbacks.Menu = [&] {
        std::vector<TrayMenuItem> items;
        for (const std::string& name : workspaces) items.push_back(TrayMenuItem::Item(name, callbacks.Records(name)));
        return items;
    };
    TrayManager tray = callbacks.MakeTray();
    // The first menu has no such item and gives no choice; in the second one Beta has id 2 and
    // runs. The two openings also use different events, and both must lead to the menu.
    Shell().ChooseItem("Beta");

    RunThrough(tray, {
                         PostIconEvent(Wm::RButtonUp),
                         [&] { workspaces.push_back("Beta"); },
                         PostIconEvent(Wm::ContextMenu),
                     });

    const std::vector<SimMenu> menus = Shell().Menus();
    ASSERT_EQ(2u, menus.size());
    EXPECT_EQ((std::vector<ShownItem>{{0, 1, "Alpha"}}), Shown(menus[0]));
    EXPECT_EQ((std::vector<ShownItem>{{0, 1, "Alpha"}, {0, 2, "Beta"}}), Shown(menus[1]));
    EXPECT_EQ(std::vector<std::string>{"Beta"}, callbacks.Events);
}

// An action that cannot be copied once armed: the menu's own copy of it fails.
struct CopyFails {
    // Shared by all copies, so arming the test's own object also arms the ones already stored in
    // menu items.
    std::shared_ptr<bool> Armed = std::make_shared<bool>(false);
    CopyFails() = default;
    // Declaring the copy constructor leaves the type without a move constructor, so moving one
    // copies it and can throw as well.
    CopyFails(const CopyFails& other) : Armed(other.Armed) {
        if (*Armed) throw std::runtime_error("no copy");
    }
    void operator()() const {}
};

TEST_F(TrayMenuTest, AFailureWhileTheMenuIsBuiltLeavesNoMenuHandle) {
    TrayCallbacks callbacks;
    CopyFails action;
    int builds = 0;
    callbacks.Menu = [&] {
        std::vector<TrayMenuItem> items{TrayMenuItem::Item("A", callbacks.Records("A")),
                                        TrayMenuItem::Item("B", action)};
        // Armed only once the items exist. Any earlier and the callback itself would fail, before
        // the tray had created a menu to clean up.
        if (builds++ == 0) *action.Armed = true;
        return items;
    };
    TrayManager tray = callbacks.MakeTray();
    Shell().ChooseCommand(1);

    // The second opening, with copying allowed again, shows that the failure did not leave the
    // tray unable to open a menu.
    RunThrough(tray, {PostIconEvent(Wm::RButtonUp), [&] { *action.Armed = false; }, PostIconEvent(Wm::RButtonUp)});

    const std::vector<SimMenu> menus = Shell().Menus();
    ASSERT_EQ(2u, menus.size());
    // The handle had been created when the copy failed: the menu was never shown, yet it was
    // destroyed.
    EXPECT_FALSE(menus[0].Shown);
    EXPECT_TRUE(menus[0].Destroyed);
    EXPECT_TRUE(menus[1].Destroyed);
    EXPECT_EQ(std::vector<std::string>{"A"}, callbacks.Events);
    EXPECT_EQ(std::vector<std::string>{"[ERROR] Azione tray fallita :: runtime_error: no copy"}, LogLines());
}

TEST_F(TrayMenuTest, TheExitItemEndsTheLoopFromInsideTheMenu) {
    TrayCallbacks callbacks;
    // The callbacks are taken over when the tray is made, so the menu cannot name a tray that does
    // not exist yet. The pointer is filled in before the loop starts.
    TrayManager* running = nullptr;
    callbacks.Menu = [&] {
        return std::vector<TrayMenuItem>{
            TrayMenuItem::Item("Esci", [&] { NativeTray::DestroyWindow(running->Hwnd()); })};
    };
    TrayManager tray = callbacks.MakeTray();
    running = &tray;
    Shell().ChooseCommand(1);
    // Scripted without RunThrough, whose closing step would destroy the window itself and hide an
    // exit item that does not work.
    Shell().Script({PostIconEvent(Wm::RButtonUp)});

    tray.Run();  // returns without any further step

    EXPECT_FALSE(Shell().GetMessageTimedOut());
    EXPECT_TRUE(Shell().Menus().at(0).Destroyed);
    // Destroying the window from inside a menu action still removes the icon and posts the quit
    // with code 0.
    EXPECT_EQ(0u, Shell().Icons().size());
    EXPECT_EQ(std::optional<std::int32_t>(0), Shell().QuitCode());
}

// Needs no shell, hence a plain TEST.
TEST(TrayMenuItemTest, ItemKeepsItsValuesAndTheSeparatorIsShared) {
    bool ran = false;
    const TrayMenuItem item = TrayMenuItem::Item(
        "Apri Editor", [&] { ran = true; }, false);
    EXPECT_EQ("Apri Editor", item.Text);
    EXPECT_FALSE(item.IsSeparator);
    EXPECT_FALSE(item.Enabled);
    // Stops here if the action was lost, because calling an empty one would throw.
    ASSERT_TRUE(item.Action);
    item.Action();
    EXPECT_TRUE(ran);

    const TrayMenuItem& separator = TrayMenuItem::Separator();
    // The same address twice: there is one separator object, handed out by reference.
    EXPECT_EQ(&separator, &TrayMenuItem::Separator());
    EXPECT_TRUE(separator.IsSeparator);
    EXPECT_TRUE(separator.Enabled);
    EXPECT_EQ("", separator.Text);
    EXPECT_FALSE(separator.Action);
}

}  // namespace
}  // namespace quorvane::testing
