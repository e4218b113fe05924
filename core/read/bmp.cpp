#include "core/read/bmp.h"

#include "core/errors.h"

#include <algorithm>
#include <limits>
#include <optional>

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
// biSizeImage, the resolutions and biClrImportant do not matter: only the pixels and their colours are used.

constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
// The masks of BI_BITFIELDS: red, green and blue behind a 40-byte header, in the header from 52 bytes on, and
// alpha after them from 56 bytes on (BITMAPV4HEADER: bV4RedMask and the ones after it).
constexpr std::size_t biRedMask = 40;
constexpr std::uint32_t kMasksInHeaderSize = 52, kAlphaMaskInHeaderSize = 56;

struct Header {
    std::uint32_t size = 0;
    std::uint64_t offBits = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative for top-down rows
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint64_t colours = 0;     // entries in the colour table
    std::uint64_t colourEntry = 4; // bytes per colour table entry
};

// The file and bitmap headers, checked for what every form needs. Nothing for an empty file and for a header
// size this reader does not know: no form is read from those.
std::optional<Header> ReadHeader(ByteSource& source) {
    if (source.Size() == 0) {
        return std::nullopt; // an empty picture, which has no form
    }
    const auto fileHeader = source.Read(0, kFileHeaderSize);
    if (fileHeader[bfType] != 'B' || fileHeader[bfType + 1] != 'M') {
        throw EInvalidGraphic();
    }
    Header h;
    h.offBits = U32(fileHeader, bfOffBits);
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
        return std::nullopt; // a header this reader does not know
    }
    if (h.planes != 1 || h.width < 0 || h.height == std::numeric_limits<std::int32_t>::min()) {
        throw EInvalidGraphic();
    }
    return h;
}

struct TablePlace {
    std::uint64_t start = 0;
    std::uint32_t entries = 0;
};

// The colour table of an indexed picture stands at `start`, behind the headers. A file that ends inside it is
// damaged; pixel rows start at bfOffBits, which may cut a table that claims more entries short. With
// `indexed` false the table is not read, but the pixels must still start behind the headers.
TablePlace PlaceTable(const Header& h, std::uint64_t start, std::uint64_t fileSize, bool indexed) {
    std::uint64_t colours = h.colours;
    if (indexed) {
        if (colours > 256) {
            throw EInvalidGraphic();
        }
        if (colours == 0) {
            colours = std::uint64_t{1} << h.bitCount;
        }
    }
    if (h.offBits < start) {
        throw EInvalidGraphic(); // pixels inside the headers
    }
    if (!indexed) {
        return {start, 0};
    }
    const std::uint64_t end = std::min(start + colours * h.colourEntry, h.offBits);
    if (fileSize < end) {
        throw EReadError();
    }
    return {start, static_cast<std::uint32_t>((end - start) / h.colourEntry)};
}

// How the pixels of a header's bit count and compression are coded, or nothing for a form not read here.
std::optional<BmpCoding> CodingOf(const Header& h) {
    switch (h.compression) {
    case BI_RGB:
        switch (h.bitCount) {
        case 1:
        case 4:
        case 8:
            return BmpCoding::Indexed;
        case 16:
        case 32:
            return BmpCoding::Masked;
        case 24:
            return BmpCoding::Bgr;
        default:
            return std::nullopt;
        }
    case BI_RLE8:
        return h.bitCount == 8 ? std::optional(BmpCoding::Rle8) : std::nullopt;
    case BI_RLE4:
        return h.bitCount == 4 ? std::optional(BmpCoding::Rle4) : std::nullopt;
    case BI_BITFIELDS:
        return h.bitCount == 16 || h.bitCount == 32 ? std::optional(BmpCoding::Masked) : std::nullopt;
    default:
        return std::nullopt; // JPEG, PNG and the other compressions
    }
}

} // namespace

BmpPicture ReadBmpHeaders(ByteSource& source) {
    BmpPicture picture;
    const std::optional<Header> h = ReadHeader(source);
    if (!h || h->bitCount != 8 || h->compression != BI_RGB) {
        return picture;
    }
    // Its colours are never used here, but the table must be whole up to the pixel rows.
    const std::uint64_t fileSize = source.Size();
    const TablePlace table = PlaceTable(*h, kFileHeaderSize + static_cast<std::uint64_t>(h->size), fileSize, true);

    picture.eightBit = true;
    picture.tableOffset = table.start;
    picture.tableEntrySize = static_cast<std::uint32_t>(h->colourEntry);
    picture.tableEntries = table.entries;
    picture.width = static_cast<std::int32_t>(h->width);
    picture.topDown = h->height < 0;
    picture.height = static_cast<std::int32_t>(h->height < 0 ? -h->height : h->height);
    picture.pixelOffset = h->offBits;
    picture.stride = (static_cast<std::uint64_t>(picture.width) * 8 + 31) / 32 * 4;
    const std::uint64_t area = picture.PixelAreaLength();
    if (area > 0 && (h->offBits > fileSize || area > fileSize - h->offBits)) {
        throw EReadError(); // the pixel rows end before the last one; no pixel is ever made up
    }
    return picture;
}

BmpColourHeaders ReadBmpColourHeaders(ByteSource& source) {
    BmpColourHeaders bmp;
    const std::optional<Header> h = ReadHeader(source);
    const std::optional<BmpCoding> coding = h ? CodingOf(*h) : std::nullopt;
    if (!coding) {
        return bmp;
    }
    const bool runs = *coding == BmpCoding::Rle8 || *coding == BmpCoding::Rle4;
    if (runs && h->height < 0) {
        throw EInvalidGraphic(); // run-length rows go bottom-up only
    }
    std::uint64_t tableStart = kFileHeaderSize + static_cast<std::uint64_t>(h->size);
    if (*coding == BmpCoding::Masked) {
        if (h->compression == BI_RGB) {
            // The fixed layouts: 5-5-5 in 16 bits, and blue, green, red and an unused byte in 32.
            bmp.masks = h->bitCount == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                          : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0};
        } else if (h->size >= kMasksInHeaderSize) {
            const std::size_t count = h->size >= kAlphaMaskInHeaderSize ? 4 : 3;
            const auto masks = source.Read(kFileHeaderSize + biRedMask, count * 4);
            for (std::size_t i = 0; i < count; ++i) {
                bmp.masks[i] = U32(masks, i * 4);
            }
        } else {
            const auto masks = source.Read(tableStart, 12);
            for (std::size_t i = 0; i < 3; ++i) {
                bmp.masks[i] = U32(masks, i * 4);
            }
            tableStart += 12;
        }
    }
    const bool indexed = *coding == BmpCoding::Indexed || runs;
    const TablePlace table = PlaceTable(*h, tableStart, source.Size(), indexed);

    bmp.coding = *coding;
    bmp.bitCount = h->bitCount;
    bmp.width = static_cast<std::int32_t>(h->width);
    bmp.topDown = h->height < 0;
    bmp.height = static_cast<std::int32_t>(h->height < 0 ? -h->height : h->height);
    bmp.pixelOffset = h->offBits;
    bmp.stride = (static_cast<std::uint64_t>(bmp.width) * h->bitCount + 31) / 32 * 4;
    bmp.tableOffset = table.start;
    bmp.tableEntries = table.entries;
    bmp.tableEntrySize = static_cast<std::uint32_t>(h->colourEntry);
    return bmp;
}

} // namespace dotforge
