/*
 * Pins down what the program expects of the native Windows calls: the size and layout of the
 * structures, and the results when a call fails. The failure tests use handles, names and a path
 * that match nothing, so they need no real window or monitor set-up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/interop/NativeMethods.h"
#include "core/platform/ShellExecution.h"

namespace quorvane {
namespace {

// A handle value that names no window, monitor or kernel object in either implementation.
constexpr HWND NoWindow = 0x4A4A4A4A;
// A multiple of four, as kernel handles are.
constexpr HANDLE NoHandle = 0x4A4A4A48;

// Compares raw bytes, padding included, from offset to the end of the structure.
template <class T>
bool AllZeroFrom(const T& value, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = offset; i < sizeof(T); ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// Offset 4 skips the size field, which comes first in all three. The sizes follow from UTF-16
// text: MONITORINFOEX is 4 + 16 + 16 + 4 bytes plus 32 units of 2 bytes, 104 in all.
TEST(NativeMethodsContract, InitialisersSetTheirSizeAndNothingElse) {
    const WINDOWPLACEMENT placement = WINDOWPLACEMENT::Create();
    EXPECT_EQ(44u, placement.length);
    EXPECT_TRUE(AllZeroFrom(placement, 4));

    const MONITORINFOEX info = MONITORINFOEX::Create();
    EXPECT_EQ(104u, info.CbSize);
    EXPECT_TRUE(AllZeroFrom(info, 4));

    const DISPLAY_DEVICE device = DISPLAY_DEVICE::Create();
    EXPECT_EQ(840u, device.Cb);
    EXPECT_TRUE(AllZeroFrom(device, 4));
}

// Windows reads and writes these structures by offset, so a moved or resized field would corrupt
// its neighbours. In DISPLAY_DEVICE, 4 bytes of size and 64 of name put DeviceString at 68; its
// 256 bytes put StateFlags at 324.
TEST(NativeMethodsContract, StructuresHaveTheWindowsLayout) {
    EXPECT_EQ(28u, offsetof(WINDOWPLACEMENT, rcNormalPosition));
    EXPECT_EQ(8u, offsetof(WINDOWPLACEMENT, showCmd));
    EXPECT_EQ(20u, offsetof(MONITORINFOEX, Work));
    EXPECT_EQ(36u, offsetof(MONITORINFOEX, Flags));
    EXPECT_EQ(40u, offsetof(MONITORINFOEX, Device));
    EXPECT_EQ(68u, offsetof(DISPLAY_DEVICE, DeviceString));
    EXPECT_EQ(324u, offsetof(DISPLAY_DEVICE, StateFlags));
    EXPECT_EQ(328u, offsetof(DISPLAY_DEVICE, DeviceID));
    EXPECT_EQ(584u, offsetof(DISPLAY_DEVICE, DeviceKey));
}

TEST(NativeMethodsContract, QueriesOfAWindowThatDoesNotExistFail) {
    char16_t buffer[16];
    std::memset(buffer, 0x41, sizeof(buffer));
    WINDOWPLACEMENT placement = WINDOWPLACEMENT::Create();
    RECT rect;
    DWORD processId = 99;
    std::int32_t cloaked = 0;
    EXPECT_EQ(0, NativeMethods::IsWindowVisible(NoWindow));
    EXPECT_EQ(0, NativeMethods::GetWindowTextLength(NoWindow));
    EXPECT_EQ(0, NativeMethods::GetWindowText(NoWindow, buffer, 16));
    EXPECT_EQ(0, NativeMethods::GetClassName(NoWindow, buffer, 16));
    EXPECT_EQ(0u, NativeMethods::GetWindowThreadProcessId(NoWindow, &processId));
    EXPECT_EQ(0u, NativeMethods::GetWindow(NoWindow, GetWindowCommand::GW_OWNER));
    EXPECT_EQ(0, NativeMethods::GetWindowLongPtr(NoWindow, GetWindowLongIndex::GWL_EXSTYLE));
    EXPECT_EQ(0, NativeMethods::GetWindowPlacement(NoWindow, &placement));
    EXPECT_EQ(0, NativeMethods::GetWindowRect(NoWindow, &rect));
    EXPECT_EQ(0, NativeMethods::SetWindowPos(NoWindow, 0, 1, 2, 3, 4, SetWindowPosFlags::SWP_NOZORDER_NOACTIVATE));
    // The one call here that returns an HRESULT, where 0 means success, so failure is tested the
    // other way round. The output must keep its initial 0, or a failed query could pass for a
    // cloaked window.
    EXPECT_NE(0, NativeMethods::DwmGetWindowAttribute(NoWindow, DwmWindowAttribute::DWMWA_CLOAKED, &cloaked, 4));
    EXPECT_EQ(0, cloaked);
}

// The error is read directly after each call, because a later call may overwrite it. Process id 0
// cannot be opened and gives 87, while a bad handle gives 6.
TEST(NativeMethodsContract, ProcessCallsKeepTheErrorTheyLeave) {
    EXPECT_EQ(0u, NativeMethods::OpenProcess(ProcessAccessFlags::PROCESS_QUERY_LIMITED_INFORMATION, 0, 0));
    EXPECT_EQ(87u, NativeMethods::LastError());  // ERROR_INVALID_PARAMETER
    EXPECT_EQ(0, NativeMethods::CloseHandle(NoHandle));
    EXPECT_EQ(6u, NativeMethods::LastError());  // ERROR_INVALID_HANDLE
    char16_t path[1024];
    DWORD size = 1024;
    EXPECT_EQ(0, NativeMethods::QueryFullProcessImageName(NoHandle, 0, path, &size));
    EXPECT_EQ(6u, NativeMethods::LastError());
}

// Both calls report failure by returning 0, for an unknown monitor handle and for an unknown
// device name alike.
TEST(NativeMethodsContract, AnUnknownMonitorHasNoInformation) {
    MONITORINFOEX info = MONITORINFOEX::Create();
    EXPECT_EQ(0, NativeMethods::GetMonitorInfo(0x4A4A4A4A, &info));
    DISPLAY_DEVICE device = DISPLAY_DEVICE::Create();
    EXPECT_EQ(0, NativeMethods::EnumDisplayDevices(u"\\\\.\\NODISPLAY9", 0, &device,
                                                   NativeMethods::EDD_GET_DEVICE_INTERFACE_NAME));
}

// A failed start comes back as a result and not as an exception: the code is fixed, the message
// need only be present, and there is no process id.
TEST(NativeMethodsContract, AShellStartOfAMissingFileFailsWithFileNotFound) {
    const ShellStartResult result = ShellExecution::Start("C:\\quorvane-nothing-here.exe", "", "");
    EXPECT_FALSE(result.Started);
    EXPECT_EQ(2u, result.ErrorCode);  // ERROR_FILE_NOT_FOUND
    EXPECT_FALSE(result.ErrorMessage.empty());
    EXPECT_EQ(std::nullopt, result.ProcessId);
}

}  // namespace
}  // namespace quorvane
