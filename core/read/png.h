// The PNG reader: a palette picture of 1, 2, 4 or 8 bits per pixel, or an 8-bit greyscale one, read into
// storage the caller owns, one palette index a byte. Decoding is libpng's; this file keeps its errors apart
// from ours and decides what is accepted.
#pragma once

#include "core/io/byte_source.h"
#include "core/read/load_result.h"

#include <array>
#include <cstdint>

namespace dotforge {

// The eight bytes every PNG file starts with (PNG, section 5.2).
inline constexpr std::array<std::uint8_t, 8> kPngSignature = {137, 80, 78, 71, 13, 10, 26, 10};

// True when the source starts with the PNG signature. Reads nothing past a shorter source.
bool StartsWithPngSignature(ByteSource& source);

// True when the source starts with the PNG signature and a valid IHDR chunk (its CRC, a size of at least 1 x 1,
// a colour type with one of its bit depths, the one compression and filter method, an interlace method). Reads
// those 33 bytes and no more: nothing about the chunks after it.
bool StartsWithValidPngHeader(ByteSource& source);

// What LoadPicture does for a source that starts with the PNG signature. Palette pictures keep their indices as
// stored and get the PLTE colours; in a greyscale picture the grey value is the index and the colour table is
// the 256-step grey ramp. Every other colour type or bit depth is refused as NotEightBit, and a picture larger
// than 320 x 200 as TooLarge, both decided from the header before any row is decoded. A damaged file (a CRC, the
// compressed data, the chunk order) raises EInvalidGraphic, one that ends early EReadError; `pixels` then stays
// as it was.
LoadResult LoadPng(ByteSource& source, PictureStore pixels);

} // namespace dotforge
