#include "tracker/FolderWatcher.h"

#include "core/text/Text.h"

namespace quorvane {

bool FolderWatcher::MatchesJsonPattern(const std::string& name) { return Text::EndsWithIgnoreCase(name, ".json"); }

}  // namespace quorvane
