#include "depfile.h"

namespace dotforge::cli {

namespace {

std::optional<std::string> Escaped(const std::string& path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        switch (c) {
        case '\n':
        case '\r':
            return std::nullopt;
        case ' ':
        case '\t':
            // The backslashes already written just before would otherwise escape each other, not the space.
            for (std::size_t j = i; j > 0 && path[j - 1] == '\\'; --j) {
                out += '\\';
            }
            out += '\\';
            out += c;
            break;
        case '#':
            out += "\\#";
            break;
        case '$':
            out += "$$";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::optional<std::string> DependencyLine(const std::string& target, const std::vector<std::string>& inputs) {
    std::optional<std::string> line = Escaped(target);
    if (!line) {
        return std::nullopt;
    }
    *line += ':';
    for (const std::string& input : inputs) {
        const std::optional<std::string> escaped = Escaped(input);
        if (!escaped) {
            return std::nullopt;
        }
        *line += ' ' + *escaped;
    }
    *line += '\n';
    return line;
}

} // namespace dotforge::cli
