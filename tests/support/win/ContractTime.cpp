#include "support/ContractTime.h"

namespace quorvane {

// Windows' clock needs no scope.
struct ContractTime::Scope {};

ContractTime::ContractTime() = default;

ContractTime::~ContractTime() = default;

}  // namespace quorvane
