/*
 * Drives the tray's hotkey passes against the simulated shell and checks which registrations a
 * pass makes, undoes or leaves alone. A test supplies its maps through the Hotkeys callback;
 * starting the tray runs the first pass, and a posted or requested refresh runs a later one.
 * Scripted steps run on the loop thread once the queue is empty, so a step placed after a post
 * sees the finished pass. Results are read from the recorded calls, the ids the shell holds, the
 * ids the tray reports and the log. What the shell holds is sampled inside a step, while the
 * window still exists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TrayFixture.h"

namespace quorvane::testing {
namespace {

// MOD_ALT (1) plus MOD_CONTROL (2), as RegisterHotKey takes them. The recorded registrations show
// 0x4003, because the tray adds MOD_NOREPEAT (0x4000) to the modifiers of the map.
constexpr std::uint32_t CtrlAlt = 0x0003;

// One recorded call cut down to the values the tests compare. An undo names only its id, so its
// Modifiers and VirtualKey are expected as 0. The defaulted equality lets a whole sequence be
// compared in one expectation.
struct Call {
    bool Register;
    std::int32_t Id;
    std::uint32_t Modifiers;
    std::uint32_t VirtualKey;
    bool operator==(const Call&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Call.
// The numbers come out in decimal: registering id 1 with 0x4003 and 0x31 reads "register 1
// 16387+49".
void PrintTo(const Call& call, std::ostream* out) {
    *out << (call.Register ? "register " : "unregister ") << call.Id << " " << call.Modifiers << "+" << call.VirtualKey;
}

// The calls since the last ClearRecords, in the order they were made; failed attempts to register
// are among them.
std::vector<Call> HotkeyCalls() {
    std::vector<Call> calls;
    for (const SimHotkeyCall& call : SimShell::Instance().HotkeyCalls()) {
        calls.push_back(Call{call.Register, call.Id, call.Modifiers, call.VirtualKey});
    }
    return calls;
}

// The ids in force in the shell at this moment, in contrast to the history in HotkeyCalls. A
// combination held elsewhere does not appear here.
std::vector<std::int32_t> HeldIds() {
    std::vector<std::int32_t> ids;
    for (const SimHotkey& hotkey : SimShell::Instance().Hotkeys()) ids.push_back(hotkey.Id);
    return ids;
}

// The complete log line for one refused registration. It is compared as a whole, so level, accents
// and final stop must match the tray's text exactly.
std::string Warning(int id) {
    return "[WARN] Hotkey id " + std::to_string(id) + " non registrabile (forse già in uso da un'altra app).";
}

class TrayHotkeyTest : public TrayTest {};

// One tray goes through three maps. Id 2 is refused each time it is tried, so it never counts as
// held and the second pass has to try it again, while id 1 must not be touched.
TEST_F(TrayHotkeyTest, EachPassUndoesWhatTheNewMapDropsAndTriesWhatIsNotHeld) {
    std::vector<std::optional<TrayManager::HotkeyMap>> maps = {
        TrayManager::HotkeyMap{{1, {CtrlAlt, 0x31}}, {2, {CtrlAlt, 0x32}}, {3, {CtrlAlt, 0x33}}},
        TrayManager::HotkeyMap{{1, {CtrlAlt, 0x31}}, {2, {CtrlAlt, 0x32}}},
        std::nullopt,
    };
    std::size_t pass = 0;
    TrayCallbacks callbacks;
    // The index moves on with each question, and at() throws rather than reading past the end if a
    // fourth pass asks.
    callbacks.Hotkeys = [&] { return maps.at(pass++); };
    TrayManager tray = callbacks.MakeTray();
    // Taken before the tray starts, so that already the first pass finds the combination of id 2
    // occupied.
    Shell().HoldHotkeyElsewhere(CtrlAlt, 0x32);

    struct Row {
        const char* name;
        std::vector<Call> calls;
        std::vector<std::int32_t> registered;
        std::vector<std::string> log;
    };
    // The calls are per pass, but the log is cumulative, because ClearRecords leaves it alone: one
    // warning after the start, two after the refresh, still two after the pass without a map.
    const std::vector<Row> rows = {
        {"start: the held combination fails and is logged",
         {{true, 1, 0x4003, 0x31}, {true, 2, 0x4003, 0x32}, {true, 3, 0x4003, 0x33}},
         {1, 3},
         {Warning(2)}},
        {"refresh: a kept id stays, a dropped one is undone, a failed one is tried again",
         {{false, 3, 0, 0}, {true, 2, 0x4003, 0x32}},
         {1},
         {Warning(2), Warning(2)}},
        {"refresh without a map undoes everything", {{false, 1, 0, 0}}, {}, {Warning(2), Warning(2)}},
    };
    std::vector<std::function<void()>> steps;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first row needs no post, since starting the tray already made its pass. Post and
        // check are separate steps because the pass runs only after the posting step has returned
        // to the loop.
        if (i > 0) steps.push_back([] { Shell().Post(TrayManager::WM_APP_REFRESH_HOTKEYS); });
        // The index is captured by value: the steps run long after this loop has ended. The rows
        // and the tray outlive the run, so references to them are enough.
        steps.push_back([&, i] {
            const Row& row = rows[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.calls, HotkeyCalls());
            EXPECT_EQ(row.registered, tray.RegisteredHotkeyIds());
            // The tray's own list and the shell must agree; a refused id in either one would show
            // here.
            EXPECT_EQ(row.registered, HeldIds());
            EXPECT_EQ(row.log, LogLines());
            // Leaves the next row with only the calls of its own pass.
            Shell().ClearRecords();
        });
    }
    RunThrough(tray, steps);
}

// Each row runs two passes: the first registers the map before, the second asks for the map
// after. While the second asks, everything the first registered must still be in force.
TEST_F(TrayHotkeyTest, APassChangesOnlyTheHotkeysWhoseSlotChangedAndKeepsTheRestThroughout) {
    // MOD_CONTROL (2) plus MOD_SHIFT (4); with MOD_NOREPEAT added it is recorded as 0x4006.
    constexpr std::uint32_t CtrlShift = 0x0006;
    using Map = TrayManager::HotkeyMap;
    struct Row {
        const char* name;
        Map before;
        std::optional<Map> after;
        std::vector<Call> calls;  // of the second pass
        std::vector<std::int32_t> registered;
        std::vector<std::string> log;
    };
    const Map oneAndTwo = {{1, {CtrlAlt, 0x31}}, {2, {CtrlAlt, 0x32}}};
    // In the expected calls all undoing comes before the first registration. The swap shows why:
    // id 1 wants 0x32 while id 2 still holds it, so registering id 1 before id 2 is undone would
    // be refused.
    const std::vector<Row> rows = {
        {"the same map: nothing is undone or done again", oneAndTwo, oneAndTwo, {}, {1, 2}, {}},
        {"a slot added: only it registers",
         oneAndTwo,
         Map{{1, {CtrlAlt, 0x31}}, {2, {CtrlAlt, 0x32}}, {3, {CtrlAlt, 0x33}}},
         {{true, 3, 0x4003, 0x33}},
         {1, 2, 3},
         {}},
        {"a slot removed: only it is undone", oneAndTwo, Map{{1, {CtrlAlt, 0x31}}}, {{false, 2, 0, 0}}, {1}, {}},
        {"a slot moved: the old one is undone, the new one registers",
         oneAndTwo,
         Map{{1, {CtrlAlt, 0x31}}, {4, {CtrlAlt, 0x34}}},
         {{false, 2, 0, 0}, {true, 4, 0x4003, 0x34}},
         {1, 4},
         {}},
        {"an id given another combination: it is undone, then registered anew",
         oneAndTwo,
         Map{{1, {CtrlAlt, 0x31}}, {2, {CtrlShift, 0x32}}},
         {{false, 2, 0, 0}, {true, 2, 0x4006, 0x32}},
         {1, 2},
         {}},
        {"two ids swapping combinations: both are freed before either registers",
         oneAndTwo,
         Map{{1, {CtrlAlt, 0x32}}, {2, {CtrlAlt, 0x31}}},
         {{false, 1, 0, 0}, {false, 2, 0, 0}, {true, 1, 0x4003, 0x32}, {true, 2, 0x4003, 0x31}},
         {1, 2},
         {}},
        {"a combination held elsewhere: tried and warned again at each pass",
         Map{{1, {CtrlAlt, 0x31}}, {9, {CtrlAlt, 0x39}}},
         Map{{1, {CtrlAlt, 0x31}}, {9, {CtrlAlt, 0x39}}},
         {{true, 9, 0x4003, 0x39}},
         {1},
         {Warning(9), Warning(9)}},
        {"the provider gives no map: everything is undone",
         oneAndTwo,
         std::nullopt,
         {{false, 1, 0, 0}, {false, 2, 0, 0}},
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCase();
        // Has to follow StartCase, which empties the shell. Only the row with key 0x39 runs into
        // it.
        Shell().HoldHotkeyElsewhere(CtrlAlt, 0x39);
        std::size_t pass = 0;
        std::vector<std::int32_t> heldWhileAsked;
        TrayCallbacks callbacks;
        callbacks.Hotkeys = [&]() -> std::optional<TrayManager::HotkeyMap> {
            if (pass++ == 0) return row.before;
            // Sampled at the very moment the second pass asks. A pass that undid its hotkeys first
            // and asked afterwards would leave this list shorter than registeredFirst.
            heldWhileAsked = HeldIds();
            return row.after;
        };
        TrayManager tray = callbacks.MakeTray();
        std::vector<std::int32_t> registeredFirst, held;
        std::vector<Call> calls;

        // The first step notes the result of the starting pass and clears its calls, so the second
        // step reads the calls of the refresh alone.
        RunThrough(tray, {[&] {
                              registeredFirst = tray.RegisteredHotkeyIds();
                              Shell().ClearRecords();
                              Shell().Post(TrayManager::WM_APP_REFRESH_HOTKEYS);
                          },
                          [&] {
                              calls = HotkeyCalls();
                              held = HeldIds();
                          }});

        // One pass at the start and one for the refresh; the end of the loop asks for no further
        // map.
        EXPECT_EQ(2u, pass);
        EXPECT_EQ(registeredFirst, heldWhileAsked);
        EXPECT_EQ(row.calls, calls);
        EXPECT_EQ(row.registered, tray.RegisteredHotkeyIds());
        EXPECT_EQ(row.registered, held);
        // The log covers both passes, which is why the combination held elsewhere gives two
        // warnings although only one call is listed for it.
        EXPECT_EQ(row.log, LogLines());
    }
}

// The map is asked for before anything is undone, so a pass that cannot read it changes nothing.
TEST_F(TrayHotkeyTest, AProviderThatFailsOnARefreshLeavesTheHotkeysInForce) {
    std::size_t pass = 0;
    TrayCallbacks callbacks;
    callbacks.Hotkeys = [&]() -> std::optional<TrayManager::HotkeyMap> {
        if (pass++ == 0) return TrayManager::HotkeyMap{{1, {CtrlAlt, 0x31}}, {2, {CtrlAlt, 0x32}}};
        // Thrown from the second pass on, when ids 1 and 2 are already in force.
        throw std::runtime_error("kaputt");
    };
    TrayManager tray = callbacks.MakeTray();
    std::vector<Call> calls;
    std::vector<std::int32_t> held;

    RunThrough(tray, {[] {
                          Shell().ClearRecords();
                          Shell().Post(TrayManager::WM_APP_REFRESH_HOTKEYS);
                      },
                      [&] {
                          calls = HotkeyCalls();
                          held = HeldIds();
                      }});

    EXPECT_EQ(2u, pass);
    // Neither an undo nor a registration was attempted, so the old hotkeys had no gap in which
    // they were missing.
    EXPECT_EQ(std::vector<Call>{}, calls);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}), held);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}), tray.RegisteredHotkeyIds());
    // The exception stops inside the tray, which logs its type and message. The loop goes on, or
    // the step that samples the held ids would not have run.
    EXPECT_EQ(std::vector<std::string>{"[ERROR] Azione tray fallita :: runtime_error: kaputt"}, LogLines());
}

// Hotkeys stays an empty std::function here. Calling one throws std::bad_function_call, so both
// the starting pass and the refresh have to test for it first.
TEST_F(TrayHotkeyTest, WithoutAProviderNothingIsRegistered) {
    TrayCallbacks callbacks;
    TrayManager tray = callbacks.MakeTray();

    RunThrough(tray, {[] { Shell().Post(TrayManager::WM_APP_REFRESH_HOTKEYS); }});

    EXPECT_EQ(std::vector<Call>{}, HotkeyCalls());
    EXPECT_EQ(std::vector<std::int32_t>{}, tray.RegisteredHotkeyIds());
}

TEST_F(TrayHotkeyTest, ARefreshRequestedFromAnotherThreadRunsAPassOnTheLoopThread) {
    TrayCallbacks callbacks;
    std::vector<std::thread::id> passThreads;
    callbacks.Hotkeys = [&] {
        passThreads.push_back(std::this_thread::get_id());
        return TrayManager::HotkeyMap{{1, {CtrlAlt, 0x31}}};
    };
    TrayManager tray = callbacks.MakeTray();
    tray.RequestHotkeyRefresh();  // before Run: nothing to post to
    EXPECT_EQ(0u, Shell().Posted().size());

    // Written on the loop thread and read here only after join, which orders the two accesses; the
    // same goes for passThreads.
    std::thread::id loopThread;
    std::thread loop([&] {
        loopThread = std::this_thread::get_id();
        tray.Run();
    });
    const TrayHwnd hwnd = Shell().WaitForWindow();
    // The window exists a moment before the tray publishes its handle.
    for (int waited = 0; tray.Hwnd() == 0 && waited < 5000; ++waited) {
        // Waits in steps of a millisecond, at most 5000 of them, so a handle that is never
        // published cannot hang the test here.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(0u, hwnd);
    tray.RequestHotkeyRefresh();
    // Queued behind the refresh request, so the second pass runs before the window closes.
    Shell().Post(Wm::Close);
    loop.join();

    EXPECT_FALSE(Shell().GetMessageTimedOut());
    const std::vector<SimMessage> posted = Shell().Posted();
    // Posted lists what the tray itself sent. The close message that the test put into the queue
    // is not counted, nor did the request before Run leave anything.
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(hwnd, posted[0].Hwnd);
    EXPECT_EQ(TrayManager::WM_APP_REFRESH_HOTKEYS, posted[0].Message);
    EXPECT_EQ(0u, posted[0].WParam);
    EXPECT_EQ(0, posted[0].LParam);
    ASSERT_EQ(2u, passThreads.size());
    EXPECT_EQ(loopThread, passThreads[0]);
    EXPECT_EQ(loopThread, passThreads[1]);
    // The second pass found the same map: it keeps the registration.
    EXPECT_EQ((std::vector<Call>{{true, 1, 0x4003, 0x31}}), HotkeyCalls());
}

// Writers may ask for a refresh far more often than the map is worth reading. The requests waiting
// in the queue are answered together, and the pass must still see the newest map.
TEST_F(TrayHotkeyTest, ABurstOfRefreshRequestsCostsAtMostTwoPassesAndRegistersTheLastMap) {
    constexpr int Requests = 1000;
    TrayManager::HotkeyMap files = {{1, {CtrlAlt, 0x31}}};
    int passes = 0;
    TrayCallbacks callbacks;
    callbacks.Hotkeys = [&] {
        ++passes;
        return files;
    };
    TrayManager tray = callbacks.MakeTray();
    int passesAfterStart = 0;
    std::vector<std::int32_t> held;

    RunThrough(tray, {
                         [&] {
                             passesAfterStart = passes;
                             files = {{2, {CtrlAlt, 0x32}}, {5, {CtrlAlt, 0x35}}};
                             // Posted from a thread of their own, as the folder watcher does.
                             std::thread watcher([&] {
                                 for (int i = 0; i < Requests; ++i) tray.RequestHotkeyRefresh();
                             });
                             // Joined inside the step: all 1000 requests are waiting before the
                             // loop can take the next message.
                             watcher.join();
                             // Queued behind the requests to show that merging them does not
                             // swallow a different message.
                             Shell().Post(Wm::DisplayChange);
                         },
                         [&] { held = HeldIds(); },
                     });

    EXPECT_EQ(1, passesAfterStart);
    EXPECT_LE(passes - passesAfterStart, 2);
    // Each request is posted; the merging happens where the messages are received, not in
    // RequestHotkeyRefresh.
    EXPECT_EQ(static_cast<std::size_t>(Requests), Shell().Posted().size());
    EXPECT_EQ((std::vector<std::int32_t>{2, 5}), tray.RegisteredHotkeyIds());
    EXPECT_EQ((std::vector<std::int32_t>{2, 5}), held);
    // Only the requests are taken from the queue.
    EXPECT_EQ(std::vector<std::string>{"display change"}, callbacks.Events);
}

// Windows hands out WM_QUIT whatever message filter is used, so looking ahead for further requests
// can draw the quit instead. If it were dropped there, the loop would go on waiting for messages.
TEST_F(TrayHotkeyTest, AQuitThatTheRequestsHideIsNotLost) {
    int passes = 0;
    TrayCallbacks callbacks;
    callbacks.Hotkeys = [&] {
        ++passes;
        return TrayManager::HotkeyMap{};
    };
    TrayManager tray = callbacks.MakeTray();
    // Scripted directly, because RunThrough would add a step that destroys the window, and that
    // would end the loop even if the quit had been lost.
    Shell().Script({[&] {
        tray.RequestHotkeyRefresh();
        tray.RequestHotkeyRefresh();
        NativeTray::PostQuitMessage(0);
    }});

    tray.Run();  // ends by the quit, with no further step

    EXPECT_FALSE(Shell().GetMessageTimedOut()) << "the loop did not end";
    // One pass at the start and one for both requests together.
    EXPECT_EQ(2, passes);
}

// The failure costs the tray its hotkeys and nothing more: the window still answers a message sent
// after the start.
TEST_F(TrayHotkeyTest, AProviderThatFailsAtStartIsLoggedAndTheTrayRuns) {
    TrayCallbacks callbacks;
    callbacks.Hotkeys = []() -> std::optional<TrayManager::HotkeyMap> { throw std::runtime_error("kaputt"); };
    TrayManager tray = callbacks.MakeTray();
    bool displayChangeSeen = false;
    callbacks.Events.clear();

    // The event is checked in a step of its own, while the loop still runs, to show that the tray
    // was alive after the failed pass.
    RunThrough(tray, {[] { Shell().Post(Wm::DisplayChange); },
                      [&] { displayChangeSeen = callbacks.Events == std::vector<std::string>{"display change"}; }});

    EXPECT_TRUE(displayChangeSeen);
    EXPECT_EQ(std::vector<std::string>{"[ERROR] Azione tray fallita :: runtime_error: kaputt"}, LogLines());
}

}  // namespace
}  // namespace quorvane::testing
