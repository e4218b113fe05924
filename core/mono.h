// Monochrome page layout: one byte per column of an 8-row page, bit 0 the top row; index 255 is unlit.
#pragma once

#include <cstdint>

namespace dotforge {

// Pages of eight rows that a picture of the given height needs, the last one possibly partial.
constexpr std::int32_t PagesFor(std::int32_t height) {
    return height / 8 + (height % 8 != 0 ? 1 : 0);
}

// Sets PageCount and overwrites all of ModuleData from PixelBuffer, ImageWidth and ImageHeight.
void PackMonoPages();

} // namespace dotforge
