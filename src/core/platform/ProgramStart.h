#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

// Whether a program could be started; when not, the system's error code and its message.
struct ProgramStart {
    bool Started = false;
    std::uint32_t ErrorCode = 0;
    std::string ErrorMessage;
};

}  // namespace quorvane
