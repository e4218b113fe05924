// Reading module data back from the two text listings that Dotforge writes, the Asm listing in each of its
// syntaxes. The reader takes what the writers make and what an editor or another tool may have made of it: LF
// line ends, another array name or label, lower-case hex digits, other whitespace between the tokens, a comma
// after the last C value. Anything else is an error that points at the first character it cannot take. A panel module's listing names the module after
// the size in its header (/* 128 x 64 rgb565 */); a header without a name is the data of one of the main form's
// two modules, told apart by its size.
#pragma once

#include "core/kinds.h"
#include "core/picture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge {

// The most values a listing may declare: the main form's modules' data never exceeds the picture store, and a
// panel module's never its largest picture of three bytes a pixel.
inline constexpr std::int32_t kMaxListingValues = static_cast<std::int32_t>(kBufferSize);
inline constexpr std::int32_t kMaxPanelListingValues = kMaxPanelSide * kMaxPanelSide * 3;

struct ModuleListing {
    Format format = Format::C; // C or Asm
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t declaredSize = 0; // the size the header names; always the number of bytes
    std::optional<Module> module;  // the module the header names; empty when it names none
    std::vector<std::uint8_t> bytes;

    ModuleView View() const { return {width, height, bytes}; }
};

// Where a listing stops making sense: the 1-based line and column of the first character the reader cannot
// take (one past the last character when the text ends too soon), and what it expected there.
struct ListingError {
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::string expected;
    bool operator==(const ListingError&) const = default;
};

// Either the listing or why not: a listing in a file is user input, so its faults are values, not exceptions.
struct ListingRead {
    std::optional<ModuleListing> listing;
    ListingError error; // meaningful only when listing is empty

    bool Ok() const { return listing.has_value(); }
};

// Reads a C or an Asm listing, telling them apart as SniffFormat does. A UTF-8 byte-order mark before it is
// skipped; lines and columns count from the character after it.
ListingRead ReadModuleData(std::string_view text);

// C when the first token is "const" (not followed by ';'), Asm when it is a label followed by ';', Binary for
// anything else: module data in binary has no header, so it is whatever is not a listing.
Format SniffFormat(std::span<const std::uint8_t> bytes);

} // namespace dotforge
