#pragma once

#include <cstdint>
#include <string>

#include "core/platform/UniqueHandle.h"

namespace quorvane {

// A named mutex of the user's logon (the name carries no global prefix), asked for with
// initial ownership. The owner closes its handle on every way out; the mutex is never
// released explicitly: closing the handle, or the end of the process, gives it up. The
// substitute keeps a process-wide set of open names.
class NamedMutex {
public:
    // Never throws. A mutex that exists but cannot be opened (another user's, or one made
    // by an elevated instance) counts as already existing; any other failure leaves no
    // handle and AlreadyExisted false.
    static NamedMutex Create(const std::string& name);

    bool AlreadyExisted() const { return alreadyExisted_; }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    void Close() { handle_.reset(); }

private:
    // The platform's handle, closed by the platform's call.
    struct HandleTraits {
        using Handle = std::uintptr_t;
        static Handle Empty() { return 0; }
        static bool IsValid(Handle handle) { return handle != 0; }
        static void Close(Handle handle);
    };

    NamedMutex(std::uintptr_t handle, bool alreadyExisted) : handle_(handle), alreadyExisted_(alreadyExisted) {}

    UniqueHandle<HandleTraits> handle_;
    bool alreadyExisted_ = false;
};

}  // namespace quorvane
