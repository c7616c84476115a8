#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/models/AppSettings.h"
#include "core/models/Workspace.h"

namespace quorvane {

// The JSON form of the settings and workspace documents, a file format shared with the
// editor program: the writer gives exactly its bytes, and the reader accepts and refuses
// exactly its documents. Refusals throw JsonException naming the path, line and position.
class AppJsonContext {
public:
    static std::string SerializeSettings(const AppSettings& settings);
    static std::string SerializeWorkspace(const Workspace& workspace);
    // None when the document is the literal null.
    static std::optional<AppSettings> DeserializeSettings(std::string_view utf8);
    static std::optional<Workspace> DeserializeWorkspace(std::string_view utf8);
};

}  // namespace quorvane
