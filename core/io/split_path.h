// Splitting a path into drive, directory, name and extension, and the default target name derived from a
// source path.
#pragma once

#include <string>
#include <string_view>

namespace dotforge {

struct PathParts {
    std::string drive;     // "C:" when the second character is a colon, else empty
    std::string directory; // up to and including the last slash or backslash
    std::string name;
    std::string extension; // from the last dot of the last component on, the dot included
};

// drive + directory + name + extension gives back the path, within these limits: only the first 260 bytes
// are used, and directory, name and extension keep at most 255 bytes each. A cut never falls inside a UTF-8
// sequence. A last component of exactly "." or ".." is directory, with no name and no extension.
PathParts SplitPath(std::string_view path);

// The path with its last extension replaced by `extension`, or `extension` appended when it has none.
std::string ReplaceExtension(std::string_view path, std::string_view extension);

// The source path with its last extension replaced by ".lcm", or ".lcm" appended when it has none.
std::string DeriveTargetName(std::string_view sourcePath);

} // namespace dotforge
