// Windows only: the system takes file names and command lines in UTF-16, while the core and the CLI hold every
// path as the UTF-8 bytes the user gave, as on Linux. These turn one into the other at the system's edge.
#pragma once

#ifdef _WIN32

#include <optional>
#include <string>
#include <string_view>

namespace dotforge {

// The UTF-16 form of a UTF-8 path; empty when the bytes are not UTF-8 or hold a NUL, which no Windows file name
// can: such a path names no file.
std::optional<std::wstring> WidePath(std::string_view utf8);

// UTF-8 from UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view wide);

} // namespace dotforge

#endif
