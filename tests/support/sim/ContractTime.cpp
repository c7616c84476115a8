#include "support/ContractTime.h"

#include "platform/sim/core/SimClock.h"

namespace quorvane {

struct ContractTime::Scope {
    SimClock::VirtualTime Time;
};

ContractTime::ContractTime() : scope_(std::make_unique<Scope>()) {}

ContractTime::~ContractTime() = default;

}  // namespace quorvane
