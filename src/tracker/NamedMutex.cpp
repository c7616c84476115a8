/*
 * Passes a mutex handle between objects so that one owner closes it, with 0 meaning none.
 */
#include "tracker/NamedMutex.h"

#include <utility>

namespace quorvane {

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), alreadyExisted_(other.alreadyExisted_) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    // Without this test a self-move would close the object's own handle.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, 0);
        alreadyExisted_ = other.alreadyExisted_;
    }
    return *this;
}

NamedMutex::~NamedMutex() { Close(); }

void NamedMutex::Close() {
    // Zeroed first, so closing again does nothing.
    if (handle_ != 0) CloseHandle(std::exchange(handle_, 0));
}

}  // namespace quorvane
