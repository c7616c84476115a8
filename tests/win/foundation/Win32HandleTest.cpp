/*
 * Checks that a UniqueKernelHandle gives up its handle without disturbing the thread's last error,
 * whether the close beneath it succeeds or fails.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "platform/win32/UniqueHandle.h"

namespace quorvane {
namespace {

// A value far above any handle this process holds: its close fails with ERROR_INVALID_HANDLE.
::HANDLE NeverOpened() { return reinterpret_cast<::HANDLE>(static_cast<::ULONG_PTR>(0x7FFF0000)); }

TEST(Win32Handle, ClosingTheOldHandleKeepsTheLastErrorTheCallerLeft) {
    ::SetLastError(0);
    // Proves the premise first: a failing close does overwrite the last error, so the second row
    // would expose a reset that lets it through.
    ASSERT_FALSE(::CloseHandle(NeverOpened()));
    ASSERT_EQ(static_cast<::DWORD>(ERROR_INVALID_HANDLE), ::GetLastError()) << "the failing close sets an error";

    struct Row {
        const char* name;
        ::HANDLE handle;
    };
    const std::vector<Row> rows = {
        {"an event", ::CreateEventW(nullptr, TRUE, FALSE, nullptr)},
        {"a value that names no handle", NeverOpened()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UniqueKernelHandle owner(row.handle);
        // An empty owner would have nothing to close.
        ASSERT_TRUE(owner);
        ::SetLastError(ERROR_FILE_NOT_FOUND);

        owner.reset();

        EXPECT_EQ(2u, ::GetLastError());  // ERROR_FILE_NOT_FOUND
    }
}

}  // namespace
}  // namespace quorvane
