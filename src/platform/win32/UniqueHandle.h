#pragma once

#include <windows.h>

#include "core/platform/UniqueHandle.h"

namespace quorvane {

// INVALID_HANDLE_VALUE spelled so that the core's own HANDLE cannot capture it.
inline ::HANDLE InvalidHandleValue() { return reinterpret_cast<::HANDLE>(static_cast<::LONG_PTR>(-1)); }

// Traits of the Win32 handles. Windows types are written with "::": the core's integer
// handle types share their names.

// Kernel objects: both null and INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
    using Handle = ::HANDLE;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr && h != InvalidHandleValue(); }
    static void Close(Handle h) { ::CloseHandle(h); }
};

// Handles that only null leaves empty, each given back by one call of its own.
template <class H, auto Release>
struct NullableHandleTraits {
    using Handle = H;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { Release(h); }
};

// A search handle is closed with FindClose, not CloseHandle, and a failed search yields
// INVALID_HANDLE_VALUE, hence the different empty value.
struct FindHandleTraits {
    using Handle = ::HANDLE;
    static Handle Empty() { return InvalidHandleValue(); }
    static bool IsValid(Handle h) { return h != nullptr && h != InvalidHandleValue(); }
    static void Close(Handle h) { ::FindClose(h); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueIcon = UniqueHandle<NullableHandleTraits<::HICON, &::DestroyIcon>>;
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;

}  // namespace quorvane
