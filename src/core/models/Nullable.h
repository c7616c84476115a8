#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// A document may leave any string, list, list element or nested object without a value
// (JSON null), so absent and empty stay apart throughout the model.
using OptString = std::optional<std::string>;
using StringList = std::optional<std::vector<OptString>>;

// Lists of objects hold shared pointers: entries are compared by identity, and an element
// without a value is a null pointer.
template <class T>
using ObjectList = std::optional<std::vector<std::shared_ptr<T>>>;

}  // namespace quorvane
