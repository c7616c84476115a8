// Feeds arbitrary file contents to the settings and workspace readers, decoded the way
// a file on disk is. A refusal (JsonException) is the readers' answer to a bad document;
// any other exception, a sanitizer finding, or a written document that does not read
// back ends the run with a crash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Exceptions.h"
#include "core/models/AppJsonContext.h"
#include "core/text/TextDecoder.h"

namespace quorvane {
namespace {

// What the writer makes of an accepted document the reader must take again. Members
// without a value are left out and come back with their defaults, so a document settles
// after one write; from then on reading and writing again changes nothing.
template <class Document>
void ReadWriteRead(const std::string& text, std::optional<Document> (*read)(std::string_view),
                   std::string (*write)(const Document&)) {
    std::optional<Document> document;
    try {
        document = read(text);
    } catch (const JsonException&) {
        return;
    }
    if (!document) return;
    const std::string settled = write(read(write(*document)).value());
    if (write(read(settled).value()) != settled) __builtin_trap();
}

}  // namespace
}  // namespace quorvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvane::AppJsonContext;
    const std::string text = quorvane::TextDecoder::DecodeFile(std::string(reinterpret_cast<const char*>(data), size));
    quorvane::ReadWriteRead(text, &AppJsonContext::DeserializeWorkspace, &AppJsonContext::SerializeWorkspace);
    quorvane::ReadWriteRead(text, &AppJsonContext::DeserializeSettings, &AppJsonContext::SerializeSettings);
    return 0;
}
