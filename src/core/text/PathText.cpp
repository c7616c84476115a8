#include "core/text/PathText.h"

#include <algorithm>

namespace quorvane {

namespace {

// "C:\" and "C:/".
bool IsDriveRoot(std::string_view path) { return path.size() == 3 && path[1] == ':' && PathText::IsSeparator(path[2]); }

// "\\server\share" is the root of a network share, as "C:\" is of a drive: the server
// above it is no folder that can be listed.
bool IsShareRoot(std::string_view path) {
    if (path.size() < 2 || !PathText::IsSeparator(path[0]) || !PathText::IsSeparator(path[1])) return false;
    const std::string_view rest = path.substr(2);
    return std::count_if(rest.begin(), rest.end(), PathText::IsSeparator) <= 1;
}

}  // namespace

bool PathText::IsSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t PathText::LastSeparator(std::string_view path) { return path.find_last_of(Separators); }

std::string_view PathText::WithoutTrailing(std::string_view path, std::string_view separators) {
    while (!path.empty() && separators.find(path.back()) != std::string_view::npos) path.remove_suffix(1);
    return path;
}

std::string PathText::Join(std::string_view left, std::string_view right, char separator) {
    std::string result(left);
    if (!result.empty() && !IsSeparator(result.back())) result += separator;
    result += right;
    return result;
}

std::string_view PathText::FileNamePart(std::string_view path) {
    const std::size_t last = LastSeparator(path);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view PathText::FolderPart(std::string_view path) {
    const std::size_t last = LastSeparator(path);
    if (last == std::string_view::npos) return {};
    if (last == 0) return path.substr(0, 1);
    if (IsDriveRoot(path.substr(0, last + 1))) return path.substr(0, 3);
    return path.substr(0, last);
}

// A root keeps its separator, so that it still names the root.
std::string_view PathText::ParentFolder(std::string_view folder) {
    std::string_view trimmed = folder;
    while (trimmed.size() > 1 && IsSeparator(trimmed.back()) && !IsDriveRoot(trimmed)) trimmed.remove_suffix(1);
    if (IsShareRoot(trimmed)) return {};
    const std::string_view parent = FolderPart(trimmed);
    return parent == trimmed ? std::string_view{} : parent;
}

}  // namespace quorvane
