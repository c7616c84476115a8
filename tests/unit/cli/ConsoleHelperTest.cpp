#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/tracker/SimConsoleHelper.h"
#include "tracker/ConsoleHelper.h"

namespace quorvane {
namespace {

using Stream = ConsoleHelper::Stream;

TEST(ConsoleHelperTest, OpenKeepsARedirectedOutputElseAttachesElseAllocates) {
    struct Row {
        const char* name;
        bool outputRedirected;
        bool attachSucceeds;
        bool allocSucceeds;
        std::vector<std::string> expectedCalls;
        std::string expectedOutput;
    };
    const std::vector<Row> rows = {
        {"redirected output touches no console", true, false, false, {}, "riga\r\n"},
        {"parent console", false, true, true, {"AttachConsole 4294967295"}, "riga\r\n"},
        {"no parent console: a new one", false, false, true, {"AttachConsole 4294967295", "AllocConsole"},
         "riga\r\n"},
        {"no console at all: the line is lost", false, false, false, {"AttachConsole 4294967295", "AllocConsole"},
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimConsoleHelper::Scope console;
        console.SetRedirected(Stream::Output, row.outputRedirected);
        console.SetAttachSucceeds(row.attachSucceeds);
        console.SetAllocSucceeds(row.allocSucceeds);

        ConsoleHelper::Open();
        ConsoleHelper::WriteLine("riga");

        EXPECT_EQ(console.Calls(), row.expectedCalls);
        EXPECT_EQ(console.Text(Stream::Output), row.expectedOutput);
        EXPECT_EQ(console.Text(Stream::Error), "");
    }
}

TEST(ConsoleHelperTest, LinesEndWithCrLfOnTheirOwnStream) {
    SimConsoleHelper::Scope console;
    console.SetRedirected(Stream::Output, true);
    console.SetRedirected(Stream::Error, true);
    ConsoleHelper::Open();

    ConsoleHelper::WriteLine("uno  è");
    ConsoleHelper::WriteErrorLine("errore");
    ConsoleHelper::WriteLine("");

    EXPECT_EQ(console.Text(Stream::Output), "uno  è\r\n\r\n");
    EXPECT_EQ(console.Text(Stream::Error), "errore\r\n");
}

}  // namespace
}  // namespace quorvane
