/*
 * Creates the shared state on first use and returns that same object afterwards.
 */
#include "platform/sim/core/SimSystemState.h"

namespace quorvane {

SimSystemState& SimSystemState::Instance() {
    static SimSystemState* const state = new SimSystemState;
    return *state;
}

}  // namespace quorvane
