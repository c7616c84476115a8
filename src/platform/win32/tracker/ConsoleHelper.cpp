/*
 * Sends text to a standard stream in one of two ways, chosen anew on each write: as raw bytes when
 * the stream's handle is a file, a pipe or a device other than a console, else as UTF-16 to the
 * attached console. Both ways loop, since one call may take only part of the text. Which way
 * applies rests on the handle's type and, for character devices, on whether it has a console mode.
 */
#include "tracker/ConsoleHelper.h"

#include <windows.h>

#include <string>

#include "core/text/Text.h"
#include "platform/win32/UniqueHandle.h"

namespace quorvane {
namespace {

HANDLE StandardHandle(ConsoleHelper::Stream stream) {
    return ::GetStdHandle(stream == ConsoleHelper::Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

void WriteBytes(HANDLE target, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // A success that wrote nothing would repeat forever, so it ends the loop as a failure
        // does.
        if (!::WriteFile(target, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

void WriteToConsole(std::string_view text) {
    // CONOUT$ is the attached console's screen buffer, whatever the standard handles hold. Without
    // a console the open fails and the text is dropped.
    const UniqueKernelHandle console{::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                   nullptr)};
    if (!console) return;
    std::u16string units = Text::ToUtf16(text);
    std::u16string_view rest = units;
    while (!rest.empty()) {
        DWORD written = 0;
        if (!::WriteConsoleW(console.get(), rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
            written == 0) {
            return;
        }
        rest.remove_prefix(written);
    }
}

}  // namespace

bool ConsoleHelper::AttachConsole(std::uint32_t processId) { return ::AttachConsole(processId) != FALSE; }

bool ConsoleHelper::AllocConsole() { return ::AllocConsole() != FALSE; }

// A character device that is no console ("> NUL") is a place of its own, like a file.
bool ConsoleHelper::IsRedirected(Stream stream) {
    const HANDLE handle = StandardHandle(stream);
    // A stream without a handle counts as not redirected, which sends its text to the console.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    switch (::GetFileType(handle)) {
        case FILE_TYPE_DISK:
        case FILE_TYPE_PIPE:
            return true;
        case FILE_TYPE_CHAR: {
            DWORD mode = 0;
            // GetConsoleMode succeeds only on console handles.
            return !::GetConsoleMode(handle, &mode);
        }
        default:
            return false;
    }
}

void ConsoleHelper::Write(Stream stream, std::string_view text) {
    if (IsRedirected(stream)) {
        WriteBytes(StandardHandle(stream), text);
    } else {
        WriteToConsole(text);
    }
}

}  // namespace quorvane
