#include "core/prepare/colour_image.h"

#include "core/read/bmp.h"
#include "core/read/forms.h"
#include "core/read/readers.h"
#include "core/errors.h"
#include "core/read/png.h"
#include "core/read/png_read.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <span>
#include <utility>

namespace dotforge {

namespace {

// The PNG rows are decoded straight into the pixels, four bytes each in this order.
static_assert(sizeof(Rgba) == 4 && offsetof(Rgba, red) == 0 && offsetof(Rgba, green) == 1 &&
              offsetof(Rgba, blue) == 2 && offsetof(Rgba, alpha) == 3);

constexpr Rgba kBlack{0, 0, 0, 255};

// Both sides and the pixels as held here, from numbers as large as any header can state.
bool WithinLimits(std::uint64_t width, std::uint64_t height) {
    const auto side = static_cast<std::uint64_t>(kMaxColourSide);
    return width <= side && height <= side && width * height * sizeof(Rgba) <= kMaxColourBytes;
}

// The size alone, and whether it is refused. Nothing has been allocated for the pixels yet.
ColourLoadResult Sized(std::int32_t width, std::int32_t height) {
    ColourLoadResult result;
    result.image.width = width;
    result.image.height = height;
    if (!WithinLimits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
        result.refusal = Outcome::TooLarge;
    }
    return result;
}

std::size_t PixelCount(const ColourImage& image) {
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

// ---- BMP

// Every index's colour: the table's entries, black past them, all opaque (the table's reserved byte is no alpha).
using Palette = std::array<Rgba, 256>;

Palette ReadPalette(ByteSource& source, const BmpColourHeaders& bmp) {
    Palette palette;
    palette.fill(kBlack);
    if (bmp.tableEntries == 0) {
        return palette;
    }
    const auto bytes = source.Read(bmp.tableOffset, std::size_t{bmp.tableEntries} * bmp.tableEntrySize);
    for (std::size_t i = 0; i < bmp.tableEntries; ++i) {
        const std::uint8_t* entry = bytes.data() + i * bmp.tableEntrySize; // stored blue, green, red
        palette[i] = Rgba{entry[2], entry[1], entry[0], 255};
    }
    return palette;
}

// One channel of a masked pixel, scaled to 8 bits as v * 255 / max rounded to the nearest, where max is the
// mask shifted down. That one rule is exact for fields of any width, wider than 8 bits or with holes in the
// mask too, where copying the top bits down would need a rule for each; 5 and 6 bits land where bit
// replication puts them but for a few values one step apart.
class Channel {
public:
    Channel(std::uint32_t mask, std::uint8_t absent)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), max_(mask >> shift_), absent_(absent) {}

    std::uint8_t Of(std::uint32_t pixel) const {
        if (max_ == 0) {
            return absent_;
        }
        const std::uint64_t v = (pixel & mask_) >> shift_;
        if (max_ == 255) {
            return static_cast<std::uint8_t>(v);
        }
        return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
    std::uint8_t absent_;
};

// The pixels of one stored row of an uncompressed form into `into`, `width` of them.
class RowDecoder {
public:
    RowDecoder(const BmpColourHeaders& bmp, const Palette& palette)
        : bmp_(bmp), palette_(palette), red_(bmp.masks[0], 0), green_(bmp.masks[1], 0), blue_(bmp.masks[2], 0),
          alpha_(bmp.masks[3], 255) {}

    void Decode(std::span<const std::uint8_t> row, Rgba* into) const {
        const std::size_t width = static_cast<std::size_t>(bmp_.width);
        switch (bmp_.coding) {
        case BmpCoding::Indexed:
            for (std::size_t x = 0; x < width; ++x) {
                into[x] = palette_[IndexAt(row, x)];
            }
            break;
        case BmpCoding::Bgr:
            for (std::size_t x = 0; x < width; ++x) {
                into[x] = Rgba{row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
            }
            break;
        case BmpCoding::Masked:
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t bytes = bmp_.bitCount / 8u; // 2 or 4, little-endian
                std::uint32_t pixel = 0;
                for (std::size_t i = 0; i < bytes; ++i) {
                    pixel |= static_cast<std::uint32_t>(row[x * bytes + i]) << (8 * i);
                }
                into[x] = Rgba{red_.Of(pixel), green_.Of(pixel), blue_.Of(pixel), alpha_.Of(pixel)};
            }
            break;
        default:
            break; // the run-length forms have no rows of their own
        }
    }

private:
    // Pixels narrower than a byte are packed from its top bits down.
    std::uint8_t IndexAt(std::span<const std::uint8_t> row, std::size_t x) const {
        switch (bmp_.bitCount) {
        case 1:
            return static_cast<std::uint8_t>(row[x / 8] >> (7 - x % 8) & 1);
        case 4:
            return static_cast<std::uint8_t>(row[x / 2] >> (x % 2 == 0 ? 4 : 0) & 15);
        default:
            return row[x];
        }
    }

    const BmpColourHeaders& bmp_;
    const Palette& palette_;
    Channel red_, green_, blue_, alpha_;
};

void DecodeRows(ByteSource& source, const BmpColourHeaders& bmp, const Palette& palette, ColourImage& image) {
    const RowDecoder decoder(bmp, palette);
    const std::size_t rowBytes = static_cast<std::size_t>(bmp.RowBytes());
    for (std::int32_t stored = 0; stored < image.height; ++stored) {
        const std::int32_t y = bmp.topDown ? stored : image.height - 1 - stored;
        // One row at a time: at most 32 KiB, within the file reader's window.
        const auto row = source.Read(bmp.pixelOffset + static_cast<std::uint64_t>(stored) * bmp.stride, rowBytes);
        decoder.Decode(row, image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width));
    }
}

// The runs' bytes, from their offset to the end of the source, read a piece at a time so that no read is
// larger than the file reader's window. Running out raises EReadError.
class RunBytes {
public:
    RunBytes(ByteSource& source, std::uint64_t from) : source_(source), at_(from) {}

    std::uint8_t Next() {
        if (next_ == piece_.size()) {
            const std::uint64_t left = source_.Size() - std::min(at_, source_.Size());
            if (left == 0) {
                throw EReadError(); // the runs end before their end-of-bitmap code
            }
            piece_ = source_.Read(at_, static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece)));
            at_ += piece_.size();
            next_ = 0;
        }
        return piece_[next_++];
    }

private:
    static constexpr std::size_t kPiece = 4096;
    ByteSource& source_;
    std::uint64_t at_;
    std::span<const std::uint8_t> piece_;
    std::size_t next_ = 0;
};

// BI_RLE8 and BI_RLE4, bottom-up. A pair of bytes is either a run (a count, then the index, or in 4 bits two
// indices taken in turn) or, with a count of 0, a code: 0 ends the line, 1 the bitmap, 2 moves right and up by
// the next two bytes, and 3 or more is that many indices stored as they are, padded to a whole 16-bit word.
// Pixels no run reaches keep index 0. Some writers code every row a few pixels wider than the picture, so the
// pixels a run puts past the end of its row are dropped, as are those of any run after it, until the end of
// line starts the next row. A run in a row past the top, or a move out of the picture, makes the file invalid:
// nothing is wrapped into another row.
void DecodeRuns(ByteSource& source, const BmpColourHeaders& bmp, const Palette& palette, ColourImage& image) {
    const bool four = bmp.coding == BmpCoding::Rle4;
    const std::uint64_t width = static_cast<std::uint64_t>(image.width);
    const std::uint64_t height = static_cast<std::uint64_t>(image.height);
    std::fill(image.pixels.begin(), image.pixels.end(), palette[0]);
    RunBytes in(source, bmp.pixelOffset);
    std::uint64_t x = 0;   // never past the width
    std::uint64_t row = 0; // stored row, the bottom one first
    // Where a run of `count` starts, and how many of its pixels lie within the row.
    const auto room = [&](std::uint64_t count) {
        if (row >= height) {
            throw EInvalidGraphic();
        }
        return std::pair{image.pixels.data() + (height - 1 - row) * width + x, std::min(count, width - x)};
    };
    for (;;) {
        const std::uint8_t count = in.Next();
        const std::uint8_t value = in.Next();
        if (count > 0) {
            const auto [into, kept] = room(count);
            const Rgba first = palette[four ? value >> 4 : value];
            const Rgba second = palette[four ? value & 15 : value];
            for (std::uint64_t i = 0; i < kept; ++i) {
                into[i] = i % 2 == 0 ? first : second;
            }
            x += kept;
            continue;
        }
        if (value == 0) { // end of line
            if (row >= height) {
                throw EInvalidGraphic();
            }
            ++row;
            x = 0;
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta
            const std::uint8_t right = in.Next();
            const std::uint8_t up = in.Next();
            if (right > width - x || up > height - row) {
                throw EInvalidGraphic();
            }
            x += right;
            row += up;
        } else { // absolute: every index is read, those past the row's end dropped
            const auto [into, kept] = room(value);
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            std::uint8_t packed = 0;
            for (std::uint64_t i = 0; i < value; ++i) {
                std::uint8_t index = 0;
                if (!four) {
                    index = in.Next();
                } else if (i % 2 == 0) {
                    packed = in.Next();
                    index = static_cast<std::uint8_t>(packed >> 4);
                } else {
                    index = static_cast<std::uint8_t>(packed & 15);
                }
                if (i < kept) {
                    into[i] = palette[index];
                }
            }
            if (bytes % 2 != 0) {
                in.Next();
            }
            x += kept;
        }
    }
}

} // namespace

ColourLoadResult LoadColourBmp(ByteSource& source) {
    const BmpColourHeaders bmp = ReadBmpColourHeaders(source);
    if (bmp.coding == BmpCoding::Other) {
        ColourLoadResult refused;
        refused.refusal = Outcome::NotEightBit;
        return refused;
    }
    ColourLoadResult result = Sized(bmp.width, bmp.height);
    if (!result.Accepted()) {
        return result;
    }
    // Before anything is allocated: the rows of an uncompressed form are all in the file, and the runs have at
    // least the two bytes of a code. No pixel is ever made up from a file that ends early.
    const std::uint64_t fileSize = source.Size();
    const bool runs = bmp.coding == BmpCoding::Rle8 || bmp.coding == BmpCoding::Rle4;
    const std::uint64_t needed = runs ? 2 : bmp.PixelAreaLength();
    if (needed > 0 && (bmp.pixelOffset > fileSize || needed > fileSize - bmp.pixelOffset)) {
        throw EReadError();
    }
    ColourImage& image = result.image;
    if (PixelCount(image) == 0) {
        return result; // no row to read, as the indexed intake reads none
    }
    const bool indexed = runs || bmp.coding == BmpCoding::Indexed;
    const Palette palette = indexed ? ReadPalette(source, bmp) : Palette{};
    image.pixels.resize(PixelCount(image));
    if (runs) {
        DecodeRuns(source, bmp, palette, image);
    } else {
        DecodeRows(source, bmp, palette, image);
    }
    return result;
}

// ---- PNG

namespace {

struct PngColour {
    ColourImage image;
    bool tooLarge = false;
};

// From the signature to IEND, under PngRead's error handling: nothing in this frame has a destructor. libpng's
// transforms make 8-bit RGBA of every colour type and depth: palette to RGB, tRNS to alpha, grey widened to 8
// bits and to RGB, 16-bit samples cut to their top byte, and alpha 255 added where there is none. No gamma or
// colour space is applied, whatever chunks the file has.
void DecodeColour(png_structp png, png_infop info, void* context) {
    PngColour& decoded = *static_cast<PngColour*>(context);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    decoded.image.width = static_cast<std::int32_t>(width);
    decoded.image.height = static_cast<std::int32_t>(height);
    if (!WithinLimits(width, height)) {
        decoded.tooLarge = true;
        return;
    }
    const int colourType = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (transparency) {
        png_set_tRNS_to_alpha(png);
    }
    png_set_strip_16(png); // the top byte, as the pixels promise; not rounded
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    decoded.image.pixels.resize(PixelCount(decoded.image));
    // Each pass of an interlaced picture put over the last by libpng, and the rest of the file up to IEND, as the
    // indexed reader checks it.
    PngRead::ReadImage(png, info, reinterpret_cast<png_bytep>(decoded.image.pixels.data()),
                       static_cast<std::size_t>(width) * sizeof(Rgba));
}

} // namespace

ColourLoadResult LoadColourPng(ByteSource& source) {
    PngColour decoded;
    PngRead(source).Run(DecodeColour, &decoded);
    ColourLoadResult result;
    result.image = std::move(decoded.image);
    if (decoded.tooLarge) {
        result.refusal = Outcome::TooLarge;
    }
    return result;
}

ColourLoadResult LoadColourImage(ByteSource& source) {
    // By the first bytes, as LoadPicture tells them apart.
    const ReaderRow* kind = KindOf(source);
    return (kind != nullptr && kind->colour != nullptr ? kind->colour : LoadColourBmp)(source);
}

std::optional<ColourForm> ReadColourForm(ByteSource& source) {
    // By the first bytes, as LoadColourImage tells them apart; headers that end early or contradict themselves
    // state no form.
    try {
        if (StartsWithPngSignature(source)) {
            if (!StartsWithValidPngHeader(source)) {
                return std::nullopt;
            }
            const auto size = source.Read(16, 8); // IHDR's width and height, big-endian
            const auto big32 = [&](std::size_t at) {
                return std::uint32_t{size[at]} << 24 | std::uint32_t{size[at + 1]} << 16 |
                       std::uint32_t{size[at + 2]} << 8 | size[at + 3];
            };
            return ColourForm{big32(0), big32(4)};
        }
        const BmpColourHeaders bmp = ReadBmpColourHeaders(source);
        if (bmp.coding == BmpCoding::Other) {
            return std::nullopt;
        }
        return ColourForm{static_cast<std::uint32_t>(bmp.width), static_cast<std::uint32_t>(bmp.height),
                          bmp.coding == BmpCoding::Rle8 || bmp.coding == BmpCoding::Rle4};
    } catch (const Exception&) {
        return std::nullopt;
    }
}

bool ColourIntakeTakesForm(ByteSource& source) {
    return ReadColourForm(source).has_value();
}

ColourLoadResult LoadColourImageFile(const std::string& path) {
    FileSource source(path);
    return LoadColourImage(source);
}

} // namespace dotforge
