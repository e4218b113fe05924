// Laying a picture out for a module. The 256-colour module takes the indices as they are; the monochrome
// module takes one byte per column of an 8-row page, bit 0 the top row, pages from the top, columns from the
// left, with index 255 an unlit pixel and every other index a lit one.
#pragma once

#include "core/kinds.h"
#include "core/picture.h"

#include <cstddef>
#include <cstdint>

namespace dotforge {

// Pages of eight rows that a picture of the given height needs, the last one possibly partial.
constexpr std::int32_t PagesFor(std::int32_t height) {
    return height / 8 + (height % 8 != 0 ? 1 : 0);
}

// Bytes the module's layout of a width x height picture takes: width x height for the 256-colour module,
// PagesFor(height) x width for the monochrome one. Width and height are never negative here.
constexpr std::size_t LaidOutSize(Module module, std::int32_t width, std::int32_t height) {
    const auto rows = static_cast<std::size_t>(module == Module::Mono ? PagesFor(height) : height);
    return static_cast<std::size_t>(width) * rows;
}

// The 256-colour layout: the width x height indices, copied to the start of `into`; the rest is not touched.
ModuleView CopyIndices(const Picture& picture, PictureStore into);

// The monochrome layout: PagesFor(height) x width bytes at the start of `into`, every byte after them 0.
ModuleView PackMonoPages(const Picture& picture, PictureStore into);

// True when some pixel of the picture has index 255, the one the monochrome module leaves unlit.
bool HasUnlitIndex(const Picture& picture);

// The layout of the module, as its row of the table names it.
ModuleView LayOut(const Picture& picture, Module module, PictureStore into);

} // namespace dotforge
