#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// Splitting and joining of path texts, without asking the file system. "\" and "/" both
// separate, as Windows reads them.
class PathText {
public:
    static constexpr std::string_view Separators = "\\/";

    static bool IsSeparator(char c);
    // The position of the last separator; npos when there is none.
    static std::size_t LastSeparator(std::string_view path);
    // Without the characters of separators at its end.
    static std::string_view WithoutTrailing(std::string_view path, std::string_view separators = Separators);
    // One separator between the parts; none is added after an empty left part or one that
    // ends with a separator.
    static std::string Join(std::string_view left, std::string_view right, char separator);
    // The part after the last separator; the whole text when there is none.
    static std::string_view FileNamePart(std::string_view path);
    // The part before the last separator, without it; a folder at a root keeps the root's
    // separator ("C:\", "/"). Empty when there is no separator.
    static std::string_view FolderPart(std::string_view path);
    // The folder above, trailing separators ignored; empty at the root of a drive, a share
    // ("\\server\share") or the file system, and for a bare name.
    static std::string_view ParentFolder(std::string_view folder);
};

}  // namespace quorvane
