#include "core/bmp.h"

#include "core/errors.h"

#include <algorithm>
#include <limits>

namespace dotforge {

namespace {

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(U32(b, at));
}

// Field offsets as the format's documentation names them (BITMAPFILEHEADER, BITMAPCOREHEADER,
// BITMAPINFOHEADER; the V4 and V5 headers extend the info header and keep these fields where they are).
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t bfType = 0;
constexpr std::size_t bfOffBits = 10;
// bfSize is ignored: writers often get it wrong, and the bytes present are what count.

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::size_t bcWidth = 4, bcHeight = 6, bcPlanes = 8, bcBitCount = 10;

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::size_t biWidth = 4, biHeight = 8, biPlanes = 12, biBitCount = 14, biCompression = 16, biClrUsed = 32;
// biSizeImage, the resolutions and biClrImportant do not matter: only the palette indices are used.

constexpr std::uint32_t BI_RGB = 0;

struct Header {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative for top-down rows
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint64_t colours = 0;     // entries in the colour table
    std::uint64_t colourEntry = 4; // bytes per colour table entry
};

} // namespace

BmpPicture ReadBmpHeaders(ByteSource& source) {
    BmpPicture picture;
    const std::uint64_t fileSize = source.Size();
    if (fileSize == 0) {
        return picture; // an empty picture, which has no 8-bit format
    }

    const auto fileHeader = source.Read(0, kFileHeaderSize);
    if (fileHeader[bfType] != 'B' || fileHeader[bfType + 1] != 'M') {
        throw EInvalidGraphic();
    }
    const std::uint64_t offBits = U32(fileHeader, bfOffBits);

    Header h;
    h.size = U32(source.Read(kFileHeaderSize, 4), 0);
    if (h.size == kCoreHeaderSize) {
        const auto core = source.Read(kFileHeaderSize, kCoreHeaderSize);
        h.width = U16(core, bcWidth);
        h.height = U16(core, bcHeight);
        h.planes = U16(core, bcPlanes);
        h.bitCount = U16(core, bcBitCount);
        h.colourEntry = 3;
    } else if (h.size >= kInfoHeaderSize) {
        const auto info = source.Read(kFileHeaderSize, kInfoHeaderSize);
        h.width = I32(info, biWidth);
        h.height = I32(info, biHeight);
        h.planes = U16(info, biPlanes);
        h.bitCount = U16(info, biBitCount);
        h.compression = U32(info, biCompression);
        h.colours = U32(info, biClrUsed);
    } else {
        return picture; // a header this reader does not know
    }

    if (h.planes != 1 || h.width < 0 || h.height == std::numeric_limits<std::int32_t>::min()) {
        throw EInvalidGraphic();
    }
    if (h.bitCount != 8 || h.compression != BI_RGB) {
        return picture;
    }
    if (h.colours > 256) {
        throw EInvalidGraphic();
    }
    if (h.colours == 0) {
        h.colours = 256;
    }

    // The colour table stands behind the header; its colours are never used, but a file that ends inside
    // it is damaged. Pixel rows start at bfOffBits, which may cut a table that claims more entries short.
    const std::uint64_t tableStart = kFileHeaderSize + static_cast<std::uint64_t>(h.size);
    if (offBits < tableStart) {
        throw EInvalidGraphic(); // pixels inside the headers
    }
    const std::uint64_t tableEnd = std::min(tableStart + h.colours * h.colourEntry, offBits);
    if (fileSize < tableEnd) {
        throw EReadError();
    }

    picture.eightBit = true;
    picture.tableOffset = tableStart;
    picture.tableEntrySize = static_cast<std::uint32_t>(h.colourEntry);
    picture.tableEntries = static_cast<std::uint32_t>((tableEnd - tableStart) / h.colourEntry);
    picture.width = static_cast<std::int32_t>(h.width);
    picture.topDown = h.height < 0;
    picture.height = static_cast<std::int32_t>(h.height < 0 ? -h.height : h.height);
    picture.pixelOffset = offBits;
    picture.stride = (static_cast<std::uint64_t>(picture.width) * 8 + 31) / 32 * 4;
    const std::uint64_t area = picture.PixelAreaLength();
    if (area > 0 && (offBits > fileSize || area > fileSize - offBits)) {
        throw EReadError(); // the pixel rows end before the last one; no pixel is ever made up
    }
    return picture;
}

} // namespace dotforge
