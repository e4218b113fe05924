// Dependency files in the syntax GNU Make and Ninja read: the target, a colon, and every file it was made from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dotforge::cli {

// "TARGET: INPUT..." and a line end, each path escaped as both tools read it back: a space or tab behind a
// backslash (and any backslashes just before it doubled), '#' behind a backslash, '$' doubled. Empty when a path
// holds a line end, which no depfile can carry.
std::optional<std::string> DependencyLine(const std::string& target, const std::vector<std::string>& inputs);

} // namespace dotforge::cli
