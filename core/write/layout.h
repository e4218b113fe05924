// Laying a picture out for a module. The 256-colour module takes the indices as they are; the monochrome
// module takes one byte per column of an 8-row page, bit 0 the top row, pages from the top, columns from the
// left, with index 255 an unlit pixel and every other index a lit one.
#pragma once

#include "core/picture.h"

#include <cstddef>
#include <cstdint>

namespace dotforge {

// Pages of eight rows that a picture of the given height needs, the last one possibly partial.
constexpr std::int32_t PagesFor(std::int32_t height) {
    return height / 8 + (height % 8 != 0 ? 1 : 0);
}

// Bytes each layout takes for a width x height picture (never negative sides): width x height indices, or
// PagesFor(height) x width bytes of pages.
constexpr std::size_t CopiedSize(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}
constexpr std::size_t PackedSize(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(PagesFor(height));
}

// The 256-colour layout: the width x height indices, copied to the start of `into`; the rest is not touched.
ModuleView CopyIndices(const Picture& picture, PictureStore into);

// The monochrome layout: PagesFor(height) x width bytes at the start of `into`, every byte after them 0.
ModuleView PackMonoPages(const Picture& picture, PictureStore into);

// True when some pixel of the picture has index 255, the one the monochrome module leaves unlit.
bool HasUnlitIndex(const Picture& picture);

} // namespace dotforge
