// What dotforge-cli prints about paths: any byte but '\0' may be in one, and a name made to hold escape
// sequences must not take over the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace dotforge::cli {

// The text with control characters (C0, DEL and the C1 range) and bytes that are not well-formed UTF-8 written
// as escapes, \n or \x1b, the way the GNU tools quote; everything else, Chinese included, as it is.
std::string ForTerminal(std::string_view text);

// The columns a UTF-8 text takes on a terminal: two for a character of the wide East Asian ranges (the Chinese
// messages), one for any other.
std::size_t Columns(std::string_view text);

// One line on standard error: what went wrong (or what to heed), behind the path it concerns.
void Complain(std::string_view path, std::string_view text);

} // namespace dotforge::cli
