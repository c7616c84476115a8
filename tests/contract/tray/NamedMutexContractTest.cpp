#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tracker/NamedMutex.h"

namespace quorvane {
namespace {

TEST(NamedMutexContract, ExistsWhileAnyHandleIsOpen) {
    // Names of the logon are shared by every process of it: this run's own.
    const std::string name =
        "Quorvane.Test.NamedMutex." + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    NamedMutex first = NamedMutex::Create(name);
    ASSERT_TRUE(static_cast<bool>(first));
    EXPECT_FALSE(first.AlreadyExisted());
    {
        const NamedMutex second = NamedMutex::Create(name);
        EXPECT_TRUE(second.AlreadyExisted());
        EXPECT_FALSE(NamedMutex::Create(name + ".Other").AlreadyExisted());
    }
    EXPECT_TRUE(NamedMutex::Create(name).AlreadyExisted());

    NamedMutex moved = std::move(first);
    EXPECT_TRUE(static_cast<bool>(moved));
    EXPECT_TRUE(NamedMutex::Create(name).AlreadyExisted());
    moved.Close();
    EXPECT_FALSE(static_cast<bool>(moved));
    EXPECT_FALSE(NamedMutex::Create(name).AlreadyExisted());
}

}  // namespace
}  // namespace quorvane
