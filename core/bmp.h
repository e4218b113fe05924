// The Windows BMP reader: checks a file's headers against the bytes present and says where the palette
// indices and the colour table of an 8-bit picture are. It reads no pixel and allocates nothing.
#pragma once

#include "core/byte_source.h"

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

} // namespace dotforge
