#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracker/ConsoleHelper.h"

namespace quorvane {

// Drives the substitute console: whether each standard stream is redirected, whether the
// parent's console can be attached or a new one made, and what reached each stream. A line
// written to a stream that is neither redirected nor backed by a console is lost, as on
// Windows. A Scope resets everything on entry and on exit.
class SimConsoleHelper {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        void SetRedirected(ConsoleHelper::Stream stream, bool redirected);
        void SetAttachSucceeds(bool succeeds);
        void SetAllocSucceeds(bool succeeds);

        // "AttachConsole <process id>" and "AllocConsole", in call order.
        std::vector<std::string> Calls() const;
        // Everything written to the stream, line ends included.
        std::string Text(ConsoleHelper::Stream stream) const;
        // The same cut into lines at CR LF; a rest without line end counts as a line.
        std::vector<std::string> Lines(ConsoleHelper::Stream stream) const;
    };
};

}  // namespace quorvane
