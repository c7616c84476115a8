#pragma once

#include <memory>

namespace quorvane {

// The time that a contract test waits on with Clock::SleepMilliseconds while this scope
// lives: the substitute's virtual time, in which sleeps advance and its timers fire at no
// cost, or Windows' own clock. Each platform's test support defines it.
class ContractTime {
public:
    ContractTime();
    ~ContractTime();
    ContractTime(const ContractTime&) = delete;
    ContractTime& operator=(const ContractTime&) = delete;

private:
    struct Scope;
    std::unique_ptr<Scope> scope_;
};

}  // namespace quorvane
