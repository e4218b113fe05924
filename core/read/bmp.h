// The Windows BMP reader: checks a file's headers against the bytes present and says where the palette
// indices and the colour table of an 8-bit picture are, or how the pixels of any form read in colour are coded.
// It reads no pixel and allocates nothing.
#pragma once

#include "core/io/byte_source.h"

#include <array>
#include <cstdint>

namespace dotforge {

struct BmpPicture {
    // True when the file holds an uncompressed picture of 8 bits per pixel; every other readable bitmap
    // (other depths, run-length or other compression, unknown header sizes, an empty file) is false.
    bool eightBit = false;
    std::int32_t width = 0;        // pixels, never negative
    std::int32_t height = 0;       // rows, never negative, also for a top-down file
    bool topDown = false;          // row 0 of the file is the top row
    std::uint64_t pixelOffset = 0; // file offset of the first stored row
    std::uint64_t stride = 0;      // bytes per stored row, padded to a multiple of 4
    std::uint64_t tableOffset = 0; // file offset of the colour table
    std::uint32_t tableEntries = 0; // colour table entries wholly before the pixel rows, at most 256
    std::uint32_t tableEntrySize = 4; // bytes per entry: blue, green, red (and a reserved byte but in a core header)

    // Bytes from pixelOffset that hold every row's pixels (the last row's padding may be missing).
    std::uint64_t PixelAreaLength() const {
        return width == 0 || height == 0 ? 0 : stride * static_cast<std::uint64_t>(height - 1) + width;
    }
};

// Raises EReadError when the file ends before its headers, its colour table or its pixel rows do, and
// EInvalidGraphic when it is not a BMP file or its headers contradict themselves.
BmpPicture ReadBmpHeaders(ByteSource& source);

enum class BmpCoding {
    Other,   // a form not read in colour: another bit count or compression, an unknown header, an empty file
    Indexed, // 1, 4 or 8 bits a pixel through the colour table, uncompressed
    Rle8,    // run-length coded indices of 8 bits
    Rle4,    // run-length coded indices of 4 bits
    Masked,  // 16 or 32 bits a pixel, each channel under its mask
    Bgr,     // 24 bits a pixel: blue, green, red
};

// A bitmap's headers as the colour intake reads them.
struct BmpColourHeaders {
    BmpCoding coding = BmpCoding::Other;
    std::uint16_t bitCount = 0;
    std::int32_t width = 0;        // pixels, never negative
    std::int32_t height = 0;       // rows, never negative, also for a top-down file
    bool topDown = false;          // row 0 of the file is the top row; never for the run-length forms
    std::uint64_t pixelOffset = 0; // file offset of the first stored row, or of the runs
    std::uint64_t stride = 0;      // bytes per stored row of an uncompressed form, padded to a multiple of 4
    std::uint64_t tableOffset = 0; // the colour table of the indexed and run-length forms, as in BmpPicture
    std::uint32_t tableEntries = 0;
    std::uint32_t tableEntrySize = 4;
    // Masked: red, green, blue and alpha. Without bit fields, 5-5-5 in 16 bits and blue, green, red and an
    // unused byte in 32; an alpha mask of 0 means every pixel is opaque.
    std::array<std::uint32_t, 4> masks{};

    // Bytes that hold one row's pixels, without the padding.
    std::uint64_t RowBytes() const { return (static_cast<std::uint64_t>(width) * bitCount + 7) / 8; }
    // Bytes from pixelOffset that hold every row of an uncompressed form (the last row's padding may be missing).
    std::uint64_t PixelAreaLength() const {
        return width == 0 || height == 0 ? 0 : stride * static_cast<std::uint64_t>(height - 1) + RowBytes();
    }
};

// The headers of any form the colour intake reads, with the same checks and failures as ReadBmpHeaders but
// for the pixels: the caller checks the size first, then whether the file holds the rows. A run-length form
// stored top-down raises EInvalidGraphic.
BmpColourHeaders ReadBmpColourHeaders(ByteSource& source);

} // namespace dotforge
