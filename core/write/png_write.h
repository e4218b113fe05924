// Writing PNG files: a preview as it looks, or a picture with its palette indices kept. The bytes depend only on
// the image (and on the zlib the program is built with): no time chunk, a fixed compression level and filters.
#pragma once

#include "core/inspect/preview.h"
#include "core/io/output_stream.h"
#include "core/picture.h"

#include <cstdint>
#include <span>

namespace dotforge {

// An 8-bit RGB PNG of the image, every row filtered by libpng's adaptive choice, which depends on the rows alone.
// Throws std::invalid_argument for an empty image (PNG has no picture of width or height 0) or one whose rgb
// bytes are not width x height x 3; an exception from the stream's Write is passed on once libpng is left;
// a failure of libpng itself is a std::runtime_error with its message.
void WritePngRgb(const RgbImage& image, OutputStream& stream);

// An 8-bit palette PNG of the picture's indices, unfiltered, with a PLTE of all 256 entries: the table's own, the
// entries past its count black, so that every index a picture may hold has a colour and LoadPng reads the same
// indices back. The picture's own colour table is not used. Throws as WritePngRgb does; also for indices fewer
// than width x height.
void WritePngIndexed(const Picture& picture, const ColourTable& table, OutputStream& stream);

// An 8-bit greyscale PNG of `values`, one grey a pixel, `width` a row without gaps, top row first, every row
// filtered as WritePngRgb's. Throws as WritePngRgb does; also for values fewer than width x height.
void WritePngGrey(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> values, OutputStream& stream);

} // namespace dotforge
