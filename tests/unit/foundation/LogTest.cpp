#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/logging/Log.h"
#include "core/models/AppJsonContext.h"
#include "core/platform/FileSystem.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimFileSystem.h"
#include "support/TempDataRoot.h"
#include "support/TimeZoneScope.h"

namespace quorvane {
namespace {

namespace outer::inner {
// The template argument used below contains "::" itself, so cutting the type name at its last "::"
// would land inside the argument list. The arguments have to go before the namespaces do.
template <class T>
class WrappedFailure : public std::runtime_error {
public:
    WrappedFailure() : std::runtime_error("wrapped") {}
};
}  // namespace outer::inner

class LogTest : public TempDataRoot {
protected:
    // The base class prepares the data root first; the log is started inside it.
    void SetUp() override {
        TempDataRoot::SetUp();
        StartLog();
    }

    // The suffix has to agree with "tracker.log.1", the name used below to make the deletion fail.
    static std::string OlderGeneration() { return LogPath() + ".1"; }

    // Files of half a megabyte compare by a short description, so a failure stays readable.
    static std::string Summary(const std::string& text) {
        // "yyy" becomes "3 x 'y'". The expected texts passed here are one repeated character, so a
        // single foreign byte switches the actual text to the other form and the comparison fails.
        // The empty check keeps text[0] from being used as a fill character when there is none.
        if (!text.empty() && text.find_first_not_of(text[0]) == std::string::npos) {
            return std::to_string(text.size()) + " x '" + text[0] + "'";
        }
        return std::to_string(text.size()) + " bytes: " + text.substr(0, 60) + "...";
    }

    static std::string MessagePart(const std::string& line) {
        // Takes the first "] ", the one that closes the level, so a later bracket in the message
        // stays: "... [INFO] next" gives "next". A line without it is returned whole, which makes
        // a malformed line visible in the failure.
        const std::size_t bracket = line.find("] ");
        return bracket == std::string::npos ? line : line.substr(bracket + 2);
    }
};

TEST_F(LogTest, LineHoldsLocalTimeLevelAndMessageWithCrLf) {
    const TimeZoneScope zone("CET-1");
    // 2025-01-15 12:30:00 UTC plus 987 ms and a fraction that must be cut, not rounded.
    const SimClock::VirtualTime time(DateTimeOffset::FromUtcTicks(638'725'410'000'000'000 + 9'879'999));
    Log::Write("INFO", "Avvio");
    Log::Write("WARN", "due\nrighe");
    Log::Write("", "");
    EXPECT_EQ(
        "2025-01-15 13:30:00.987 [INFO] Avvio\r\n"
        "2025-01-15 13:30:00.987 [WARN] due\nrighe\r\n"
        "2025-01-15 13:30:00.987 [] \r\n",
        LogText());
}

TEST_F(LogTest, HoursAreWrittenOnTheTwentyFourHourClockWithLeadingZeros) {
    const TimeZoneScope zone("UTC0");
    // 2025-01-05 03:04:05.006 and 2025-01-15 23:00:00.000 UTC
    const std::int64_t early = 638'716'430'450'060'000;
    const SimClock::VirtualTime time(DateTimeOffset::FromUtcTicks(early));
    Log::Write("INFO", "a");
    // 03:04:05.006 plus 19 h is 22:04:05.006, plus 55 min is 22:59:05.006, and 54,994 ms more
    // reach 23:00:00.000, ten days later.
    SimClock::Advance(10LL * 24 * 3600 * 1000 + 19 * 3600 * 1000 + 55 * 60 * 1000 + 54'994);
    Log::Write("INFO", "b");
    EXPECT_EQ("2025-01-05 03:04:05.006 [INFO] a\r\n2025-01-15 23:00:00.000 [INFO] b\r\n", LogText());
}

TEST_F(LogTest, RotatesAtTheFirstLineAfterTheFileReachesTheLimit) {
    struct Row {
        const char* name;
        std::uint64_t existingBytes;
        bool rotates;
    };
    // The size is compared before the new line is added: one byte below the limit still appends,
    // although the line takes the file past it.
    const std::vector<Row> rows = {
        {"one byte below the limit", Log::RotationBytes - 1, false},
        {"at the limit", Log::RotationBytes, true},
        {"above the limit", Log::RotationBytes + 100, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without a clean root, the older file left by one row could pass for a rotation in the
        // next.
        RemoveRoot();
        StartLog();
        const std::string existing(row.existingBytes, 'x');
        FileSystem::WriteAllBytes(LogPath(), existing);

        Log::Write("INFO", "next");

        EXPECT_EQ(row.rotates, FileSystem::FileExists(OlderGeneration()));
        if (row.rotates) {
            EXPECT_EQ(Summary(existing), Summary(FileSystem::ReadAllBytes(OlderGeneration())));
            EXPECT_EQ(std::vector<std::string>{"next"}, [&] {
                std::vector<std::string> messages;
                for (const std::string& line : LinesOf(LogText())) messages.push_back(MessagePart(line));
                return messages;
            }());
        } else {
            // 23 characters of time, a blank, "[INFO]", a blank, "next" and CR LF: 23 + 1 + 6 + 1
            // + 4 + 2 = 37.
            EXPECT_EQ(row.existingBytes + 37, FileSystem::FileSize(LogPath()));
        }
    }
}

TEST_F(LogTest, TheLineThatCrossesTheLimitStaysInTheOldFileAndTheNextStartsANewOne) {
    FileSystem::WriteAllBytes(LogPath(), std::string(Log::RotationBytes - 1, 'x'));
    Log::Write("INFO", "crosses");
    Log::Write("INFO", "first of new");

    const std::string older = FileSystem::ReadAllBytes(OlderGeneration());
    // The same count as for "next", with seven letters instead of four: 37 + 3 = 40.
    EXPECT_EQ(Log::RotationBytes - 1 + 40, older.size());
    // Skips the filler, which has no line break and would otherwise be part of this line.
    EXPECT_EQ("crosses", MessagePart(LinesOf(older.substr(Log::RotationBytes - 1)).at(0)));
    EXPECT_EQ(std::vector<std::string>{"first of new"}, [&] {
        std::vector<std::string> messages;
        for (const std::string& line : LinesOf(LogText())) messages.push_back(MessagePart(line));
        return messages;
    }());
}

TEST_F(LogTest, RotationReplacesTheOlderGeneration) {
    // There is just one older generation, so the next rotation has to discard this text rather
    // than number it further.
    FileSystem::WriteAllBytes(OlderGeneration(), "old generation");
    const std::string full(Log::RotationBytes, 'y');
    FileSystem::WriteAllBytes(LogPath(), full);

    Log::Write("INFO", "fresh");

    EXPECT_EQ(Summary(full), Summary(FileSystem::ReadAllBytes(OlderGeneration())));
    EXPECT_EQ("fresh", MessagePart(LinesOf(LogText()).at(0)));
}

TEST_F(LogTest, ARotationThatCannotDeleteLosesTheLineAndIsTriedAgain) {
    FileSystem::WriteAllBytes(OlderGeneration(), "old generation");
    const std::string full(Log::RotationBytes, 'y');
    FileSystem::WriteAllBytes(LogPath(), full);
    {
        // The full log cannot move while its older generation is still there. Write gives up
        // without throwing, and both files keep their contents.
        const SimFileSystem::Failure deleteFails(SimFileOperation::DeleteFile, "tracker.log.1");
        Log::Write("INFO", "lost");
        EXPECT_EQ(Summary(full), Summary(LogText()));
        EXPECT_EQ("old generation", FileSystem::ReadAllBytes(OlderGeneration()));
    }
    // The failure ended with the block above. The log is still at its limit, so this line triggers
    // the rotation again, and "lost" is not made up for.
    Log::Write("INFO", "kept");

    EXPECT_EQ(Summary(full), Summary(FileSystem::ReadAllBytes(OlderGeneration())));
    EXPECT_EQ(std::vector<std::string>{"kept"}, [&] {
        std::vector<std::string> messages;
        for (const std::string& line : LinesOf(LogText())) messages.push_back(MessagePart(line));
        return messages;
    }());
}

TEST_F(LogTest, AFailedAppendLosesOnlyItsLine) {
    {
        // Write must not let a logging problem reach its caller, so the IO failure is swallowed
        // and only this line is missing.
        const SimFileSystem::Failure appendFails(SimFileOperation::AppendAllBytes, "tracker.log");
        EXPECT_NO_THROW(Log::Write("INFO", "lost"));
    }
    Log::Write("INFO", "kept");
    EXPECT_EQ("kept", MessagePart(LinesOf(LogText()).at(0)));
    EXPECT_EQ(1u, LinesOf(LogText()).size());
}

TEST_F(LogTest, ErrorNamesTheExceptionClassWithoutNamespaceOrTemplateArguments) {
    struct Row {
        const char* name;
        std::exception_ptr exception;
        std::string expected;
    };
    // The last two rows have no std::exception to ask for a name or message: a thrown int and a
    // null pointer both fall back to "Exception" with empty text.
    const std::vector<Row> rows = {
        {"own exception", std::make_exception_ptr(IOException("Accesso negato")),
         "Salvataggio :: IOException: Accesso negato"},
        {"standard exception", std::make_exception_ptr(std::out_of_range("index 7")),
         "Salvataggio :: out_of_range: index 7"},
        {"empty message ends in colon and blank", std::make_exception_ptr(JsonException("")),
         "Salvataggio :: JsonException: "},
        {"template in nested namespaces", std::make_exception_ptr(outer::inner::WrappedFailure<std::vector<int>>()),
         "Salvataggio :: WrappedFailure: wrapped"},
        {"not a standard exception", std::make_exception_ptr(42), "Salvataggio :: Exception: "},
        {"no exception at all", std::exception_ptr(), "Salvataggio :: Exception: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveRoot();
        StartLog();
        Log::Error("Salvataggio", row.exception);
        const std::vector<std::string> lines = LinesOf(LogText());
        // Has to stop the test on a mismatch, because lines[0] is read next.
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find(" [ERROR] "));
        EXPECT_EQ(row.expected, MessagePart(lines[0]));
    }
}

// The exception's message may carry a path or a name from outside; the message the program
// gives stays as it is.
TEST_F(LogTest, ErrorShowsControlCharactersOfTheExceptionsMessageAsEscapes) {
    std::string refusal;
    try {
        AppJsonContext::DeserializeWorkspace("{\"a\\u000Ab\": [1,]}");
    } catch (const JsonException& e) {
        refusal = e.what();
    }
    ASSERT_NE("", refusal);
    struct Row {
        const char* name;
        std::string message;
        std::string exceptionMessage;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"a forged line", "Lettura", "x\r\n2026-01-01 00:00:00.000 [INFO] FORGED",
         "Lettura :: IOException: x\\u000D\\u000A2026-01-01 00:00:00.000 [INFO] FORGED"},
        {"ESC, BEL and DEL", "Lettura", "b\033c\ad\177", "Lettura :: IOException: b\\u001Bc\\u0007d\\u007F"},
        {"non-ASCII text", "Lettura", "Città ☕", "Lettura :: IOException: Città ☕"},
        {"a reader's refusal, already escaped", "Lettura", refusal, "Lettura :: IOException: " + refusal},
        {"the program's own message", "due\nrighe", "x", "due\nrighe :: IOException: x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveRoot();
        StartLog();
        Log::Error(row.message, IOException(row.exceptionMessage));
        EXPECT_EQ(row.expected + "\r\n", LogText().substr(LogText().find("] ") + 2));
    }
}

TEST_F(LogTest, ErrorWithAnExceptionObjectMatchesTheCaughtForm) {
    Log::Error("Lettura", NullReferenceException("Windows is null."));
    EXPECT_EQ("Lettura :: NullReferenceException: Windows is null.", MessagePart(LinesOf(LogText()).at(0)));
}

// Runs in a fresh process, where Init has not been called yet.
TEST(LogBeforeInit, LinesBeforeInitAreDroppedWithoutTrace) {
    // The threadsafe style starts the test program anew for the child, so an Init from an earlier
    // test in this process has no effect there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child would not reach the parent, so both results are folded
    // into the exit code. The folder is checked before Init, because Init creates it.
    EXPECT_EXIT(
        {
            TempDataRoot::RemoveRoot();
            Log::Write("INFO", "early");
            Log::Error("early", std::runtime_error("x"));
            const bool createdNothing = !FileSystem::DirectoryExists(AppPaths::Root());
            Log::Init(TempDataRoot::LogPath());
            Log::Write("INFO", "late");
            const std::string text = FileSystem::ReadAllBytes(TempDataRoot::LogPath());
            const bool onlyLate = text.find("early") == std::string::npos && text.find("late") != std::string::npos;
            TempDataRoot::RemoveRoot();
            std::exit(createdNothing && onlyLate ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LogInit, CreatesTheFolderAndReportsAFolderThatCannotBeMade) {
    TempDataRoot::RemoveRoot();
    // Two levels are missing here, "deep" and "logs", so Init has to create the whole chain.
    const std::string folder = FileSystem::Join(FileSystem::Join(AppPaths::Root(), "deep"), "logs");
    Log::Init(FileSystem::Join(folder, "tracker.log"));
    EXPECT_TRUE(FileSystem::DirectoryExists(folder));

    // A file takes the name of the folder that Init needs, so creating the folder must fail.
    FileSystem::WriteAllBytes(FileSystem::Join(AppPaths::Root(), "blocked"), "a file in the way");
    EXPECT_THROW(Log::Init(FileSystem::Join(FileSystem::Join(AppPaths::Root(), "blocked"), "tracker.log")),
                 IOException);
    // The lock was released: the next line goes through.
    Log::Init(FileSystem::Join(folder, "tracker.log"));
    Log::Write("INFO", "after");
    EXPECT_TRUE(FileSystem::FileExists(FileSystem::Join(folder, "tracker.log")));
    TempDataRoot::RemoveRoot();
}

}  // namespace
}  // namespace quorvane
