/*
 * Keeps a last error code per thread, 0 until that thread sets one.
 */
#include "core/platform/LastError.h"

namespace quorvane {

namespace {

thread_local std::uint32_t lastError = 0;

}  // namespace

std::uint32_t LastError::Get() { return lastError; }

void LastError::Set(std::uint32_t code) { lastError = code; }

}  // namespace quorvane
