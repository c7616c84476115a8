#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/platform/LastError.h"
#include "core/platform/UniqueHandle.h"

namespace quorvane {
namespace {

constexpr std::uint32_t ErrorInvalidHandle = 6;
constexpr std::uint32_t CallersError = 1234;

// Numbers for handles, 0 for none. Each close is counted and leaves an error behind, as a
// failing CloseHandle does.
struct CountedTraits {
    using Handle = int;
    static Handle Empty() { return 0; }
    static bool IsValid(Handle handle) { return handle != 0; }
    static void Close(Handle handle) {
        closed.push_back(handle);
        LastError::Set(ErrorInvalidHandle);
    }
    static inline std::vector<int> closed;
};
using CountedHandle = UniqueHandle<CountedTraits>;

class UniqueHandleContract : public ::testing::Test {
protected:
    void SetUp() override { CountedTraits::closed.clear(); }
};

TEST_F(UniqueHandleContract, ResettingToTheHeldHandleNeitherClosesNorDropsIt) {
    CountedHandle owner(7);

    owner.reset(7);

    EXPECT_EQ(std::vector<int>{}, CountedTraits::closed);
    EXPECT_EQ(7, owner.get());
    owner.reset();
    EXPECT_EQ(std::vector<int>{7}, CountedTraits::closed);
}

TEST_F(UniqueHandleContract, EveryWayTheOldHandleIsClosedKeepsTheCallersLastError) {
    struct Row {
        const char* name;
        std::function<void(CountedHandle&)> act;
    };
    const std::vector<Row> rows = {
        {"reset to another handle", [](CountedHandle& owner) { owner.reset(8); }},
        {"reset to none", [](CountedHandle& owner) { owner.reset(); }},
        {"another owner moved onto it", [](CountedHandle& owner) { owner = CountedHandle(8); }},
        {"its owner goes", [](CountedHandle& owner) { CountedHandle gone(std::move(owner)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CountedTraits::closed.clear();
        CountedHandle owner(7);
        LastError::Set(CallersError);

        row.act(owner);

        EXPECT_EQ(std::vector<int>{7}, CountedTraits::closed);
        EXPECT_EQ(CallersError, LastError::Get());
    }
}

}  // namespace
}  // namespace quorvane
