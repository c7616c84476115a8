#pragma once

#include "support/TempDataRoot.h"
#include "support/win/WinTest.h"

namespace quorvane::wintest {

// A data root of its own for each test, whose log is read the way a tracker appending to
// it at the same time allows.
class WinTempDataRoot : public TempDataRoot {
public:
    // The whole log so far, read with every sharing allowed; empty when no line was written.
    static std::string LogText() { return ReadSharedFile(Wide(LogPath())).value_or(""); }
};

}  // namespace quorvane::wintest
