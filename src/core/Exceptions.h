#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvane {

// The failures of this program. Log::Error names the class without its namespace,
// so the class names are part of the log's text.

// A file or folder operation failed.
class IOException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JSON text was refused, or a value could not be written.
class JsonException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A document left a required list, object or rectangle without a value.
class NullReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A Windows call failed; carries the system's error code.
class Win32Exception : public std::runtime_error {
public:
    Win32Exception(std::uint32_t errorCode, const std::string& message)
        : std::runtime_error(message), errorCode_(errorCode) {}
    std::uint32_t ErrorCode() const { return errorCode_; }

private:
    std::uint32_t errorCode_;
};

// Dereferences an optional member that the reader of a document requires; an absent one
// fails the way the callers expect (one exception for the whole operation).
template <class Optional>
auto& Required(Optional& value, const char* what) {
    if (!value) throw NullReferenceException(std::string(what) + " is null.");
    return *value;
}

}  // namespace quorvane
