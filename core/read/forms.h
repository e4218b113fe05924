// The readers of each kind of file, as the table in readers.cpp names them. Only the readers and the table include
// this; callers go through the table (readers.h) or the intakes that use it.
#pragma once

#include "core/io/byte_source.h"
#include "core/prepare/colour_image.h"
#include "core/read/load_result.h"

#include <cstdint>
#include <span>

namespace dotforge {

// The indexed intake of a BMP file: 8 bits a pixel, uncompressed; every other form refused as NotEightBit, and a
// file that is no bitmap at all EInvalidGraphic (intake.cpp).
LoadResult LoadBmp(ByteSource& source, PictureStore pixels);

// Every BMP and PNG form read in colour (colour_intake.cpp).
ColourLoadResult LoadColourBmp(ByteSource& source);
ColourLoadResult LoadColourPng(ByteSource& source);

// The colours of each kind of palette file, its whole bytes given (palette_file.cpp).
bool IsGimpPalette(std::span<const std::uint8_t> start);
bool IsJascPalette(std::span<const std::uint8_t> start);
PaletteRead ReadGimpPalette(std::span<const std::uint8_t> bytes);
PaletteRead ReadJascPalette(std::span<const std::uint8_t> bytes);
PaletteRead ReadBmpPalette(std::span<const std::uint8_t> bytes);
PaletteRead ReadPngPalette(std::span<const std::uint8_t> bytes);

} // namespace dotforge
