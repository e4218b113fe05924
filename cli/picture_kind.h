// What kind of picture a file holds, by its first bytes: to tell a user who gives dotforge-cli a JPEG, say, which
// kinds it reads, and one who gives decode a picture that it wants module data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dotforge::cli {

// "BMP", "PNG", "JPEG", "GIF", "WebP" or "TIFF" by the bytes a file of that kind starts with; empty for anything
// else. BMP and PNG are the kinds dotforge-cli reads; the others it only names.
std::string_view PictureKind(std::span<const std::uint8_t> start);

// The same for the first bytes of the file at `path`; empty too when it cannot be read.
std::string_view PictureKindOfFile(const std::string& path);

// Whether dotforge-cli reads pictures of the kind.
bool IsReadKind(std::string_view kind);

} // namespace dotforge::cli
