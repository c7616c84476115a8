/*
 * Connects the settings and workspace documents to their JSON code: writing goes straight to
 * JsonWriter, while each parse builds a new JsonReader over the caller's text, which serves that
 * one document.
 */
#include "core/models/AppJsonContext.h"

#include "core/models/JsonReader.h"
#include "core/models/JsonWriter.h"

namespace quorvane {

std::string AppJsonContext::SerializeSettings(const AppSettings& settings) { return JsonWriter::Write(settings); }

std::string AppJsonContext::SerializeWorkspace(const Workspace& workspace) { return JsonWriter::Write(workspace); }

std::optional<AppSettings> AppJsonContext::DeserializeSettings(std::string_view utf8) {
    return JsonReader(utf8).ReadSettings();
}

std::optional<Workspace> AppJsonContext::DeserializeWorkspace(std::string_view utf8) {
    return JsonReader(utf8).ReadWorkspace();
}

}  // namespace quorvane
