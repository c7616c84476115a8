#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/tracker/SimConsoleHelper.h"
#include "tracker/ConsoleHelper.h"

namespace quorvane {
namespace {

using Stream = ConsoleHelper::Stream;

TEST(ConsoleHelperTest, OpenKeepsRedirectedStreamsElseAttachesElseAllocates) {
    struct Row {
        const char* name;
        bool outputRedirected;
        bool errorRedirected;
        bool attachSucceeds;
        bool allocSucceeds;
        std::vector<std::string> expectedCalls;
        std::string expectedOutput;
        std::string expectedError;
    };
    const std::vector<Row> rows = {
        {"both redirected touch no console", true, true, false, false, {}, "riga\r\n", "errore\r\n"},
        {"parent console", false, false, true, true, {"AttachConsole 4294967295"}, "riga\r\n", "errore\r\n"},
        {"no parent console: a new one",
         false,
         false,
         false,
         true,
         {"AttachConsole 4294967295", "AllocConsole"},
         "riga\r\n",
         "errore\r\n"},
        {"no console at all: the lines are lost",
         false,
         false,
         false,
         false,
         {"AttachConsole 4294967295", "AllocConsole"},
         "",
         ""},
        {"redirected output, errors to the parent console",
         true,
         false,
         true,
         true,
         {"AttachConsole 4294967295"},
         "riga\r\n",
         "errore\r\n"},
        {"redirected output makes no new console for errors",
         true,
         false,
         false,
         true,
         {"AttachConsole 4294967295"},
         "riga\r\n",
         ""},
        {"redirected errors, output to the parent console",
         false,
         true,
         true,
         true,
         {"AttachConsole 4294967295"},
         "riga\r\n",
         "errore\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimConsoleHelper::Scope console;
        console.SetRedirected(Stream::Output, row.outputRedirected);
        console.SetRedirected(Stream::Error, row.errorRedirected);
        console.SetAttachSucceeds(row.attachSucceeds);
        console.SetAllocSucceeds(row.allocSucceeds);

        ConsoleHelper::Open();
        ConsoleHelper::WriteLine("riga");
        ConsoleHelper::WriteErrorLine("errore");

        EXPECT_EQ(console.Calls(), row.expectedCalls);
        EXPECT_EQ(console.Text(Stream::Output), row.expectedOutput);
        EXPECT_EQ(console.Text(Stream::Error), row.expectedError);
    }
}

TEST(ConsoleHelperTest, LinesEndWithCrLfOnTheirOwnStream) {
    SimConsoleHelper::Scope console;
    console.SetRedirected(Stream::Output, true);
    console.SetRedirected(Stream::Error, true);
    ConsoleHelper::Open();

    ConsoleHelper::WriteLine("uno  è");
    ConsoleHelper::WriteErrorLine("errore");
    // An empty line still writes its CR LF, hence the two line ends in a row below.
    ConsoleHelper::WriteLine("");

    EXPECT_EQ(console.Text(Stream::Output), "uno  è\r\n\r\n");
    EXPECT_EQ(console.Text(Stream::Error), "errore\r\n");
}

}  // namespace
}  // namespace quorvane
