#pragma once

#include <cstdint>
#include <utility>

#include "core/platform/LastError.h"

namespace quorvane {

// The one owner of a platform handle: move-only, released exactly once. Traits give the
// handle type, the empty value, what counts as a handle, and how one is given back. There
// is no conversion to the raw handle: get() says that the owner keeps it.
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
        if (this != &other) reset(other.release());
        return *this;
    }

    Handle get() const { return handle_; }
    explicit operator bool() const { return Traits::IsValid(handle_); }

    // The caller takes over the handle: dropping it would leak it.
    [[nodiscard]] Handle release() { return std::exchange(handle_, Traits::Empty()); }
    // The old handle is empty before it is given back, so that whatever its release runs
    // (a window's WM_DESTROY) finds this owner empty. The thread's last error stays as the
    // caller left it: it may still read the error of the call that made the new handle.
    void reset(Handle handle = Traits::Empty()) {
        if (handle == handle_) return;
        const Handle old = std::exchange(handle_, handle);
        if (!Traits::IsValid(old)) return;
        const std::uint32_t error = LastError::Get();
        Traits::Close(old);
        LastError::Set(error);
    }

private:
    Handle handle_ = Traits::Empty();
};

}  // namespace quorvane
