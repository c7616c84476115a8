/*
 * Has eight threads write to the log at once, then takes the text apart again to show that every
 * line arrived whole, once and in its thread's order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/Log.h"
#include "support/TempDataRoot.h"

namespace quorvane {
namespace {

class LogContract : public TempDataRoot {};

TEST_F(LogContract, LinesFromManyThreadsAreNeitherLostNorInterleaved) {
    constexpr int Threads = 8;
    constexpr int LinesPerThread = 150;
    StartLog();
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < LinesPerThread; ++i) {
                // The non-ASCII sign takes two bytes in UTF-8, so the check also covers text
                // beyond ASCII.
                Log::Write("INFO", "thread " + std::to_string(t) + " line " + std::to_string(i) + " ÷ end");
            }
        });
    }
    for (std::thread& writer : writers) writer.join();

    const std::string text = LogText();
    std::vector<int> nextLine(Threads, 0);
    int lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(std::string::npos, end) << "unterminated line at byte " << start;
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        int thread = -1, index = -1;
        char tail[16] = {};
        // Skips the first 24 bytes, so that matching starts at the level tag. The width 15 leaves
        // room for the NUL in tail; the expected ending takes 6 bytes.
        ASSERT_EQ(3, std::sscanf(line.c_str() + 24, "[INFO] thread %d line %d %15[^\r\n]", &thread, &index, tail))
            << line;
        ASSERT_EQ(std::string("÷ end"), tail) << line;
        ASSERT_TRUE(thread >= 0 && thread < Threads) << line;
        // Each thread's lines appear in the order it wrote them.
        EXPECT_EQ(nextLine[thread], index) << line;
        // The next line of this thread must carry the following number, so a lost or repeated line
        // shows up here. The total must reach 8 * 150 = 1200.
        nextLine[thread] = index + 1;
        ++lines;
    }
    EXPECT_EQ(Threads * LinesPerThread, lines);
}

}  // namespace
}  // namespace quorvane
