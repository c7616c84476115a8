#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

class RestoreReport {
public:
    std::int32_t Repositioned = 0;
    std::int32_t Launched = 0;
    std::int32_t Skipped = 0;
    std::int32_t Failed = 0;

    // Through the text table: "riposizionate={0} lanciate={1} saltate={2} fallite={3}".
    std::string ToString() const;
};

}  // namespace quorvane
