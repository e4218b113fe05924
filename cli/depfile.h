// Dependency files in the syntax GNU Make and Ninja read: the target, a colon, and every file it was made from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dotforge::cli {

// Why GNU make or Ninja could not read the path back from a depfile, as the target or as a file it was made from;
// empty when both read exactly that path. The reason names the character that stands in the way.
std::string DepfileProblem(const std::string& path, bool asTarget);

// The message for the first path of a conversion's depfile (its target: OUTPUT, or SOURCE with .lcm; SOURCE; the
// palette) that it cannot name, and what to do; empty when it can name them all.
std::string DepfileRefusal(const std::optional<std::string>& output, const std::string& source,
                           const std::optional<std::string>& palette);

// "TARGET: INPUT..." and a line end, each path escaped as both tools read it back: a space behind a backslash
// (and any backslashes just before it doubled), '#' and ':' behind a backslash, '$' doubled. Every path must have
// passed DepfileProblem.
std::string DependencyLine(const std::string& target, const std::vector<std::string>& inputs);

} // namespace dotforge::cli
