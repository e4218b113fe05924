// Intake in colour: every BMP and PNG form read into RGBA, top row first; the run-length forms; the limits,
// decided from the header; damage and early ends; and indexed pictures giving exactly their tables' colours.
#include "core/io/byte_source.h"
#include "core/prepare/colour_image.h"
#include "core/errors.h"
#include "core/read/intake.h"
#include "support/bmp_writer.h"
#include "support/invariants.h"
#include "support/png_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>

namespace dotforge {

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// Rgba. The channels are widened to int because a stream writes an 8-bit integer as a character:
// 65 would come out as A.
inline void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "rgba(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ", " << int{c.alpha} << ")";
}

namespace testing {
namespace {

// The source is built over the caller's bytes, so they have to last until the load returns.
// Refusals come back in the result, whereas damage leaves here as an exception. That is why the
// cases for broken files wrap this call in EXPECT_THROW.
ColourLoadResult Load(const std::vector<std::uint8_t>& file) {
    SpanSource source(file);
    return LoadColourImage(source);
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kYellow{255, 255, 0, 255};

// The picture most cases show: 3 x 2, each pixel another colour, every channel 0 or 255 so that every form
// holds it exactly. As indices, pixel (x, y) is entry y * 3 + x of a six-colour table.
const std::vector<Rgba> kSix = {kRed, kGreen, kBlue, kWhite, kBlack, kYellow};

// Alpha is dropped, since the table entries hold three channels. Whatever is read back through
// such a table is therefore expected with alpha 255, which all of the named colours have.
std::vector<std::array<std::uint8_t, 3>> TableOf(const std::vector<Rgba>& colours) {
    std::vector<std::array<std::uint8_t, 3>> table;
    for (const Rgba& c : colours) {
        table.push_back({c.red, c.green, c.blue});
    }
    return table;
}

// Only x from 0 to 2 and y from 0 to 1 are in range; (2, 1) gives 5, the last entry. The function
// itself is handed to the BMP layout as its pixel callback, so its signature has to stay one that
// callback accepts.
std::uint8_t SixIndex(int x, int y) {
    return static_cast<std::uint8_t>(y * 3 + x);
}

// The expected colour of a pixel in any case that gives no picture of its own. It indexes without
// a check, so it must not be asked about a picture larger than 3 x 2.
Rgba SixAt(int x, int y) {
    return kSix[SixIndex(x, y)];
}

// ---- One picture through every form ------------------------------------------------------------------------

struct FormCase {
    // The name becomes part of the GoogleTest test name, so it has to be unique within its suite
    // and hold only letters, digits and underscores.
    std::string name;
    std::vector<std::uint8_t> file;
    // The default size belongs with an empty `expected`: the fallback colours cover 3 x 2 only, so
    // a case of another size has to bring its own list.
    std::int32_t width = 3;
    std::int32_t height = 2;
    std::vector<Rgba> expected; // top row first; empty: the six colours
};
// Without a printer GoogleTest would show a parameter as a dump of its bytes. The case printers in
// this file give the name alone for that reason.
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

// The common start of the BMP cases: size, header and row order, with the table and indices added
// for depths up to 8. Above 8 bits there is no table and the stored values are still open, so
// SixDirect has to fill in `value` before the file is made.
BmpLayout SixLayout(std::uint32_t header, bool topDown, std::uint16_t bits) {
    BmpLayout layout = MakeLayout(header, topDown, 3, 2);
    layout.bitCount = bits;
    if (bits <= 8) {
        layout.table = TableOf(kSix);
        // The 12-byte core header has no field for a colour count, so the count is left at 0
        // there. The longer headers state the six entries that the table really has.
        layout.colours = header == 12 ? 0 : 6;
        layout.pixel = SixIndex;
    }
    return layout;
}

std::vector<std::uint8_t> SixIndexed(std::uint32_t header, bool topDown, std::uint16_t bits) {
    return MakeBmp(SixLayout(header, topDown, bits));
}

// Direct colour: `pack` turns a colour into the stored value.
std::vector<std::uint8_t> SixDirect(std::uint32_t header, bool topDown, std::uint16_t bits, std::uint32_t compression,
                                    std::vector<std::uint32_t> masks, std::uint32_t (*pack)(Rgba)) {
    // The layout comes without a table, as the depths used here are above 8. `masks` is empty for
    // plain RGB; with bit fields it lists red, green, blue and, where the header has room for it,
    // alpha.
    BmpLayout layout = SixLayout(header, topDown, bits);
    layout.compression = compression;
    layout.masks = std::move(masks);
    // The callback keeps its own copy of the function pointer, so it doesn't depend on this call's
    // parameters still being there when it runs.
    layout.value = [pack](int x, int y) { return pack(SixAt(x, y)); };
    return MakeBmp(layout);
}

// Every channel 0 or 255, so `bits` of it is all ones or all zeros.
std::uint32_t Field(std::uint8_t channel, int bits, int shift) {
    // Field(255, 6, 5) is 63 << 5, or 0x07E0. Any value but 0 counts as full, so a channel of 128
    // would also fill the field; use this only with colours whose channels are 0 or 255.
    return channel == 0 ? 0u : ((1u << bits) - 1) << shift;
}

// Yellow packs to 0x7C00 | 0x03E0 = 0x7FE0. The top bit stays 0 and the picture is still expected
// to be opaque, because plain 16-bit RGB has no alpha.
std::uint32_t Pack555(Rgba c) {
    return Field(c.red, 5, 10) | Field(c.green, 5, 5) | Field(c.blue, 5, 0);
}
// Green has six bits here, which moves red up by one: yellow is 0xF800 | 0x07E0 = 0xFFE0. The
// shifts have to agree with the masks 0xF800, 0x07E0 and 0x001F that the cases pass along.
std::uint32_t Pack565(Rgba c) {
    return Field(c.red, 5, 11) | Field(c.green, 6, 5) | Field(c.blue, 5, 0);
}
// The alpha field is set to 15 for all colours, so that it reads as 255 through the mask 0xF000,
// as the six colours expect.
std::uint32_t Pack4444(Rgba c) {
    return 0xF000 | Field(c.red, 4, 8) | Field(c.green, 4, 4) | Field(c.blue, 4, 0);
}
// Red ends up in bits 16 to 23 and blue in the lowest byte, so kRed is 0xFF0000. This is the order
// of 24-bit and plain 32-bit pixels, which need no masks.
std::uint32_t PackBgr(Rgba c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}
// The fourth byte is not alpha in BI_RGB: a value there changes nothing.
std::uint32_t PackBgrx(Rgba c) {
    return 0x3Cu << 24 | PackBgr(c);
}
// Red in the low byte, alpha in the top one.
std::uint32_t PackRgba(Rgba c) {
    return std::uint32_t{c.alpha} << 24 | std::uint32_t{c.blue} << 16 | std::uint32_t{c.green} << 8 | c.red;
}
// Red in the top byte, junk in the low one that no mask covers.
std::uint32_t PackRgbJunk(Rgba c) {
    return std::uint32_t{c.red} << 24 | std::uint32_t{c.green} << 16 | std::uint32_t{c.blue} << 8 | 0x5A;
}

// The later cases for forms that are not read pass 4, 5, 6 and 0x7FFFFFFF as bare numbers, because
// no layout that should be accepted uses them.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// The six colours as runs, bottom row first: an odd absolute run with its pad byte, end of line, then runs of
// one, end of bitmap.
std::vector<std::uint8_t> SixRle8() {
    BmpLayout layout = SixLayout(40, false, 8);
    layout.compression = BI_RLE8;
    // Traced: 0, 3 opens a stored run of 3, 4, 5, and its odd length calls for the pad byte 0.
    // Then 0, 0 ends the bottom row, the pairs 1, 0 and 1, 1 and 1, 2 paint the top row with 0, 1,
    // 2, and 0, 1 ends the bitmap.
    layout.rawPixels = std::vector<std::uint8_t>{0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1};
    return MakeBmp(layout);
}

// In 4 bits: an absolute run of three indices in two bytes (no pad), end of line, a run of two alternating
// indices and a run of one.
std::vector<std::uint8_t> SixRle4(std::uint32_t header) {
    BmpLayout layout = SixLayout(header, false, 4);
    layout.compression = BI_RLE4;
    // Traced: 0, 3 takes the half bytes 3, 4, 5 from 0x34 and 0x50, the last half byte being
    // unused. After the end of line, 2, 0x01 paints 0 then 1, and 1, 0x20 paints 2 from its high
    // half. Padding goes by the bytes of a stored run and not by its pixels: three pixels fill two
    // bytes, so none follows.
    layout.rawPixels = std::vector<std::uint8_t>{0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 1};
    return MakeBmp(layout);
}

// A 10 x 3 picture of a two-colour table, crossing a byte boundary in every row.
FormCase OneBit(std::uint32_t header, bool topDown) {
    BmpLayout layout = MakeLayout(header, topDown, 10, 3, header == 12 ? 0 : 2);
    layout.bitCount = 1;
    layout.table = TableOf({kBlue, kYellow});
    // The set columns differ from row to row: 0, 4, 8 in the top row, then 1, 5, 9, then 2, 6.
    // Rows in the wrong order or a shift by one pixel therefore show up. Columns 8 and 9 lie in
    // the second byte of a row.
    layout.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 3 + y) % 4 == 0); };
    // The name stays empty here and is filled in by Named. The size has to be given, since the
    // defaults of FormCase are those of the six-colour picture.
    FormCase c{"", MakeBmp(layout), 10, 3, {}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The expectation is drawn from the same callback that filled the file, walked top row
            // first, so the two can't drift apart when the pattern is changed.
            c.expected.push_back(layout.pixel(x, y) ? kYellow : kBlue);
        }
    }
    return c;
}

FormCase Named(std::string name, FormCase c) {
    c.name = std::move(name);
    return c;
}

// The empty list of expected colours is what makes the test fall back on the six colours, so
// `file` has to hold exactly that picture.
FormCase Six(std::string name, std::vector<std::uint8_t> file) {
    return FormCase{std::move(name), std::move(file), 3, 2, {}};
}

// PNG: the six colours as samples of the colour type (16 bits: the colour in the top byte, 0xFF below it, which
// rounding to 8 bits would carry into the top byte).
std::vector<std::uint8_t> SixPng(int colourType, int depth, bool interlaced = false) {
    PngLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.colourType = colourType;
    layout.bitDepth = depth;
    layout.interlaced = interlaced;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (const Rgba& c : kSix) {
            layout.palette.push_back(png_color{c.red, c.green, c.blue});
        }
    }
    layout.sample = [colourType, depth](int x, int y, int channel) -> std::uint16_t {
        // For palette pictures the sample is an index and not a colour, and at a depth of 4 it
        // still fits, as the largest index is 5.
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            return SixIndex(x, y);
        }
        const Rgba c = SixAt(x, y);
        const std::uint8_t v = channel == 0 ? c.red : channel == 1 ? c.green : channel == 2 ? c.blue : c.alpha;
        // The channels that are 0 are the ones that tell: 0x00FF has the top byte 0 but rounds to
        // 1, while a full channel is 0xFFFF and gives 255 either way.
        return depth == 16 ? static_cast<std::uint16_t>(v << 8 | 0xFF) : v;
    };
    return MakePng(layout);
}

class Forms : public ::testing::TestWithParam<FormCase> {};

// The forms all come down to one picture, so one test covers them and a new form needs only a new
// case. The size is asserted before the pixels are looked at, because At would otherwise be asked
// for positions that the image may not have.
TEST_P(Forms, GiveTheSameColoursTopRowFirst) {
    const FormCase& c = GetParam();
    const ColourLoadResult loaded = Load(c.file);
    ASSERT_TRUE(loaded.Accepted());
    const ColourImage& image = loaded.image;
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    // The count has to match exactly: the padding at the end of a stored row, and any pixels
    // beyond the width, must not reach the image.
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(c.width * c.height));
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // The list is laid out row by row from the top without gaps, so pixel (2, 1) of a
            // picture 10 wide is entry 12.
            const Rgba expected = c.expected.empty() ? SixAt(x, y) : c.expected[y * c.width + x];
            EXPECT_EQ(image.At(x, y), expected) << "column " << x << ", row " << y;
        }
    }
}

// The first number is the header size in bytes. The 12-byte header has no compression field, so it
// appears with plain pixels only, and the run-length cases are all bottom-up because a top-down
// run-length file is refused as invalid further down. The direct-colour cases need a pack function
// that matches their masks; one changed without the other fails on colours and not on acceptance.
INSTANTIATE_TEST_SUITE_P(
    Bmp, Forms,
    ::testing::Values(
        Named("OneBit", OneBit(40, false)), Named("OneBitTopDownV5", OneBit(124, true)),
        Named("OneBitCoreHeader", OneBit(12, false)), Six("FourBit", SixIndexed(40, false, 4)),
        Six("FourBitCoreHeader", SixIndexed(12, false, 4)), Six("FourBitTopDown", SixIndexed(56, true, 4)),
        Six("EightBit", SixIndexed(40, false, 8)), Six("EightBitCoreHeader", SixIndexed(12, false, 8)),
        Six("EightBitHeader52", SixIndexed(52, false, 8)), Six("EightBitV4TopDown", SixIndexed(108, true, 8)),
        Six("EightBitV5", SixIndexed(124, false, 8)), Six("Rle8", SixRle8()), Six("Rle4", SixRle4(40)),
        Six("Rle4V5", SixRle4(124)), Six("Rgb555", SixDirect(40, false, 16, BI_RGB, {}, Pack555)),
        Six("Rgb555TopDown", SixDirect(108, true, 16, BI_RGB, {}, Pack555)),
        Six("BitFields565BehindTheHeader", SixDirect(40, false, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, Pack565)),
        Six("BitFields565InHeader52", SixDirect(52, true, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, Pack565)),
        Six("BitFields4444WithAlphaV5",
            SixDirect(124, false, 16, BI_BITFIELDS, {0x0F00, 0x00F0, 0x000F, 0xF000}, Pack4444)),
        Six("Bgr24", SixDirect(40, false, 24, BI_RGB, {}, PackBgr)),
        Six("Bgr24TopDown", SixDirect(40, true, 24, BI_RGB, {}, PackBgr)),
        Six("Bgr24CoreHeader", SixDirect(12, false, 24, BI_RGB, {}, PackBgr)),
        Six("Bgrx32FourthByteIsNoAlpha", SixDirect(40, false, 32, BI_RGB, {}, PackBgrx)),
        // The masks of a V5 header count only with bit fields: these would swap red and blue.
        Six("Bgrx32V5MasksUnused", SixDirect(124, false, 32, BI_RGB, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, PackBgrx)),
        Six("BitFields32RgbaV4",
            SixDirect(108, true, 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, PackRgba)),
        Six("BitFields32BehindTheHeader",
            SixDirect(40, false, 32, BI_BITFIELDS, {0xFF000000, 0xFF0000, 0xFF00}, PackRgbJunk)),
        Six("BitFields32AlphaMaskZeroV5",
            SixDirect(124, false, 32, BI_BITFIELDS, {0xFF000000, 0xFF0000, 0xFF00, 0}, PackRgbJunk))),
    [](const auto& info) { return info.param.name; });

// At 3 x 2 an interlaced picture leaves three of the seven Adam7 passes empty: the second starts
// at column 4, the third at row 4 and the fifth at row 2. The top row comes from passes one, six
// and four, and the bottom row from the seventh, so a reader that mishandles empty passes or their
// order shows here.
INSTANTIATE_TEST_SUITE_P(Png, Forms,
                         ::testing::Values(Six("Palette8", SixPng(PNG_COLOR_TYPE_PALETTE, 8)),
                                           Six("Palette4", SixPng(PNG_COLOR_TYPE_PALETTE, 4)),
                                           Six("Palette8Interlaced", SixPng(PNG_COLOR_TYPE_PALETTE, 8, true)),
                                           Six("Rgb8", SixPng(PNG_COLOR_TYPE_RGB, 8)),
                                           Six("Rgb16", SixPng(PNG_COLOR_TYPE_RGB, 16)),
                                           Six("Rgb16Interlaced", SixPng(PNG_COLOR_TYPE_RGB, 16, true)),
                                           Six("Rgba8", SixPng(PNG_COLOR_TYPE_RGB_ALPHA, 8)),
                                           Six("Rgba16", SixPng(PNG_COLOR_TYPE_RGB_ALPHA, 16))),
                         [](const auto& info) { return info.param.name; });

// ---- Grey PNG, every depth -----------------------------------------------------------------------------------

struct GreyCase {
    std::string name;
    int colourType;
    int depth;
    std::uint16_t sample; // the grey value as stored
    std::uint8_t grey;    // as read
    // The two alpha defaults suit the plain grey type, which stores no alpha and has to be read as
    // opaque. The grey-alpha cases set both: the sample as stored and the byte expected from it.
    std::uint16_t alpha = 0xFFFF;
    std::uint8_t alphaRead = 255;
};
void PrintTo(const GreyCase& c, std::ostream* os) {
    *os << c.name;
}

class GreyPng : public ::testing::TestWithParam<GreyCase> {};

// Grey of any depth goes through the interlaced path here, with a size whose last row and column
// are not on a multiple of eight. The marked pixel (3, 1) lies in an odd row and so arrives only
// in the last pass.
TEST_P(GreyPng, WidensToThreeEqualChannels) {
    const GreyCase& c = GetParam();
    PngLayout layout;
    layout.width = 5;
    layout.height = 3;
    layout.colourType = c.colourType;
    layout.bitDepth = c.depth;
    layout.interlaced = true;
    // One pixel of the sample in a picture of zeros, so that a pixel put in the wrong place is seen.
    layout.sample = [&c](int x, int y, int channel) -> std::uint16_t {
        if (x != 3 || y != 1) {
            // The zero pixels carry the same alpha as the marked one, which is why the check below
            // expects `alphaRead` at all 15 positions and the grey at one.
            return channel == 0 ? 0 : c.alpha;
        }
        return channel == 0 ? c.sample : c.alpha;
    };
    const ColourLoadResult loaded = Load(MakePng(layout));
    ASSERT_TRUE(loaded.Accepted());
    ASSERT_EQ(loaded.image.pixels.size(), 15u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t grey = x == 3 && y == 1 ? c.grey : 0;
            EXPECT_EQ(loaded.image.At(x, y), (Rgba{grey, grey, grey, c.alphaRead})) << x << ", " << y;
        }
    }
}

// The values widen as v * 255 / max: 1 of 1 gives 255, 2 of 3 gives 170 and 5 of 15 gives 85. At
// 16 bits the top byte is kept instead. In the last case it is the alpha that tells the two rules
// apart, since 0x01FF would round to 2, while 0x80FF gives 0x80 by either.
INSTANTIATE_TEST_SUITE_P(Table, GreyPng,
                         ::testing::Values(GreyCase{"OneBit", PNG_COLOR_TYPE_GRAY, 1, 1, 255},
                                           GreyCase{"TwoBit", PNG_COLOR_TYPE_GRAY, 2, 2, 170},
                                           GreyCase{"FourBit", PNG_COLOR_TYPE_GRAY, 4, 5, 85},
                                           GreyCase{"EightBit", PNG_COLOR_TYPE_GRAY, 8, 200, 200},
                                           // The top byte: 0x12FF rounded to 8 bits would be 0x13.
                                           GreyCase{"SixteenBitTopByte", PNG_COLOR_TYPE_GRAY, 16, 0x12FF, 0x12},
                                           GreyCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 77, 77, 90, 90},
                                           GreyCase{"GreyAlpha16TopBytes", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 0x80FF, 0x80,
                                                    0x01FF, 0x01}),
                         [](const auto& info) { return info.param.name; });

// ---- 16-bit channels and transparency ------------------------------------------------------------------------

TEST(ColourPng, SixteenBitChannelsKeepTheirTopByte) {
    PngLayout layout;
    layout.width = 4;
    layout.height = 1;
    layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.bitDepth = 16;
    // Low bytes of 0xFF and 0x80, which rounding would carry; 0x00FF rounds to 1, 0xFE80 to 0xFF.
    constexpr std::uint16_t kSamples[4][4] = {{0x00FF, 0x12FF, 0xFE80, 0x7F80},
                                              {0xFFFF, 0x0000, 0x8000, 0x0180},
                                              {0x1234, 0xABCD, 0x00FF, 0xFFFF},
                                              {0x0080, 0x0101, 0xFEFF, 0x00FF}};
    // Each column is one pixel and the inner index is its channel, so the table reads as four RGBA
    // pixels from left to right.
    layout.sample = [&](int x, int, int c) { return kSamples[x][c]; };
    const ColourLoadResult loaded = Load(MakePng(layout));
    ASSERT_TRUE(loaded.Accepted());
    for (int x = 0; x < 4; ++x) {
        // Alpha follows the same rule as the colours, and the colours are not multiplied by it:
        // column 1 has an alpha of only 1 and still expects its red to be 255.
        const auto top = [&](int c) { return static_cast<std::uint8_t>(kSamples[x][c] >> 8); };
        EXPECT_EQ(loaded.image.At(x, 0), (Rgba{top(0), top(1), top(2), top(3)})) << "column " << x;
    }
}

struct TransparencyCase {
    std::string name;
    PngLayout layout;
    std::vector<Rgba> expected; // 4 x 1
};
void PrintTo(const TransparencyCase& c, std::ostream* os) {
    *os << c.name;
}

// The shared start of the transparency pictures, one row of four pixels. The callers add the
// palette, its alpha or the transparent colour afterwards, so the layout is not ready to be
// written for a palette type as it is returned.
PngLayout FourWide(int colourType, int depth, std::function<std::uint16_t(int, int, int)> sample) {
    PngLayout layout;
    layout.width = 4;
    layout.height = 1;
    layout.colourType = colourType;
    layout.bitDepth = depth;
    layout.sample = std::move(sample);
    return layout;
}

TransparencyCase PaletteAlpha(int depth) {
    // The column is its own index, so the four pixels list the palette in order. Index 3 is also
    // the largest that two bits can hold, which lets the same picture serve a depth of 2 as well
    // as 8.
    PngLayout layout = FourWide(PNG_COLOR_TYPE_PALETTE, depth, [](int x, int, int) { return x; });
    layout.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    // Two entries have alpha; the rest are opaque.
    layout.paletteAlpha = {0, 128};
    // The first entry keeps its colour 10, 20, 30 under an alpha of 0: a transparent pixel is not
    // turned black.
    return {"PaletteAlpha" + std::to_string(depth),
            layout,
            {{10, 20, 30, 0}, {40, 50, 60, 128}, {70, 80, 90, 255}, {100, 110, 120, 255}}};
}

TransparencyCase GreyKey(int depth, std::uint16_t key, std::uint16_t other, std::uint8_t keyRead,
                         std::uint8_t otherRead) {
    // Key and other value take turns, so a key applied to the whole row, or not at all, fails on
    // two of the four pixels.
    PngLayout layout = FourWide(PNG_COLOR_TYPE_GRAY, depth, [=](int x, int, int) { return x % 2 == 0 ? key : other; });
    layout.transparentColour = {key};
    // With the key 0x4000 and the other value 0x40FF both are read as 0x40, yet only the first is
    // clear. The comparison therefore has to come before the sample is cut to 8 bits.
    const Rgba clear{keyRead, keyRead, keyRead, 0}, solid{otherRead, otherRead, otherRead, 255};
    return {"GreyKey" + std::to_string(depth), layout, {clear, solid, clear, solid}};
}

TransparencyCase RgbKey(int depth) {
    // The key is compared on the whole sample: 0x10FF and 0x1000 have the same top byte, but only one is the key.
    const std::uint16_t scale = depth == 16 ? 0x100 : 1;
    // Traced for red in column 1: at 16 bits it is 0x1000 + 0xFF = 0x10FF, which misses the key.
    // At 8 bits nothing is added, the sample is 0x10 as in the other columns, and all four pixels
    // match the key and become clear.
    const std::uint16_t low = depth == 16 ? 0xFF : 0;
    PngLayout layout = FourWide(PNG_COLOR_TYPE_RGB, depth, [=](int x, int, int c) -> std::uint16_t {
        const std::uint16_t base = static_cast<std::uint16_t>((0x10 + c) * scale);
        return x == 1 ? static_cast<std::uint16_t>(base + low) : base;
    });
    layout.transparentColour = {static_cast<std::uint16_t>(0x10 * scale), static_cast<std::uint16_t>(0x11 * scale),
                                static_cast<std::uint16_t>(0x12 * scale)};
    const Rgba clear{0x10, 0x11, 0x12, 0};
    // The solid pixel has the same three colour bytes as the clear ones, so the alpha alone shows
    // whether the whole sample was compared.
    const Rgba solid{0x10, 0x11, 0x12, depth == 16 ? std::uint8_t{255} : std::uint8_t{0}};
    return {"RgbKey" + std::to_string(depth), layout, {clear, depth == 16 ? solid : clear, clear, clear}};
}

class Transparency : public ::testing::TestWithParam<TransparencyCase> {};

// The whole pixel list is compared at once, which also settles that there are exactly four pixels.
TEST_P(Transparency, BecomesAlpha) {
    const ColourLoadResult loaded = Load(MakePng(GetParam().layout));
    ASSERT_TRUE(loaded.Accepted());
    ASSERT_EQ(loaded.image.pixels, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Transparency,
                         ::testing::Values(PaletteAlpha(8), PaletteAlpha(2), GreyKey(8, 40, 41, 40, 41),
                                           GreyKey(1, 1, 0, 255, 0), GreyKey(16, 0x4000, 0x40FF, 0x40, 0x40), RgbKey(8),
                                           RgbKey(16)),
                         [](const auto& info) { return info.param.name; });

TEST(ColourPng, IndexPastThePaletteIsBlack) {
    // The indices are 0, 2, 4 and 6 against a palette of three. The first two hit real entries,
    // and the last one in range is used, so an off-by-one limit would show; 4 and 6 are past the
    // end and give opaque black without the file being refused.
    PngLayout layout = FourWide(PNG_COLOR_TYPE_PALETTE, 8, [](int x, int, int) { return x * 2; });
    layout.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const ColourLoadResult loaded = Load(MakePng(layout));
    ASSERT_TRUE(loaded.Accepted());
    EXPECT_EQ(loaded.image.pixels, (std::vector<Rgba>{{1, 2, 3, 255}, {7, 8, 9, 255}, kBlack, kBlack}));
}

// ---- 16-bit bit fields: each field scaled as v * 255 / max, rounded -------------------------------------------

struct FieldCase {
    std::string name;
    // In the order red, green, blue, alpha. An alpha mask of 0 means that the pixel has no alpha
    // and is opaque, while a colour mask of 0 gives 0 for that channel.
    std::vector<std::uint32_t> masks;
    std::uint32_t value;
    Rgba expected;
};
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class BitFields : public ::testing::TestWithParam<FieldCase> {};

// Traced for 0x7A51 with four bits a field: alpha is 7, red 10, green 5 and blue 1. Each is scaled
// by 255 / 15 = 17, which gives 119, 170, 85 and 17. The header of 124 bytes is used because it
// has a place for all four masks.
TEST_P(BitFields, ScaleEachFieldToEightBits) {
    BmpLayout layout = MakeLayout(124, false, 2, 1);
    layout.bitCount = 16;
    layout.compression = BI_BITFIELDS;
    layout.masks = GetParam().masks;
    const std::uint32_t value = GetParam().value;
    // The second pixel is zero and not checked. It only makes the row two pixels wide, so that the
    // 16-bit values fill a row of four bytes.
    layout.value = [value](int x, int) { return x == 0 ? value : 0u; };
    const ColourLoadResult loaded = Load(MakeBmp(layout));
    ASSERT_TRUE(loaded.Accepted());
    EXPECT_EQ(loaded.image.At(0, 0), GetParam().expected);
}

// 5 bits: 1 -> 8.2 -> 8, 2 -> 16.45 -> 16, 3 -> 24.7 -> 25 where bit replication gives 24; 6 bits: 48 -> 194.3
// -> 194 where replication gives 195.
INSTANTIATE_TEST_SUITE_P(
    Table, BitFields,
    ::testing::Values(FieldCase{"Rgb555Steps", {0x7C00, 0x03E0, 0x001F, 0}, 1 << 10 | 2 << 5 | 3, {8, 16, 25, 255}},
                      FieldCase{
                          "Rgb565Middle", {0xF800, 0x07E0, 0x001F, 0}, 16u << 11 | 48 << 5 | 15, {132, 194, 123, 255}},
                      FieldCase{"Rgb565Full", {0xF800, 0x07E0, 0x001F, 0}, 0xFFFF, {255, 255, 255, 255}},
                      FieldCase{"Argb1555Clear", {0x7C00, 0x03E0, 0x001F, 0x8000}, 0x7FFF, {255, 255, 255, 0}},
                      FieldCase{"Argb1555Opaque", {0x7C00, 0x03E0, 0x001F, 0x8000}, 0x8000, {0, 0, 0, 255}},
                      FieldCase{"Argb4444", {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x7A51, {170, 85, 17, 119}},
                      // A field wider than 8 bits is scaled down by the same rule: 1000 of 2047 -> 124.6 -> 125.
                      FieldCase{"ElevenBitGreen", {0, 0xFFE0, 0x001F, 0}, 1000u << 5 | 31, {0, 125, 255, 255}},
                      // Masks past the 16 bits a pixel has see nothing.
                      FieldCase{"MaskBeyondThePixel", {0xFF0000, 0xFF00, 0xFF, 0}, 0xABCD, {0, 0xAB, 0xCD, 255}}),
    [](const auto& info) { return info.param.name; });

// ---- Run-length forms ------------------------------------------------------------------------------------------

struct RunCase {
    std::string name;
    std::uint16_t bits; // 8: BI_RLE8, 4: BI_RLE4
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> runs;
    // It must have `height` rows of at least `width` entries, because the test indexes it without
    // a check. Pixels that no run reaches are written as 0.
    std::vector<std::vector<std::uint8_t>> indices; // the expected picture, top row first
};
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

// A table of sixteen different colours, index i giving (i * 16, 255 - i, i).
std::vector<std::array<std::uint8_t, 3>> Sixteen() {
    std::vector<std::array<std::uint8_t, 3>> table;
    // Index 0 gives (0, 255, 0) and not black, so a pixel that no run painted can be told from one
    // that was merely left zeroed. The table has sixteen entries for both depths, so the indices
    // in the cases have to stay below 16.
    for (int i = 0; i < 16; ++i) {
        table.push_back(
            {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i)});
    }
    return table;
}

std::vector<std::uint8_t> RunFile(std::uint16_t bits, std::int32_t width, std::int32_t height,
                                  std::vector<std::uint8_t> runs) {
    BmpLayout layout = MakeLayout(40, false, width, height, 16);
    layout.bitCount = bits;
    layout.compression = bits == 8 ? BI_RLE8 : BI_RLE4;
    layout.table = Sixteen();
    // The bytes go in as the pixel data as they are, with nothing checked or completed. A stream
    // that ends early or leaves its rows is passed on that way, which the cases for broken files
    // rely on.
    layout.rawPixels = std::move(runs);
    return MakeBmp(layout);
}

class Runs : public ::testing::TestWithParam<RunCase> {};

// The stream paints from the bottom row up while the expected rows are listed from the top, so the
// last row of a case is the first one that its runs describe.
TEST_P(Runs, PaintTheirIndicesAndLeaveTheRestAtIndexZero) {
    const RunCase& c = GetParam();
    const ColourLoadResult loaded = Load(RunFile(c.bits, c.width, c.height, c.runs));
    ASSERT_TRUE(loaded.Accepted());
    ASSERT_EQ(loaded.image.width, c.width);
    ASSERT_EQ(loaded.image.height, c.height);
    const auto table = Sixteen();
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const auto& entry = table[c.indices[y][x]];
            EXPECT_EQ(loaded.image.At(x, y), (Rgba{entry[0], entry[1], entry[2], 255}))
                << "column " << x << ", row " << y;
        }
    }
}

// Rle8Delta traced, with rows counted from the top: 2, 7 paints columns 0 and 1 of row 2 and
// leaves the position at column 2. The delta 1, 1 moves it to column 3 of row 1, where 1, 9 paints
// and steps to column 4. The delta 0, 1 goes straight up to row 0, where the 3 lands in the last
// column. A delta thus counts from behind the last painted pixel, and what it jumps over keeps
// index 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Runs,
    ::testing::Values(
        RunCase{"Rle8Delta",
                8,
                5,
                3,
                // Two of 7 at the bottom left, then right 1 and up 1, one of 9, then straight up 1 (to the last
                // column of the top row), one of 3; end of bitmap.
                {2, 7, 0, 2, 1, 1, 1, 9, 0, 2, 0, 1, 1, 3, 0, 1},
                {{0, 0, 0, 0, 3}, {0, 0, 0, 9, 0}, {7, 7, 0, 0, 0}}},
        RunCase{"Rle8AbsoluteRunsOddAndEven",
                8,
                4,
                2,
                // Three and its pad byte (0xEE, never a pixel), end of line, four without a pad.
                {0, 3, 1, 2, 3, 0xEE, 0, 0, 0, 4, 4, 5, 6, 15, 0, 1},
                {{4, 5, 6, 15}, {1, 2, 3, 0}}},
        RunCase{"Rle8EndOfBitmapEarly", 8, 3, 3, {3, 5, 0, 1}, {{0, 0, 0}, {0, 0, 0}, {5, 5, 5}}},
        RunCase{"Rle8EndOfLineAfterTheLastRow", 8, 2, 2, {2, 1, 0, 0, 2, 2, 0, 0, 0, 1}, {{2, 2}, {1, 1}}},
        RunCase{"Rle4AlternatingOddRun", 4, 5, 1, {5, 0xA3, 0, 1}, {{10, 3, 10, 3, 10}}},
        RunCase{"Rle4AbsoluteRuns",
                4,
                6,
                3,
                // Five indices in three bytes and a pad byte; six in three bytes and a pad byte; four in two bytes
                // and no pad.
                {0, 5, 0x12, 0x34, 0x50, 0xEE, 0, 0, 0, 6, 0xFE, 0xDC, 0xBA, 0xEE, 0, 0, 0, 4, 0x9A, 0x8B, 0, 1},
                {{9, 10, 8, 11, 0, 0}, {15, 14, 13, 12, 11, 10}, {1, 2, 3, 4, 5, 0}}},
        RunCase{"Rle4DeltaThenRun", 4, 4, 2, {0, 2, 2, 1, 2, 0x6C, 0, 1}, {{0, 0, 6, 12}, {0, 0, 0, 0}}},
        // Rows coded wider than the picture, as some writers code them: what lies past a row's end is dropped,
        // every run after it too, until the end of line starts the next row.
        RunCase{"Rle8RunPastTheRowsEnd", 8, 4, 1, {3, 1, 2, 2, 0, 1}, {{1, 1, 1, 2}}},
        RunCase{"Rle8RowsCodedWider",
                8,
                3,
                2,
                // Four of 7, end of line, four stored as they are (no pad), end of line, end of bitmap.
                {4, 7, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 0, 1},
                {{1, 2, 3}, {7, 7, 7}}},
        RunCase{"Rle8RunsAfterTheRowsEndAreDropped",
                8,
                2,
                2,
                // Three of 1 (one dropped), two of 9 and three stored as they are (all dropped, the pad byte read),
                // then the next row.
                {3, 1, 2, 9, 0, 3, 5, 6, 7, 0xEE, 0, 0, 2, 4, 0, 1},
                {{4, 4}, {1, 1}}},
        RunCase{"Rle4RunAndAbsolutePastTheRowsEnd",
                4,
                3,
                2,
                // Four of 1 and 2 in turn, end of line, five stored as they are in three bytes and a pad byte.
                {4, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0xEE, 0, 1},
                {{3, 4, 5}, {1, 2, 1}}}),
    [](const auto& info) { return info.param.name; });

// ---- The limits ------------------------------------------------------------------------------------------------

// A 24-bit picture of the given size whose every pixel is (x, y, 7).
std::vector<std::uint8_t> Wide24(int width, int height) {
    BmpLayout layout = MakeLayout(40, false, width, height);
    layout.bitCount = 24;
    // Both coordinates are cut to a byte, so they repeat after 256 pixels; red is x, green is y
    // and blue is 7. The values are arranged as in PackBgr.
    layout.value = [](int x, int y) { return static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 7); };
    return MakeBmp(layout);
}

std::vector<std::uint8_t> RgbPng(std::uint32_t width, std::uint32_t height) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = PNG_COLOR_TYPE_RGB;
    // The same picture as the 24-bit BMP gives, channel by channel, so one expectation serves both
    // formats.
    layout.sample = [](int x, int y, int c) -> std::uint16_t { return c == 0 ? x & 0xFF : c == 1 ? y & 0xFF : 7; };
    return MakePng(layout);
}

// These are the accepted side of the limit; the cases with 8193 are the refused side. One side is
// kept at 1 so that the side limit is tested without coming near the area limit.
TEST(ColourLimits, LargestSidesAreRead) {
    for (const auto& [name, file, width, height] :
         {std::tuple{"BMP 8192 x 1", Wide24(kMaxColourSide, 1), kMaxColourSide, 1},
          std::tuple{"BMP 1 x 8192", Wide24(1, kMaxColourSide), 1, kMaxColourSide},
          std::tuple{"PNG 8192 x 1", RgbPng(kMaxColourSide, 1), kMaxColourSide, 1}}) {
        const ColourLoadResult loaded = Load(file);
        ASSERT_TRUE(loaded.Accepted()) << name;
        ASSERT_EQ(loaded.image.width, width) << name;
        ASSERT_EQ(loaded.image.height, height) << name;
        ASSERT_EQ(loaded.image.pixels.size(), static_cast<std::size_t>(width) * height) << name;
        // The last pixel is enough to show that the row or column was read to its end. At 8192
        // wide x is 8191, whose low byte is 255, so red is expected as 255.
        const int x = width - 1, y = height - 1;
        EXPECT_EQ(loaded.image.At(x, y), (Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255}))
            << name;
    }
}

// The largest area, 8192 x 2048 at four bytes a pixel: a run-length file that only ends its bitmap is all
// index 0.
TEST(ColourLimits, LargestAreaIsRead) {
    // 8192 * 2048 * 4 is 67,108,864 bytes, exactly the limit, so the limit itself has to be
    // accepted. Two bytes of runs describe the whole picture, which keeps the file small however
    // large the result is.
    const ColourLoadResult loaded = Load(RunFile(8, kMaxColourSide, 2048, {0, 1}));
    ASSERT_TRUE(loaded.Accepted());
    ASSERT_EQ(loaded.image.pixels.size() * sizeof(Rgba), kMaxColourBytes);
    // Entry 0 of the sixteen-colour table, so the fill has to go through the table and can't be
    // plain zeros.
    const Rgba zero{0, 255, 0, 255};
    EXPECT_TRUE(
        std::all_of(loaded.image.pixels.begin(), loaded.image.pixels.end(), [&](const Rgba& p) { return p == zero; }));
}

// No pixel, so no row to read: as the indexed intake, whatever the pixel offset says.
TEST(ColourLimits, EmptyPicturesHaveNoPixels) {
    for (const auto& [name, width, height] : {std::tuple{"zero width", 0, 5}, std::tuple{"zero height", 7, 0}}) {
        for (const std::uint16_t bits : {8, 24}) {
            BmpLayout layout = MakeLayout(40, false, width, height);
            layout.bitCount = bits;
            // The offset points well past the end of the file. With pixels to read this raises a
            // read error, as the case PixelsPastTheEnd shows, but here there is nothing to fetch
            // and the offset must not matter.
            layout.rawOffBits = 5000;
            const ColourLoadResult loaded = Load(MakeBmp(layout));
            ASSERT_TRUE(loaded.Accepted()) << name << ", " << bits << " bits";
            EXPECT_EQ(loaded.image.width, width);
            EXPECT_EQ(loaded.image.height, height);
            EXPECT_TRUE(loaded.image.pixels.empty());
        }
    }
}

// Reads are recorded, so that a test sees how far into the file a refusal looked.
class WatchedSource final : public ByteSource {
public:
    // The inner source is built over the given bytes and not over a copy made here, so the file
    // has to outlive this object.
    explicit WatchedSource(const std::vector<std::uint8_t>& bytes) : inner_(bytes) {}
    std::uint64_t Size() const override { return inner_.Size(); }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t length) override {
        // The end of the request is noted before the read is passed on, so a read that fails, or
        // that reaches past the end of the file, is counted too.
        furthest = std::max<std::uint64_t>(furthest, offset + length);
        return inner_.Read(offset, length);
    }
    std::uint64_t furthest = 0;

private:
    SpanSource inner_;
};

struct TooLargeCase {
    std::string name;
    std::vector<std::uint8_t> file;
    // Sizes as the image reports them, so the height is positive for a top-down file as well.
    std::int64_t width;
    std::int64_t height;
    std::uint64_t headerEnd; // no read may pass this
};
void PrintTo(const TooLargeCase& c, std::ostream* os) {
    *os << c.name;
}

// A small picture of the form whose header claims another size: far more pixels than the file holds.
TooLargeCase ClaimingBmp(std::string name, std::uint16_t bits, std::uint32_t compression, std::int64_t width,
                         std::int64_t height) {
    // The file is built as a valid 2 x 2 picture first, and the claimed size goes into the header
    // through the raw fields below. The table is given 16 entries for every indexed depth, even
    // for one bit, which the sum for `tableEnd` depends on.
    BmpLayout layout = MakeLayout(40, false, 2, 2, bits <= 8 ? 16 : 0);
    layout.bitCount = bits;
    layout.compression = compression;
    layout.masks =
        compression == BI_BITFIELDS ? std::vector<std::uint32_t>{0xF800, 0x07E0, 0x001F} : std::vector<std::uint32_t>{};
    // Run-length data needs a stream of its own in place of rows; this one just ends the bitmap.
    if (compression == BI_RLE8) {
        layout.rawPixels = std::vector<std::uint8_t>{0, 1};
    }
    layout.rawWidth = width;
    layout.rawHeight = height;
    const auto file = MakeBmp(layout);
    // File header, info header, then the masks or the table: 54 for 24 bits, 54 + 12 = 66 for the
    // three bit-field masks and 54 + 64 = 118 for an indexed file. Table entries take four bytes
    // each behind a 40-byte header.
    const std::uint64_t tableEnd = 14 + 40 + layout.masks.size() * 4 + (bits <= 8 ? 16 * 4 : 0);
    return {std::move(name), file, width, height < 0 ? -height : height, tableEnd};
}

TooLargeCase ClaimingPng(std::string name, int colourType, std::uint32_t width, std::uint32_t height) {
    PngLayout layout;
    layout.width = 2;
    layout.height = 2;
    layout.colourType = colourType;
    std::vector<std::uint8_t> file = MakePng(layout);
    // Only the size changes; the compressed data is still that of 2 x 2 pixels. A loader that
    // started on the pixels before checking the size would therefore read too far into the file
    // and be noticed.
    ClaimSize(file, width, height);
    // libpng reads up to the first IDAT's length and type before it returns the header.
    return {std::move(name), file, width, height, FindChunk(file, "IDAT").at + 8};
}

class TooLarge : public ::testing::TestWithParam<TooLargeCase> {};

// The refusal still reports the claimed size, while the pixel list stays empty. The bound on the
// reads keeps the check ahead of the pixel data, so that a tiny file can't cause a huge allocation
// or a long read.
TEST_P(TooLarge, IsRefusedFromTheHeaderAlone) {
    const TooLargeCase& c = GetParam();
    WatchedSource source(c.file);
    const ColourLoadResult loaded = LoadColourImage(source);
    ASSERT_EQ(loaded.refusal, Outcome::TooLarge);
    EXPECT_EQ(loaded.image.width, c.width);
    EXPECT_EQ(loaded.image.height, c.height);
    EXPECT_TRUE(loaded.image.pixels.empty());
    EXPECT_LE(source.furthest, c.headerEnd) << "read past the headers";
}

// The area cases are off by one row: 8192 * 2049 * 4 is 32,768 bytes over the limit although both
// sides pass. The largest header tests the arithmetic, since 0x7FFFFFFF squared times four is
// about 1.8e19 and a signed 64-bit number ends at about 9.2e18.
INSTANTIATE_TEST_SUITE_P(Table, TooLarge,
                         ::testing::Values(ClaimingBmp("Bmp8193Wide", 24, BI_RGB, 8193, 1),
                                           ClaimingBmp("Bmp8193High", 24, BI_RGB, 1, 8193),
                                           ClaimingBmp("Bmp8193HighTopDown", 24, BI_RGB, 1, -8193),
                                           ClaimingBmp("Bmp8192Square", 32, BI_RGB, 8192, 8192),
                                           ClaimingBmp("Bmp8192SquareBitFields", 16, BI_BITFIELDS, 8192, 8192),
                                           ClaimingBmp("Bmp8192SquareIndexed", 8, BI_RGB, 8192, 8192),
                                           ClaimingBmp("Bmp8192SquareRuns", 8, BI_RLE8, 8192, 8192),
                                           // Both sides within the limit, one row more than 64 MiB of pixels.
                                           ClaimingBmp("BmpAreaOneRowTooMany", 24, BI_RGB, 8192, 2049),
                                           ClaimingBmp("BmpLargestHeader", 1, BI_RGB, 0x7FFFFFFF, 0x7FFFFFFF),
                                           ClaimingPng("Png8193Wide", PNG_COLOR_TYPE_RGB, 8193, 1),
                                           ClaimingPng("Png8193High", PNG_COLOR_TYPE_PALETTE, 1, 8193),
                                           ClaimingPng("Png8192Square", PNG_COLOR_TYPE_RGB_ALPHA, 8192, 8192),
                                           ClaimingPng("PngAreaOneRowTooMany", PNG_COLOR_TYPE_GRAY, 2049, 8192),
                                           ClaimingPng("PngLargestHeader", PNG_COLOR_TYPE_RGB, 0x7FFFFFFF, 0x7FFFFFFF)),
                         [](const auto& info) { return info.param.name; });

// ---- Forms not read, damage and early ends -------------------------------------------------------------------

std::vector<std::uint8_t> BmpOf(std::uint16_t bits, std::uint32_t compression, std::uint32_t header = 40) {
    // Depth and compression are set as asked even when they contradict each other, because such
    // pairs are what the refusal test needs.
    BmpLayout layout = MakeLayout(header, false, 4, 2);
    layout.bitCount = bits;
    layout.compression = compression;
    return MakeBmp(layout);
}

// A form that is recognised but not read is a refusal in the result and throws nothing, unlike
// damage. An empty file belongs here too, whereas bytes that are neither BMP nor PNG raise an
// exception in the broken cases. A new form added to the loader has to leave this list.
TEST(ColourRefusals, FormsNotReadAreNotEightBit) {
    for (const auto& [name, file] :
         {std::pair{"JPEG inside", BmpOf(0, 4)}, std::pair{"PNG inside", BmpOf(0, 5)},
          std::pair{"two bits", BmpOf(2, BI_RGB)}, std::pair{"64 bits", BmpOf(64, BI_RGB)},
          std::pair{"alpha bit fields", BmpOf(32, 6)}, std::pair{"RLE8 of 4 bits", BmpOf(4, BI_RLE8)},
          std::pair{"RLE4 of 8 bits", BmpOf(8, BI_RLE4)}, std::pair{"bit fields of 24 bits", BmpOf(24, BI_BITFIELDS)},
          std::pair{"bit fields of 8 bits", BmpOf(8, BI_BITFIELDS)},
          std::pair{"compression 0x7FFFFFFF", BmpOf(8, 0x7FFFFFFF)},
          std::pair{"unknown header size", BmpOf(24, BI_RGB, 20)}, std::pair{"empty", std::vector<std::uint8_t>{}}}) {
        const ColourLoadResult loaded = Load(file);
        EXPECT_EQ(loaded.refusal, Outcome::NotEightBit) << name;
        EXPECT_TRUE(loaded.image.pixels.empty()) << name;
    }
}

// The cases keep two kinds of damage apart: a read error where the file stops before the data it
// promises, and an invalid graphic where the bytes are there but contradict the format or their
// checksum.
enum class Raised { ReadError, InvalidGraphic };

struct BrokenCase {
    std::string name;
    std::vector<std::uint8_t> file;
    Raised raised;
};
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> file, std::size_t keep) {
    // `keep` has to be at most the file's size; resize would otherwise append zeros and the file
    // would no longer be cut.
    file.resize(keep);
    return file;
}

std::vector<std::uint8_t> Runs8(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> runs) {
    return RunFile(8, width, height, std::move(runs));
}

// The three masks lie behind the 40-byte header, so the rows start at 14 + 40 + 12 = 66. A row is
// 3 * 2 = 6 bytes, padded to 8. The cases below cut the file and move its offsets by these
// numbers.
std::vector<std::uint8_t> Bitfields40() {
    return SixDirect(40, false, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, Pack565);
}

std::vector<std::uint8_t> WithField(std::vector<std::uint8_t> file, std::size_t at, std::uint32_t value) {
    // The offsets used with this are positions in the whole file: 10 is the pixel offset, 18 the
    // width, 22 the height and 46 the colour count. All of these are four bytes wide, so a
    // two-byte field must not be set this way.
    Put32(file, at, value);
    return file;
}

std::vector<std::uint8_t> PngWithFlippedCrc(std::vector<std::uint8_t> file, const std::string& type) {
    const PngChunk chunk = FindChunk(file, type);
    // Behind the length and type (8 bytes) and the data comes the checksum. One bit of it is
    // flipped and the data stays as it was, so nothing but the comparison of checksums can find
    // the damage.
    file[chunk.at + 8 + chunk.length] ^= 0x01;
    return file;
}

// A 37 x 21 RGBA picture: several rows of compressed data to cut into.
std::vector<std::uint8_t> BigRgba() {
    // The picture is built anew at each call, and some cases look up a chunk in one copy and cut
    // another there. That works only while equal layouts give equal bytes, so nothing random may
    // go into it.
    PngLayout layout;
    layout.width = 37;
    layout.height = 21;
    layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.bitDepth = 16;
    layout.interlaced = true;
    return MakePng(layout);
}

// For runs the cases draw this line: a run past the right edge is dropped, but a delta past it
// raises, even right after such a run. One end of line after the top row is accepted, but a second
// one, or any run up there, raises. The stream has to close with end of bitmap, even if all rows
// are painted.
class Broken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(Broken, RaiseTheLoadersFailure) {
    const BrokenCase& c = GetParam();
    if (c.raised == Raised::ReadError) {
        EXPECT_THROW(Load(c.file), EReadError);
    } else {
        EXPECT_THROW(Load(c.file), EInvalidGraphic);
    }
}

// The cuts are sums of sizes. CutBeforeTheRows keeps 14 + 40 bytes and a table of 6 * 4, so it
// ends where the rows begin. CutInTheLastStoredRow24 keeps one padded row of 12 bytes and 5 of the
// next. The V5 cut falls at byte 50 of the header, inside the third mask, which takes up bytes 48
// to 51. PixelsInsideTheMasks points at 62 while the masks run to 66.
INSTANTIATE_TEST_SUITE_P(
    Bmp, Broken,
    ::
        testing::
            Values(
                BrokenCase{"NotABitmap",
                           {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                           Raised::InvalidGraphic},
                BrokenCase{"CutInTheFileHeader", Cut(SixIndexed(40, false, 4), 9), Raised::ReadError},
                BrokenCase{"CutInTheInfoHeader", Cut(SixIndexed(40, false, 4), 30), Raised::ReadError},
                BrokenCase{"CutInTheColourTable", Cut(SixIndexed(40, false, 4), 14 + 40 + 10), Raised::ReadError},
                BrokenCase{"CutInTheMasks", Cut(Bitfields40(), 14 + 40 + 6), Raised::ReadError},
                BrokenCase{"CutInTheMasksOfAV5Header",
                           Cut(SixDirect(124, false, 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000, 0}, PackRgba), 14 + 50),
                           Raised::ReadError},
                BrokenCase{"CutBeforeTheRows", Cut(SixIndexed(40, false, 1), 14 + 40 + 24), Raised::ReadError},
                BrokenCase{"CutInTheLastStoredRow24",
                           Cut(SixDirect(40, true, 24, BI_RGB, {}, PackBgr), 14 + 40 + 12 + 5), Raised::ReadError},
                BrokenCase{"CutInTheLastStoredRow16", Cut(Bitfields40(), 14 + 40 + 12 + 8 + 5), Raised::ReadError},
                BrokenCase{"PixelsPastTheEnd", WithField(Wide24(3, 2), 10, 5000), Raised::ReadError},
                BrokenCase{"PixelsInsideTheMasks", WithField(Bitfields40(), 10, 14 + 40 + 8), Raised::InvalidGraphic},
                BrokenCase{"PixelsInsideTheHeader", WithField(Wide24(3, 2), 10, 20), Raised::InvalidGraphic},
                BrokenCase{"ColourCount257", WithField(SixIndexed(40, false, 4), 46, 257), Raised::InvalidGraphic},
                BrokenCase{
                    "TwoPlanes",
                    [] {
                        // The plane count is two bytes wide with the bit count right behind it, so
                        // WithField, which writes four bytes, would overwrite the depth as well.
                        // Hence the small function called on the spot.
                        auto file = Wide24(3, 2);
                        Put16(file, 26, 2);
                        return file;
                    }(),
                    Raised::InvalidGraphic},
                BrokenCase{"NegativeWidth", WithField(Wide24(3, 2), 18, 0xFFFFFFFD), Raised::InvalidGraphic},
                BrokenCase{"RunsTopDown", WithField(Runs8(2, 2, {0, 1}), 22, static_cast<std::uint32_t>(-2)),
                           Raised::InvalidGraphic},
                BrokenCase{"RunsEndBeforeEndOfBitmap", Runs8(4, 2, {4, 1, 0, 0, 4, 2}), Raised::ReadError},
                BrokenCase{"RunsEndInsideAPair", Runs8(4, 2, {4, 1, 0}), Raised::ReadError},
                BrokenCase{"RunsEndInsideAnAbsoluteRun", Runs8(4, 2, {0, 4, 1, 2}), Raised::ReadError},
                BrokenCase{"RunsEndBeforeThePadByte", Runs8(4, 2, {0, 3, 1, 2, 3}), Raised::ReadError},
                BrokenCase{"RunsEndInsideADelta", Runs8(4, 2, {0, 2, 1}), Raised::ReadError},
                BrokenCase{"NoRunsAtAll", Runs8(4, 2, {}), Raised::ReadError},
                BrokenCase{"DeltaPastTheRightEdge", Runs8(4, 2, {2, 1, 0, 2, 3, 0, 0, 1}), Raised::InvalidGraphic},
                BrokenCase{"DeltaRightAfterARunPastTheRowsEnd", Runs8(2, 2, {3, 1, 0, 2, 1, 0, 0, 1}),
                           Raised::InvalidGraphic},
                BrokenCase{"RunPastTheRowsEndInARowPastTheTop", Runs8(2, 1, {3, 1, 0, 0, 3, 1, 0, 1}),
                           Raised::InvalidGraphic},
                BrokenCase{"DeltaPastTheTop", Runs8(4, 2, {0, 2, 0, 3, 0, 1}), Raised::InvalidGraphic},
                BrokenCase{"RunAboveTheTopRow", Runs8(4, 1, {0, 0, 1, 1, 0, 1}), Raised::InvalidGraphic},
                BrokenCase{"EndOfLinePastTheTop", Runs8(4, 1, {0, 0, 0, 0, 0, 1}), Raised::InvalidGraphic}),
    [](const auto& info) { return info.param.name; });

// CutBeforeIend and IendCrc have all their pixels intact and must still fail, so the loader has to
// read on to the end chunk after the last row. TrnsCrc matters because libpng by default only
// warns about a bad checksum in an ancillary chunk and drops it, which would quietly lose the
// transparency. CutInsideIhdr keeps 20 bytes: the signature, the chunk's length and type, and the
// width.
INSTANTIATE_TEST_SUITE_P(
    Png, Broken,
    ::testing::Values(
        BrokenCase{"SignatureOnly", Cut(BigRgba(), 8), Raised::ReadError},
        BrokenCase{"CutInsideIhdr", Cut(BigRgba(), 20), Raised::ReadError},
        BrokenCase{"CutInsideIdat", Cut(BigRgba(), FindChunk(BigRgba(), "IDAT").at + 40), Raised::ReadError},
        BrokenCase{"CutBeforeIend", Cut(BigRgba(), FindChunk(BigRgba(), "IEND").at), Raised::ReadError},
        BrokenCase{"IhdrCrc", PngWithFlippedCrc(BigRgba(), "IHDR"), Raised::InvalidGraphic},
        BrokenCase{"IdatCrc", PngWithFlippedCrc(BigRgba(), "IDAT"), Raised::InvalidGraphic},
        BrokenCase{"IendCrc", PngWithFlippedCrc(BigRgba(), "IEND"), Raised::InvalidGraphic},
        BrokenCase{"PlteCrc", PngWithFlippedCrc(SixPng(PNG_COLOR_TYPE_PALETTE, 8), "PLTE"), Raised::InvalidGraphic},
        BrokenCase{"TrnsCrc", PngWithFlippedCrc(MakePng(PaletteAlpha(8).layout), "tRNS"), Raised::InvalidGraphic}),
    [](const auto& info) { return info.param.name; });

// ---- The form alone, as the hint after a refusal tells it -----------------------------------------------------

std::vector<std::uint8_t> WithIhdrByte(std::vector<std::uint8_t> file, std::size_t at, std::uint8_t value) {
    // `at` counts within the chunk's data: 0 to 3 are the width, 8 the depth, 9 the colour type,
    // 11 the filter method and 12 the interlace method. Setting byte 3 to 0 makes the width 0, as
    // 37 fits in that one byte.
    const PngChunk ihdr = FindChunk(file, "IHDR");
    file[ihdr.at + 8 + at] = value;
    // This has to follow the change. With the old checksum the file would be turned down for its
    // damage, and the value under test would never be looked at.
    FixCrc(file, ihdr);
    return file;
}

struct FormOnlyCase {
    std::string name;
    std::vector<std::uint8_t> file;
    // True if the form is one that the intake reads, which does not promise that the file loads:
    // several files marked true here raise or are refused when they are loaded.
    bool taken;
};
void PrintTo(const FormOnlyCase& c, std::ostream* os) {
    *os << c.name;
}

class FormOnly : public ::testing::TestWithParam<FormOnlyCase> {};

// From the headers alone: pixels that are damaged, cut short or too many do not count, headers do.
TEST_P(FormOnly, IsToldFromTheHeaders) {
    // Files that make the loader throw, such as one cut in its header, have to give a plain false
    // here. An exception would fail the test, as nothing catches it.
    SpanSource source(GetParam().file);
    EXPECT_EQ(ColourIntakeTakesForm(source), GetParam().taken);
}

// The pairs with the cases above are deliberate: a bad IDAT checksum still counts as taken, while
// a bad IHDR checksum does not. A size beyond the limits is taken too, since it is the form that
// is asked about, but a width of 0 in a PNG is not, as the format has no such picture.
INSTANTIATE_TEST_SUITE_P(
    Table, FormOnly,
    ::testing::Values(
        FormOnlyCase{"RgbaPng", BigRgba(), true}, FormOnlyCase{"Grey16Png", SixPng(0, 16), true},
        FormOnlyCase{"PngCutInsideIdat", Cut(BigRgba(), FindChunk(BigRgba(), "IDAT").at + 40), true},
        FormOnlyCase{"PngIdatCrc", PngWithFlippedCrc(BigRgba(), "IDAT"), true},
        FormOnlyCase{"PngBeyondTheLimits", ClaimingPng("", PNG_COLOR_TYPE_RGB_ALPHA, 8192, 8192).file, true},
        FormOnlyCase{"Bgr24Bmp", SixDirect(40, false, 24, BI_RGB, {}, PackBgr), true},
        FormOnlyCase{"Bgr24BmpCutInTheRows", Cut(SixDirect(40, true, 24, BI_RGB, {}, PackBgr), 14 + 40 + 12 + 5), true},
        FormOnlyCase{"BmpRunsEndEarly", Runs8(4, 2, {4, 1, 0}), true},
        FormOnlyCase{"BmpBeyondTheLimits", ClaimingBmp("", 24, BI_RGB, 8193, 1).file, true},
        FormOnlyCase{"PngIhdrCrc", PngWithFlippedCrc(BigRgba(), "IHDR"), false},
        FormOnlyCase{"PngCutInsideIhdr", Cut(BigRgba(), 20), false},
        FormOnlyCase{"PngDepthOfNoColourType", WithIhdrByte(BigRgba(), 8, 4), false},
        FormOnlyCase{"PngZeroWidth", WithIhdrByte(BigRgba(), 3, 0), false},
        FormOnlyCase{"PngUnknownFilterMethod", WithIhdrByte(BigRgba(), 11, 1), false},
        FormOnlyCase{"PngUnknownInterlaceMethod", WithIhdrByte(BigRgba(), 12, 2), false},
        FormOnlyCase{"BmpWithJpegInside", BmpOf(0, 4), false},
        FormOnlyCase{"BmpCutInTheHeader", Cut(SixIndexed(40, false, 4), 30), false},
        FormOnlyCase{"NotAPicture", std::vector<std::uint8_t>(40, 'a'), false}),
    [](const auto& info) { return info.param.name; });

// ---- Indexed pictures: exactly their tables' colours -----------------------------------------------------------

// Every index 0 to 255 in a 16 x 16 picture with a table of 40 entries: the indexed intake's indices and table,
// looked up, are the colours read here; past the table, black.
TEST(ColourOfIndexed, IsTheTablesColourOfEachIndex) {
    BmpLayout bmpLayout = MakeLayout(40, false, 16, 16, 40);
    bmpLayout.colourSeed = 5;
    // y * 16 + x runs through 0 to 255 once, so each index is met exactly once and the position
    // tells which one it is.
    bmpLayout.pixel = [](int x, int y) { return static_cast<std::uint8_t>(y * 16 + x); };
    PngLayout pngLayout;
    pngLayout.width = 16;
    pngLayout.height = 16;
    pngLayout.paletteSize = 0;
    for (int i = 0; i < 40; ++i) {
        // The red values are i * 5, at most 195, so they don't wrap and no two entries are equal.
        // A lookup that is off by one can't pass unnoticed.
        pngLayout.palette.push_back(
            png_color{static_cast<png_byte>(i * 5), static_cast<png_byte>(200 - i), static_cast<png_byte>(i ^ 0x55)});
    }
    pngLayout.sample = [](int x, int y, int) { return static_cast<std::uint16_t>(y * 16 + x); };

    for (const auto& [name, file] : {std::pair{"BMP", MakeBmp(bmpLayout)}, std::pair{"PNG", MakePng(pngLayout)}}) {
        Stores stores;
        // The two intakes get a source each, so what one of them has read can't affect the other.
        SpanSource indexedSource(file);
        const LoadResult indexed = LoadPicture(indexedSource, stores.Pixels());
        ASSERT_TRUE(indexed.Accepted()) << name;
        ASSERT_EQ(indexed.picture.colours.count, 40u) << name;
        const ColourLoadResult colour = Load(file);
        ASSERT_TRUE(colour.Accepted()) << name;
        ASSERT_EQ(colour.image.width, 16);
        ASSERT_EQ(colour.image.height, 16);
        int past = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const std::uint8_t index = indexed.picture.At(x, y);
                // This pins the indexed side first. If it were wrong as well, both intakes could
                // agree on the same wrong colours.
                ASSERT_EQ(index, y * 16 + x) << name;
                const Rgb expected = index < 40 ? indexed.picture.colours.entries[index] : Rgb{};
                // A comparison adds 0 or 1. The total is checked after the loops so that the part
                // about indices past the table is known to have been tested, on 256 - 40 = 216
                // pixels.
                past += index >= 40;
                EXPECT_EQ(colour.image.At(x, y), (Rgba{expected.red, expected.green, expected.blue, 255}))
                    << name << ": index " << int{index};
            }
        }
        EXPECT_EQ(past, 256 - 40) << name;
    }
}

// ---- The fuzz target's checks --------------------------------------------------------------------------------

// They hold on the BMP forms read here, whatever the indexed intake makes of them (the intake's checks take BMP
// files only; PNG has a fuzz target of its own).
TEST(ColourCheck, HoldsOnEveryForm) {
    // An empty text means that no check has failed. The last file has no end of bitmap and can't
    // be loaded; the checks have to hold for it as well, because running out of data is an
    // expected end and not a broken promise.
    for (const auto& file : {SixRle8(), SixRle4(124), Bitfields40(), Wide24(5, 3), SixIndexed(12, false, 4),
                             SixIndexed(40, true, 8), SixIndexed(124, false, 1), Runs8(4, 2, {4, 1})}) {
        EXPECT_EQ(CheckIntake(file), "");
    }
}

// And they fail on an outcome that breaks them.
TEST(ColourCheck, FindsWrongColoursSizesAndEnds) {
    BmpLayout layout = MakeLayout(40, false, 4, 3, 8);
    const auto file = MakeBmp(layout); // indices past the table of 8 too
    SpanSource indexedSource(file);
    const checks::IntakeOutcome indexed = checks::RunIntake(indexedSource);
    SpanSource colourSource(file);
    const checks::ColourOutcome right = checks::RunColourIntake(colourSource);
    // The unchanged outcome has to pass first. Otherwise the expectations below would be met by
    // any complaint, whatever the change was.
    ASSERT_EQ(checks::CheckColourOutcome(file, indexed, right), "");

    using End = checks::IntakeOutcome::End;
    // Each entry spoils one thing in a correct outcome. Pixel 11 is the last of the 4 x 3 and
    // stands for an index past the table, and pixel 5 for one within it.
    const std::vector<std::pair<std::string, std::function<void(checks::ColourOutcome&)>>> breaks = {
        {"a colour not the table's", [](checks::ColourOutcome& o) { o.pixels[5].green ^= 1; }},
        {"a colour past the table not black", [](checks::ColourOutcome& o) { o.pixels[11].red = 1; }},
        {"an alpha below 255", [](checks::ColourOutcome& o) { o.pixels[0].alpha = 254; }},
        {"a pixel missing", [](checks::ColourOutcome& o) { o.pixels.pop_back(); }},
        {"another width", [](checks::ColourOutcome& o) { o.width = 3; }},
        {"refused",
         [](checks::ColourOutcome& o) {
             o.end = End::Refused;
             o.refusal = Outcome::NotEightBit;
             o.pixels.clear();
         }},
        {"failed", [](checks::ColourOutcome& o) {
             o.end = End::Failed;
             o.failure = "Stream read error";
         }}};
    for (const auto& [name, change] : breaks) {
        // A fresh copy for each change, so that the faults don't add up and each has to be found
        // by itself.
        checks::ColourOutcome broken = right;
        change(broken);
        EXPECT_NE(checks::CheckColourOutcome(file, indexed, broken), "") << name;
    }

    // Outcomes of their own that no indexed picture stands behind.
    const checks::IntakeOutcome none;
    checks::ColourOutcome outcome;
    outcome.failure = "Out of memory";
    EXPECT_NE(checks::CheckColourOutcome(file, none, outcome), "") << "an unknown failure";
    // 8192 x 2048 is exactly the largest size that is read, so calling it too large is wrong by
    // the narrowest margin.
    outcome = {End::Refused, Outcome::TooLarge, "", 8192, 2048, {}};
    EXPECT_NE(checks::CheckColourOutcome(file, none, outcome), "") << "too large within the limits";
    // The height of 0 makes the empty pixel list consistent with the size, so the width of 8193 is
    // all that is left to object to.
    outcome = {End::Accepted, Outcome::Converted, "", 8193, 0, {}};
    EXPECT_NE(checks::CheckColourOutcome(file, none, outcome), "") << "accepted past the limits";
    outcome = {End::Refused, Outcome::TargetOpenFailed, "", 1, 1, {}};
    EXPECT_NE(checks::CheckColourOutcome(file, none, outcome), "") << "an outcome that is no refusal";
}

// ---- Through a file ------------------------------------------------------------------------------------------

class ColourFiles : public TempDirTest {};

// Larger than the file reader's window: the rows, the runs and the chunks are all read in pieces.
TEST_F(ColourFiles, ReadLargeFilesInPieces) {
    // Six bytes describe three pixels, so a row takes 100 * 6 + 2 = 602 bytes and the whole stream
    // about 180,000. Stored runs are used because repeated ones would make the file far smaller.
    std::vector<std::uint8_t> runs;
    for (int row = 0; row < 300; ++row) {
        for (int x = 0; x < 300; x += 3) {
            // The last 0 is the pad byte of an odd stored run, not an index; the three pixels are
            // row % 16, x % 16 and 1. The remainders keep the indices within the table of sixteen.
            runs.insert(runs.end(),
                        {0, 3, static_cast<std::uint8_t>(row % 16), static_cast<std::uint8_t>(x % 16), 1, 0});
        }
        runs.insert(runs.end(), {0, 0});
    }
    runs.insert(runs.end(), {0, 1});
    const auto rle = RunFile(8, 300, 300, runs);
    PngLayout pngLayout;
    pngLayout.width = 300;
    pngLayout.height = 300;
    pngLayout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    pngLayout.bitDepth = 16;
    // Samples that deflate cannot shrink much, so that the file is larger than the window too.
    pngLayout.sample = [](int x, int y, int c) {
        // The products are unsigned, so they wrap around without undefined behaviour, and the low
        // 16 bits are kept. The result is the same in every run.
        return static_cast<std::uint16_t>((x * 73856093u) ^ (y * 19349663u) ^ (c * 83492791u));
    };
    for (const auto& [name, file] :
         {std::pair{"24-bit", Wide24(300, 300)}, std::pair{"RLE8", rle}, std::pair{"PNG", MakePng(pngLayout)}}) {
        // If the window were ever enlarged past these files, the test would no longer read in
        // pieces; this makes it fail instead of passing for nothing.
        ASSERT_GT(file.size(), FileSource::kWindowSize) << name;
        // The same name is used for the three files in turn, so the previous one has to be closed
        // and fully replaced before the next is read.
        WriteFile(dir / "big", file);
        const ColourLoadResult fromFile = LoadColourImageFile((dir / "big").string());
        const ColourLoadResult fromMemory = Load(file);
        ASSERT_TRUE(fromFile.Accepted()) << name;
        EXPECT_EQ(fromFile.image.width, 300) << name;
        // The load from memory serves as the reference, since the tests above have already checked
        // what it gives for each form.
        EXPECT_EQ(fromFile.image.pixels, fromMemory.image.pixels) << name;
    }
}

TEST_F(ColourFiles, MissingFileCannotBeOpened) {
    // Failing to open has its own exception, apart from the read errors raised for a file that
    // ends early. A directory exists but must fail in the same way, and not only once the first
    // bytes are read.
    EXPECT_THROW(LoadColourImageFile((dir / "missing.bmp").string()), EFOpenError);
    EXPECT_THROW(LoadColourImageFile(dir.string()), EFOpenError);
}

} // namespace
} // namespace testing
} // namespace dotforge
