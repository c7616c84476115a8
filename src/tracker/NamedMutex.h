#pragma once

#include <cstdint>
#include <string>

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

    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    bool AlreadyExisted() const { return alreadyExisted_; }
    explicit operator bool() const { return handle_ != 0; }
    void Close();

private:
    NamedMutex(std::uintptr_t handle, bool alreadyExisted) : handle_(handle), alreadyExisted_(alreadyExisted) {}
    static void CloseHandle(std::uintptr_t handle);

    std::uintptr_t handle_ = 0;
    bool alreadyExisted_ = false;
};

}  // namespace quorvane
