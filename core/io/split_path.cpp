#include "core/io/split_path.h"

namespace dotforge {

namespace {

constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxComponent = 255;
constexpr std::size_t kMaxDrive = 2;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// The first `limit` bytes of text, moved back to the start of a UTF-8 sequence that the limit would cut.
// Stray continuation bytes that belong to no sequence count as characters of their own.
std::string_view Cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    if (IsContinuation(static_cast<unsigned char>(text[end]))) {
        for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
            const auto c = static_cast<unsigned char>(text[end - back]);
            if (!IsContinuation(c)) {
                if (SequenceLength(c) > back) {
                    end -= back;
                }
                break;
            }
        }
    }
    return text.substr(0, end);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

PathParts SplitPath(std::string_view path) {
    path = Cut(path, kMaxPath);
    PathParts parts;

    // A colon is a drive's only as the second character.
    std::size_t rest = 0;
    if (path.size() >= 2 && path[1] == ':') {
        rest = kMaxDrive;
        parts.drive = std::string(path.substr(0, rest));
    }

    // UTF-8 continuation bytes never equal a dot or a separator, so a byte walk finds the real ones.
    std::size_t componentStart = rest;
    for (std::size_t i = path.size(); i > rest; --i) {
        if (IsSeparator(path[i - 1])) {
            componentStart = i;
            break;
        }
    }
    const std::string_view component = path.substr(componentStart);
    std::string_view directory = path.substr(rest, componentStart - rest);
    std::string_view name = component;
    std::string_view extension;
    if (component == "." || component == "..") {
        directory = path.substr(rest);
        name = {};
    } else if (const std::size_t dot = component.rfind('.'); dot != std::string_view::npos) {
        name = component.substr(0, dot);
        extension = component.substr(dot);
    }

    parts.directory = std::string(Cut(directory, kMaxComponent));
    parts.name = std::string(Cut(name, kMaxComponent));
    parts.extension = std::string(Cut(extension, kMaxComponent));
    return parts;
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
    const PathParts parts = SplitPath(path);
    return parts.drive + parts.directory + parts.name + std::string(extension);
}

std::string DeriveTargetName(std::string_view sourcePath) {
    return ReplaceExtension(sourcePath, ".lcm");
}

} // namespace dotforge
