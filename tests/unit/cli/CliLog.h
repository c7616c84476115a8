#pragma once

#include <string>
#include <vector>

#include "support/TempDataRoot.h"

namespace quorvane::clitest {

// A clean data root with the log open where the program keeps it.
class LoggedTest : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        StartLog();
    }

    // The log's lines without their time stamps: "[LEVEL] message".
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        const std::string text = LogText();
        constexpr std::size_t StampLength = 24;  // "yyyy-MM-dd HH:mm:ss.fff "
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(text.substr(start + StampLength, end - start - StampLength));
        }
        return lines;
    }
};

}  // namespace quorvane::clitest
