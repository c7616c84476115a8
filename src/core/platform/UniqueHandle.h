#pragma once

#include <utility>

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

    Handle release() { return std::exchange(handle_, Traits::Empty()); }
    // The old handle is empty before it is given back, so that whatever its release runs
    // (a window's WM_DESTROY) finds this owner empty.
    void reset(Handle handle = Traits::Empty()) {
        const Handle old = std::exchange(handle_, handle);
        if (Traits::IsValid(old)) Traits::Close(old);
    }

private:
    Handle handle_ = Traits::Empty();
};

}  // namespace quorvane
