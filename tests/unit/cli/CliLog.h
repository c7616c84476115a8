#pragma once

#include "support/TempDataRoot.h"

namespace quorvane::clitest {

// A clean data root with the log open where the program keeps it.
class LoggedTest : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        StartLog();
    }
};

}  // namespace quorvane::clitest
