/*
 * Wraps a raw Win32 handle in an owner whose destructor closes it. The template holds the
 * ownership logic, while a traits struct supplies the handle type, the empty value, the validity
 * test and the closing call. Each way of giving up a handle goes through release or reset, so a
 * handle that was moved from holds the empty value and closes nothing. The aliases at the end pair
 * the template with each kind of handle.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace quorvane {

// INVALID_HANDLE_VALUE spelled so that the core's own HANDLE cannot capture it.
inline ::HANDLE InvalidHandleValue() { return reinterpret_cast<::HANDLE>(static_cast<::LONG_PTR>(-1)); }

// The one owner of a Win32 handle: move-only, released exactly once. Windows types are
// written with "::": the core's integer handle types share their names.
template <class Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // Taking from itself would empty the object and then store the same handle again, so
        // self-assignment is skipped.
        if (this != &other) reset(other.release());
        return *this;
    }

    Handle get() const { return handle_; }
    explicit operator bool() const { return Traits::IsValid(handle_); }

    // Ownership passes to the caller, who must close the result; the destructor then finds the
    // empty value.
    Handle release() { return std::exchange(handle_, Traits::Empty()); }
    void reset(Handle handle = Traits::Empty()) {
        if (Traits::IsValid(handle_)) Traits::Close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Traits::Empty();
};

// Kernel objects: both null and INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
    using Handle = ::HANDLE;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr && h != InvalidHandleValue(); }
    static void Close(Handle h) { ::CloseHandle(h); }
};

struct MenuHandleTraits {
    using Handle = ::HMENU;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::DestroyMenu(h); }
};

struct IconHandleTraits {
    using Handle = ::HICON;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::DestroyIcon(h); }
};

// DestroyWindow works only on the thread that created the window, so the owner must be reset or
// destroyed there.
struct WindowHandleTraits {
    using Handle = ::HWND;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::DestroyWindow(h); }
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
using UniqueMenu = UniqueHandle<MenuHandleTraits>;
using UniqueIcon = UniqueHandle<IconHandleTraits>;
using UniqueWindow = UniqueHandle<WindowHandleTraits>;
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;

}  // namespace quorvane
