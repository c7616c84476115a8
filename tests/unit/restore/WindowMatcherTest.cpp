/*
 * Checks how a saved entry is scored against a live window and how the scores are turned into an
 * assignment. A pair counts only if path or name agrees; application id, class, title and nearness
 * then add points. The tests go from the single terms to MatchAll, which ranks the pairs from the
 * highest score down, uses each entry and each window at most once, and returns one result per
 * entry in the order given. Most tables start from a plain pair set far apart, so that a row's
 * expected value shows just the term it changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/services/MatchResult.h"
#include "core/services/WindowMatcher.h"
#include "support/IgnoreCaseRows.h"
#include "unit/restore/Builders.h"

namespace quorvane {
namespace {

using namespace std::string_literals;
using restoretest::FarAway;
using restoretest::MakeEntry;
using restoretest::MakeWindow;

const std::string AppPath = "C:\\Apps\\Editor\\editor.exe";

// The terms are 50 for an equal path or else 30 for an equal name, 40 for the application id, 25
// for the class, 10 for the title and up to 15 for nearness.
TEST(WindowMatcherScore, AddsTheTermsOfTheTable) {
    struct Row {
        const char* name;
        std::function<void(WindowEntry&, LiveWindow&)> arrange;
        // No value means that the pair cannot be matched at all, which is different from a score
        // of 0.
        std::optional<double> expected;
    };
    const std::vector<Row> rows = {
        {"paths agree", [](WindowEntry&, LiveWindow&) {}, 50.0},
        {"paths agree in another spelling",
         [](WindowEntry&, LiveWindow& w) { w.ExePath = "c:/apps/editor/./EDITOR.EXE"; }, 50.0},
        {"only the names agree, ignoring case",
         [](WindowEntry&, LiveWindow& w) {
             // The name term replaces the path term and is not added to it: in the first row path
             // and name both agree, and the score is still 50, not 80.
             w.ExePath = "D:\\Other\\EDITOR.exe";
             w.ExeName = "EDITOR.exe";
         },
         30.0},
        {"nothing agrees although class, title and place do",
         [](WindowEntry& e, LiveWindow& w) {
             // Class, title and place would bring 25 + 10 + 15 = 50 points, but they count only
             // once path or name has agreed. Otherwise a window of a foreign program could be
             // taken.
             e.MatchKey->WindowClass = "EditorWnd";
             e.MatchKey->TitlePattern = "doc";
             e.Placement->NormalRectInMonitor = w.NormalRect;
             w.ClassName = "EditorWnd";
             w.Title = "doc";
             w.ExePath = "D:\\Other\\viewer.exe";
             w.ExeName = "viewer.exe";
         },
         std::nullopt},
        {"an empty saved name agrees with nothing",
         [](WindowEntry& e, LiveWindow& w) {
             // Both sides are empty and thus equal as text. They must still not agree, or an entry
             // without a name would match any window whose program cannot be read.
             e.MatchKey->ExePath = "";
             e.MatchKey->ExeName = "";
             w.ExePath = "";
             w.ExeName = "";
         },
         std::nullopt},
        {"absent saved path and name",
         [](WindowEntry& e, LiveWindow&) {
             e.MatchKey->ExePath.reset();
             e.MatchKey->ExeName.reset();
         },
         std::nullopt},
        {"class equal with case",
         [](WindowEntry& e, LiveWindow& w) {
             e.MatchKey->WindowClass = "EditorWnd";
             w.ClassName = "EditorWnd";
         },
         75.0},
        {"class differing only in case",
         [](WindowEntry& e, LiveWindow& w) {
             // Class names compare with case, unlike paths, names and application ids, so the 25
             // points are lost.
             e.MatchKey->WindowClass = "EditorWnd";
             w.ClassName = "editorwnd";
         },
         50.0},
        {"application ids equal ignoring case",
         [](WindowEntry& e, LiveWindow& w) {
             e.MatchKey->Aumid = "Vendor.App!Main";
             w.Aumid = "vendor.app!main";
         },
         90.0},
        {"application id on one side only", [](WindowEntry& e, LiveWindow&) { e.MatchKey->Aumid = "Vendor.App"; },
         50.0},
        {"title pattern matching",
         [](WindowEntry& e, LiveWindow& w) {
             e.MatchKey->TitlePattern = "report";
             w.Title = "Q3 Report - Editor";
         },
         60.0},
        {"title pattern not matching",
         [](WindowEntry& e, LiveWindow& w) {
             e.MatchKey->TitlePattern = "report";
             w.Title = "Notes";
         },
         50.0},
        {"every term",
         [](WindowEntry& e, LiveWindow& w) {
             // 50 for the path, 40 for the id, 25 for the class, 10 for the title and 15 for equal
             // centres make 140, the highest score possible.
             e.MatchKey->Aumid = "A";
             e.MatchKey->WindowClass = "C";
             e.MatchKey->TitlePattern = "t";
             e.Placement->NormalRectInMonitor = w.NormalRect;
             w.Aumid = "a";
             w.ClassName = "C";
             w.Title = "T";
         },
         140.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both are built anew because arrange changes them. The window lies too far from the
        // entry's rectangle to earn nearness points, so an untouched pair scores exactly 50.
        auto entry = MakeEntry(AppPath, "editor.exe");
        auto window = MakeWindow(1, AppPath, "editor.exe", "", FarAway());
        row.arrange(*entry, *window);
        EXPECT_EQ(row.expected, WindowMatcher::Score(*entry, *window));
    }
}

// The pairs compare texts upper-cased once; they must agree with the text helpers.
TEST(WindowMatcherScore, PathsAndNamesAgreeIgnoringCaseInEveryScript) {
    for (const IgnoreCaseRow& row : IgnoreCaseRows()) {
        SCOPED_TRACE(row.name);
        // The folders differ, so only the names can agree: the result is 30 or nothing.
        auto byName = MakeEntry("C:\\Saved\\" + row.a, row.a);
        auto nameWindow = MakeWindow(1, "D:\\Live\\" + row.b, row.b, "", FarAway());
        EXPECT_EQ(row.equal ? std::optional(30.0) : std::nullopt, WindowMatcher::Score(*byName, *nameWindow));
        // The names are empty and cannot agree, which leaves the path alone to give 50 or nothing.
        // The folder also differs in case, so the whole path has to be folded and not just the
        // file name.
        auto byPath = MakeEntry("C:\\Apps\\" + row.a, "");
        auto pathWindow = MakeWindow(1, "c:\\apps\\" + row.b, "", "", FarAway());
        EXPECT_EQ(row.equal ? std::optional(50.0) : std::nullopt, WindowMatcher::Score(*byPath, *pathWindow));
    }
}

TEST(WindowMatcherProximity, FallsWithTheDistanceOfIntegerCentres) {
    struct Row {
        const char* name;
        RectModel saved;
        RectModel live;
        double expected;
    };
    // The score is 15 × (1 − distance / 2000) and stays at 0 from 2000 on, so 1000 gives 7.5. A
    // centre is the left or top edge plus half the size, in integers. In the last row the edges
    // lie 4294967295 apart, more than 32 bits can hold, so the difference needs a wider type.
    const std::vector<Row> rows = {
        {"equal centres", RectModel(0, 0, 100, 100), RectModel(40, 40, 60, 60), 15.0},
        {"1000 apart", RectModel(0, 0, 100, 100), RectModel(1000, 0, 1100, 100), 7.5},
        {"600 and 800 apart make 1000", RectModel(0, 0, 0, 0), RectModel(600, 800, 600, 800), 7.5},
        {"2000 apart", RectModel(0, 0, 0, 0), RectModel(0, 2000, 0, 2000), 0.0},
        {"farther than 2000", RectModel(0, 0, 0, 0), RectModel(-5000, 0, -5000, 0), 0.0},
        // Centre 1 in integers, not 1.5.
        {"odd width halves in integers", RectModel(0, 0, 3, 3), RectModel(1, 1, 1, 1), 15.0},
        // Width -5: the centre is 10 + (-2) = 8 (truncation toward zero), not 7.
        {"negative width truncates toward zero", RectModel(10, 0, 5, 0), RectModel(8, 0, 8, 0), 15.0},
        {"extreme edges do not overflow", RectModel(-2147483647 - 1, 0, -2147483647 - 1, 0),
         RectModel(2147483647, 0, 2147483647, 0), 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Allows for the tiny rounding error that a square root and a division can leave.
        EXPECT_DOUBLE_EQ(row.expected, WindowMatcher::ProximityScore(row.saved, row.live));
    }
}

TEST(WindowMatcherTitle, SearchesIgnoringCaseAndFallsBackToPlainText) {
    struct Row {
        const char* name;
        std::string pattern;
        OptString title;
        bool expected;
    };
    // A pattern is searched as a regular expression anywhere in the title. If the engine refuses
    // it, as with "[" or a lookahead, the same text is searched literally, still ignoring case. An
    // empty or absent title fails before the pattern is tried, since ".*" would match an empty
    // text. The last row pairs the small and capital form of a letter above U+FFFF, so folding has
    // to work on whole code points.
    const std::vector<Row> rows = {
        {"search anywhere, ignoring case", "report", "Q3 REPORT - Editor", true},
        {"anchored at the start", "^q3", "Q3 Report", true},
        {"anchored, not at the start", "^report", "Q3 Report", false},
        {"anchored at the end", "editor$", "Q3 Report - Editor", true},
        {"a wildcard", "q.\\s+rep", "Q3  report", true},
        {"non-ASCII letters fold", "ÉTÉ", "Photos été 2024", true},
        {"a lone bracket is plain text", "[", "array [1]", true},
        {"a lone bracket not in the title", "[", "array", false},
        {"plain-text fallback ignores case", "[Draft", "Notes [draft] - Editor", true},
        {"plain-text fallback with non-ASCII", "(É", "Photos (été)", true},
        {"a construct the engine refuses is plain text", "(?=x)", "see (?=X) here", true},
        {"a construct the engine refuses, absent as text", "(?=x)", "x marks the spot", false},
        {"empty-matching pattern matches any title", ".*", "anything", true},
        {"empty title never matches", ".*", "", false},
        {"absent title never matches", ".*", std::nullopt, false},
        {"a character beyond the basic plane", "😀", "smile 😀 please", true},
        {"plain-text fallback beyond the basic plane", "[\U00010428", "notes [\U00010400] - Editor", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, WindowMatcher::TitleMatches(row.pattern, row.title));
    }
}

TEST(WindowMatcherPath, NormalisesBeforeComparingIgnoringCase) {
    struct Row {
        const char* name;
        OptString a;
        OptString b;
        bool expected;
    };
    // Paths are resolved before they are compared, so C:\Apps\.\Tools\..\Editor becomes
    // C:\Apps\Editor. Two empty or two absent paths are not equal, which keeps unknown programs
    // from agreeing with each other. The s suffix keeps the NUL in the text: as C strings, the two
    // paths of the last row would both end at C:\A and wrongly count as equal.
    const std::vector<Row> rows = {
        {"identical", AppPath, AppPath, true},
        {"case differs", AppPath, "c:\\APPS\\editor\\Editor.EXE", true},
        {"slashes for backslashes", AppPath, "C:/Apps/Editor/editor.exe", true},
        {"current and parent folder segments", AppPath, "C:\\Apps\\.\\Tools\\..\\Editor\\editor.exe", true},
        {"trailing backslashes", "C:\\Apps\\Editor\\", "C:\\Apps\\Editor\\\\", true},
        {"another file", AppPath, "C:\\Apps\\Editor\\viewer.exe", false},
        {"another folder", AppPath, "C:\\Apps\\Editor2\\editor.exe", false},
        {"empty", "", "", false},
        {"absent", std::nullopt, std::nullopt, false},
        {"one absent", AppPath, std::nullopt, false},
        // An embedded NUL defeats resolution: the trimmed texts without trailing
        // backslashes are compared instead.
        {"unresolvable, trimmed", "  C:\\A\0B\\\\ "s, "c:\\a\0b"s, true},
        {"unresolvable, different", "C:\\A\0B"s, "C:\\A\0C"s, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, WindowMatcher::PathEquals(row.a, row.b));
    }
}

// Scores of one application's entries against its windows: all agree by path, so the
// score is 50 + proximity, and the rectangles steer it.
class WindowMatcherAssignment : public ::testing::Test {
protected:
    // The empty text adds no points, so 50 + 15 = 65 is the best score in this fixture, reached
    // when the centres coincide.
    std::shared_ptr<WindowEntry> Entry(RectModel rect) { return MakeEntry(AppPath, "editor.exe", "", rect); }
    std::shared_ptr<LiveWindow> Window(HWND hwnd, RectModel rect) {
        return MakeWindow(hwnd, AppPath, "editor.exe", "", rect);
    }
};

TEST_F(WindowMatcherAssignment, EmptyInputs) {
    // The results follow the entries and not the windows: with no entry, a free window produces no
    // result.
    EXPECT_TRUE(WindowMatcher::MatchAll({}, {Window(1, RectModel())}, 40.0).empty());

    const auto first = Entry(RectModel());
    const auto second = Entry(RectModel());
    // Without windows each entry still gets its result, with a null window and score 0, so callers
    // can rely on one result per entry.
    const auto results = WindowMatcher::MatchAll({first, second}, {}, 40.0);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ(MatchResult(first, nullptr, 0.0), results[0]);
    EXPECT_EQ(MatchResult(second, nullptr, 0.0), results[1]);
}

TEST_F(WindowMatcherAssignment, TheBetterPairWinsAndTheOtherFallsBackToItsNextBest) {
    // Entry a sits on window 1 (15) and 500 from window 2 (11.25); entry b sits 100 from
    // window 1 (14.25) and 600 from window 2 (10.5). Sorted: a-1, b-1, a-2, b-2: a takes 1
    // and b falls back to 2, although b comes first and would take 1 if asked first.
    const auto a = Entry(RectModel(0, 0, 100, 100));
    const auto b = Entry(RectModel(100, 0, 200, 100));
    const auto window1 = Window(1, RectModel(0, 0, 100, 100));
    // Its centre is (-450, 50). That is 500 from a at (50, 50), giving 15 × 0.75 = 11.25, and 600
    // from b at (150, 50), giving 10.5.
    const auto window2 = Window(2, RectModel(-500, 0, -400, 100));
    const auto results = WindowMatcher::MatchAll({b, a}, {window1, window2}, 40.0);
    ASSERT_EQ(2u, results.size());
    // The results keep the order of the arguments, b before a, although a was served first. The
    // score of b is 50 + 10.5.
    EXPECT_EQ(MatchResult(b, window2, 60.5), results[0]);
    EXPECT_EQ(MatchResult(a, window1, 65.0), results[1]);
}

TEST_F(WindowMatcherAssignment, OneWindowGoesToTheHigherScore) {
    const auto near = Entry(RectModel(0, 0, 100, 100));
    // 1000 away from the window, it scores 50 + 7.5 = 57.5. That is above the minimum of 40, so it
    // loses the window only because the other entry scores 65.
    const auto far = Entry(RectModel(1000, 0, 1100, 100));
    const auto window = Window(1, RectModel(0, 0, 100, 100));
    const auto results = WindowMatcher::MatchAll({far, near}, {window}, 40.0);
    // An entry that gets no window reports 0, not the 57.5 it had reached.
    EXPECT_EQ(MatchResult(far, nullptr, 0.0), results[0]);
    EXPECT_EQ(MatchResult(near, window, 65.0), results[1]);
}

TEST_F(WindowMatcherAssignment, OneEntryTakesTheHigherWindowAndLeavesTheOtherFree) {
    const auto entry = Entry(RectModel(0, 0, 100, 100));
    const auto other = MakeEntry("C:\\Apps\\Viewer\\viewer.exe", "viewer.exe");
    // Listed first but scoring 57.5 against 65, so the order of the windows must not decide while
    // the scores differ.
    const auto far = Window(1, RectModel(1000, 0, 1100, 100));
    const auto near = Window(2, RectModel(0, 0, 100, 100));
    // Shares neither path nor name with the editor entry, so it cannot be given the editor's
    // left-over window, nor the editor entry this one.
    const auto viewer = MakeWindow(3, "C:\\Apps\\Viewer\\viewer.exe", "viewer.exe");
    const auto results = WindowMatcher::MatchAll({entry, other}, {far, near, viewer}, 40.0);
    EXPECT_EQ(MatchResult(entry, near, 65.0), results[0]);
    EXPECT_EQ(MatchResult(other, viewer, 65.0), results[1]);
}

TEST_F(WindowMatcherAssignment, EqualScoresKeepEntryThenWindowOrder) {
    const auto first = Entry(RectModel(0, 0, 100, 100));
    const auto second = Entry(RectModel(0, 0, 100, 100));
    const auto top = Window(1, RectModel(0, 0, 100, 100));
    const auto below = Window(2, RectModel(0, 0, 100, 100));

    // Both pairs score 65. A tie goes to the entry listed first and then, as the second call
    // shows, to the window listed first. An unstable sort without a tie-break could change the
    // assignment from run to run.
    const auto oneWindow = WindowMatcher::MatchAll({first, second}, {top}, 40.0);
    EXPECT_EQ(MatchResult(first, top, 65.0), oneWindow[0]);
    EXPECT_EQ(MatchResult(second, nullptr, 0.0), oneWindow[1]);

    const auto twoWindows = WindowMatcher::MatchAll({first}, {top, below}, 40.0);
    EXPECT_EQ(MatchResult(first, top, 65.0), twoWindows[0]);
}

TEST(WindowMatcherMinimum, ANameOnlyPairNeedsTenMorePoints) {
    struct Row {
        const char* name;
        std::function<void(WindowEntry&, LiveWindow&)> arrange;
        bool matched;
    };
    // An equal name gives 30 and the minimum passed below is 40. The minimum itself is enough: 30
    // + 10 for the title matches. At 600 apart the sum is 40.5, at 700 it is 39.75 and the pair is
    // dropped.
    const std::vector<Row> rows = {
        {"name only, far away", [](WindowEntry&, LiveWindow&) {}, false},
        {"title match reaches exactly 40",
         [](WindowEntry& e, LiveWindow& w) {
             e.MatchKey->TitlePattern = "notes";
             w.Title = "Notes";
         },
         true},
        {"class agrees",
         [](WindowEntry& e, LiveWindow& w) {
             e.MatchKey->WindowClass = "W";
             w.ClassName = "W";
         },
         true},
        // 600 apart: proximity 10.5; 700 apart: 9.75.
        {"centres 600 apart", [](WindowEntry&, LiveWindow& w) { w.NormalRect = RectModel(600, 0, 700, 100); }, true},
        {"centres 700 apart", [](WindowEntry&, LiveWindow& w) { w.NormalRect = RectModel(700, 0, 800, 100); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The folders differ from those of the window, so the pair agrees by name alone and starts
        // at 30.
        const auto entry = MakeEntry("C:\\Old\\editor.exe", "editor.exe");
        const auto window = MakeWindow(1, "D:\\New\\editor.exe", "editor.exe", "", FarAway());
        row.arrange(*entry, *window);
        const auto results = WindowMatcher::MatchAll({entry}, {window}, 40.0);
        EXPECT_EQ(row.matched, results[0].IsMatched());
    }
}

TEST(MatchResultEquality, ComparesEntryAndWindowByIdentityAndScoreByValue) {
    const auto entry = MakeEntry(AppPath, "editor.exe");
    // Holds the same values as the entry but is another object, so results that refer to it must
    // compare unequal.
    const auto copy = std::make_shared<WindowEntry>(*entry);
    const auto window = MakeWindow(1, AppPath, "editor.exe");
    // NaN is not equal to itself under the plain == of doubles. The equality of MatchResult treats
    // two NaN scores as equal, so a result always equals one built from the same values.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    EXPECT_EQ(MatchResult(entry, window, 50.0), MatchResult(entry, window, 50.0));
    EXPECT_EQ(MatchResult(entry, nullptr, nan), MatchResult(entry, nullptr, nan));
    EXPECT_FALSE(MatchResult(entry, window, 50.0) == MatchResult(copy, window, 50.0));
    EXPECT_FALSE(MatchResult(entry, window, 50.0) == MatchResult(entry, nullptr, 50.0));
    EXPECT_FALSE(MatchResult(entry, window, 50.0) == MatchResult(entry, window, nan));
    EXPECT_FALSE(MatchResult(entry, window, 50.0) == MatchResult(entry, window, 50.5));
}

}  // namespace
}  // namespace quorvane
