/*
 * Builds the summary line: the row is looked up in the text table first, then the four counters
 * fill its placeholders.
 */
#include "core/services/RestoreReport.h"

#include "core/localization/Strings.h"

namespace quorvane {

std::string RestoreReport::ToString() const {
    static const std::string row = "riposizionate={0} lanciate={1} saltate={2} fallite={3}";
    return Strings::Format(Strings::T(row), {std::to_string(Repositioned), std::to_string(Launched),
                                             std::to_string(Skipped), std::to_string(Failed)});
}

}  // namespace quorvane
