// The inner loop of the two text listings: full data lines of sixteen values. Internal to the core; a header
// of its own so that the tests can hold every variant against the plain rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dotforge {

// Formats `lines` full data lines from the 16 x lines values at `values` and returns the end of the last one.
// C array: each line is CR LF, seven spaces and "0xHH," per value (89 bytes, every value with its comma).
// Asm listing: CR LF, seven spaces, "db " and "HHh," per value but the last, which has no comma (75 bytes).
// Digits are upper case. May write up to 16 bytes past the end it returns.
using LinesFormatter = char* (*)(const std::uint8_t* values, std::size_t lines, char* out);

struct LinesFormatters {
    const char* name;
    LinesFormatter cArray;
    LinesFormatter asmListing;
};

// Every variant this processor can run, the portable one first; the writers use the last.
std::span<const LinesFormatters> UsableLinesFormatters();

} // namespace dotforge
