/*
 * Checks how module bytes become an RGB picture and how pictures become PNG files. Most tests lay
 * out a small picture made by a formula, hand the bytes to RenderPreview as a view, and compare
 * pixels with colours worked out from the look's row or the colour table. The PNG tests write to
 * memory and read the result back, and the last test takes the whole path from a file on disk to
 * laid-out panel data. Views borrow their bytes, so the object holding the bytes has to stay alive
 * until the drawing is done.
 */
#include "core/inspect/decode.h"
#include "core/inspect/preview.h"
#include "core/io/byte_source.h"
#include "core/read/png.h"
#include "core/write/layout.h"
#include "core/write/panel_layout.h"
#include "core/write/png_write.h"
#include "support/colour_images.h"
#include "support/png_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace dotforge {

// Sits in the namespace of Rgb so that GoogleTest finds it by argument-dependent lookup when a
// comparison fails. The casts to int matter because a stream prints an 8-bit channel as a
// character, not as a number.
inline void PrintTo(const Rgb& colour, std::ostream* os) {
    *os << "{" << int(colour.red) << ", " << int(colour.green) << ", " << int(colour.blue) << "}";
}

} // namespace dotforge

namespace dotforge::testing {
namespace {

// Module data the test owns and may change.
struct Data {
    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
    // Borrows the vector's storage: a view taken before the vector is resized or destroyed
    // dangles. Changing a byte in place, as the bit-flip test does, needs no such care.
    ModuleView View() const { return {width, height, bytes}; }
};

// Packs through a local store and then copies the bytes out, because the store is gone once the
// function returns. A height that is not a multiple of 8 takes a whole last page: 3 x 10 gives two
// pages of 3 bytes, 6 in all.
Data MonoData(const Indices& indices) {
    Stores stores;
    const ModuleView view = PackMonoPages(indices.Of(), stores.Data());
    return {view.width, view.height, {view.bytes.begin(), view.bytes.end()}};
}

// Lit (index 0) on a diagonal pattern, unlit (255) elsewhere: rows of every bit position in two pages.
const Indices kMono3x10(3, 10, [](int x, int y) -> std::uint8_t { return (x + y) % 3 == 0 ? 0 : 255; });

PreviewOptions Options(Module module, Look look, int scale, bool grid = false) {
    PreviewOptions options;
    options.module = module;
    options.look = look;
    options.scale = scale;
    options.grid = grid;
    return options;
}

// ---- The looks

TEST(Looks, EachNameFindsItsRowAndNamesDiffer) {
    std::set<std::string_view> names;
    // Comparing addresses rather than contents proves that RowOf hands back the very row of the
    // table that Looks() walks, not an equal copy. The set drops duplicates, so its size matches
    // the table's only if no two looks share a name.
    for (const LookRow& row : Looks()) {
        EXPECT_EQ(LookNamed(row.cliName), row.look) << row.cliName;
        EXPECT_EQ(&RowOf(row.look), &row) << row.cliName;
        names.insert(row.cliName);
    }
    EXPECT_EQ(names.size(), Looks().size());
    // The lookup is case-sensitive: "lcd" is a look, "LCD" is not. An unknown name yields an empty
    // result, which tests as false.
    EXPECT_FALSE(LookNamed("LCD"));
    EXPECT_FALSE(LookNamed(""));
}

// The README lists these colours.
TEST(Looks, InkAndBackgroundAreTheDocumentedOnes) {
    struct Case {
        std::string_view name;
        Rgb ink, background;
    };
    const Case cases[] = {
        {"lcd", {0x1E, 0x2A, 0x1A}, {0x9B, 0xB0, 0x8A}},
        {"oled", {0xE8, 0xF4, 0xFF}, {0x00, 0x00, 0x00}},
        {"paper", {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}},
    };
    // Ties the list above to the table's length, so a look added without its expected colours
    // stops the test here instead of going unchecked.
    ASSERT_EQ(std::size(cases), Looks().size());
    for (const Case& c : cases) {
        const auto look = LookNamed(c.name);
        ASSERT_TRUE(look) << c.name;
        EXPECT_EQ(RowOf(*look).ink, c.ink) << c.name;
        EXPECT_EQ(RowOf(*look).background, c.background) << c.name;
    }
}

// Each channel of the grid lies between background and ink, and the page line between the grid and the ink, so
// that page lines read as the stronger ones on every look.
TEST(Looks, PageLinesAreCloserToTheInkThanTheGrid) {
    for (const LookRow& row : Looks()) {
        const auto channels = [](Rgb c) { return std::array<int, 3>{c.red, c.green, c.blue}; };
        const auto ink = channels(row.ink), background = channels(row.background);
        const auto grid = channels(row.grid), page = channels(row.pageLine);
        for (int c = 0; c < 3; ++c) {
            // The sign turns "towards the ink" into "positive" for dark-on-light and light-on-dark
            // looks alike. For lcd red the ink is 30 and the background 155, so the sign is -1 and
            // the grid must lie below 155. The three strict comparisons also mean that ink and
            // background must differ in each channel, with room for two values between them.
            const int toInk = ink[c] > background[c] ? 1 : -1;
            EXPECT_GT((grid[c] - background[c]) * toInk, 0) << row.cliName << " channel " << c;
            EXPECT_GT((page[c] - grid[c]) * toInk, 0) << row.cliName << " channel " << c;
            EXPECT_GT((ink[c] - page[c]) * toInk, 0) << row.cliName << " channel " << c;
        }
    }
}

// ---- Monochrome

// Each look at scale 1: a pixel is the ink exactly where the picture's index is not 255.
TEST(MonoPreview, ShowsInkWhereThePictureIsLit) {
    const Data data = MonoData(kMono3x10);
    for (const LookRow& look : Looks()) {
        const RgbImage image = RenderPreview(data.View(), {}, Options(Module::Mono, look.look, 1));
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 10);
        ASSERT_EQ(image.rgb.size(), 3u * 10u * 3u);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 3; ++x) {
                const bool lit = kMono3x10.Of().At(x, y) != 255;
                EXPECT_EQ(image.At(x, y), lit ? look.ink : look.background) << look.cliName << " at " << x << ", " << y;
            }
        }
    }
}

// Hand-made bytes, without the layout: 2 x 10 is two pages of two columns.
TEST(MonoPreview, ReadsBitYMod8OfTheColumnsByteInItsPage) {
    // A pixel's byte is (y / 8) * width + x and its bit is y % 8, with bit 0 at the top of the
    // page. For (0, 9) that is byte 1 * 2 + 0 = 2, bit 1, which 0x02 sets.
    const Data data{2, 10, {0x01, 0x80, 0x02, 0x00}};
    const RgbImage image = RenderPreview(data.View(), {}, Options(Module::Mono, Look::Paper, 1));
    struct Case {
        int x, y;
        bool lit;
    };
    const Case cases[] = {
        {0, 0, true},  // byte 0, bit 0
        {0, 1, false}, //
        {1, 7, true},  // byte 1, bit 7
        {1, 6, false}, //
        {0, 9, true},  // byte 2 (page 1, column 0), bit 1
        {0, 8, false}, //
        {1, 9, false}, // byte 3 is empty
    };
    const LookRow& paper = RowOf(Look::Paper);
    for (const Case& c : cases) {
        EXPECT_EQ(image.At(c.x, c.y), c.lit ? paper.ink : paper.background) << c.x << ", " << c.y;
    }
    // Three bits are set in the data, so counting over the whole image catches a stray lit pixel
    // that the listed cases do not look at.
    int lit = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 2; ++x) {
            lit += image.At(x, y) == paper.ink ? 1 : 0;
        }
    }
    EXPECT_EQ(lit, 3);
}

// The preview follows the bytes, not the picture: one bit flipped changes that pixel and no other.
TEST(MonoPreview, FollowsTheDataBitByBit) {
    struct Case {
        int x, y;
    };
    // The points sit on the edges of the layout: first bit of the first byte, last bit of page 0,
    // first bit of page 1, and the last pixel of the picture.
    const Case cases[] = {{0, 0}, {2, 7}, {1, 8}, {2, 9}};
    const Data original = MonoData(kMono3x10);
    const RgbImage before = RenderPreview(original.View(), {}, Options(Module::Mono, Look::Lcd, 1));
    for (const Case& c : cases) {
        Data changed = original;
        // The same byte and bit rule, written out here for a width of 3. For (2, 9) it is byte 1 *
        // 3 + 2 = 5 and bit 1, so the mask is 0x02. Each case starts from a fresh copy, so flips
        // do not add up.
        changed.bytes[static_cast<std::size_t>(c.y / 8) * 3 + c.x] ^= static_cast<std::uint8_t>(1u << (c.y % 8));
        const RgbImage after = RenderPreview(changed.View(), {}, Options(Module::Mono, Look::Lcd, 1));
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 3; ++x) {
                if (x == c.x && y == c.y) {
                    EXPECT_NE(after.At(x, y), before.At(x, y)) << "flipped " << x << ", " << y;
                } else {
                    EXPECT_EQ(after.At(x, y), before.At(x, y))
                        << "flipped " << c.x << ", " << c.y << ", seen at " << x << ", " << y;
                }
            }
        }
    }
}

// ---- Scaling and the grid

// A 256-colour picture of distinct colours, so that a block taken from the wrong pixel shows.
struct ColourFixture {
    // The index equals the pixel's position, 0 to 19 in row order, so a test can name the expected
    // entry from the coordinates. Red and blue wrap modulo 256 as i grows, but green is 255 - i
    // and never repeats, which keeps the 256 entries distinct. Entry 13, for example, is {130,
    // 242, 40}.
    ColourFixture() : indices(5, 4, [](int x, int y) -> std::uint8_t { return static_cast<std::uint8_t>(y * 5 + x); }) {
        for (std::size_t i = 0; i < 256; ++i) {
            colours.entries[i] = Rgb{static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(255 - i),
                                     static_cast<std::uint8_t>(i * 3 + 1)};
        }
        colours.count = 256;
    }
    ModuleView View() const { return {indices.width, indices.height, indices.bytes}; }
    Indices indices;
    ColourTable colours;
};

TEST(Scaling, EachModulePixelIsABlockOfTheScale) {
    const ColourFixture fixture;
    const Data mono = MonoData(kMono3x10);
    struct Case {
        const char* name;
        ModuleView data;
        Module module;
        int scale;
    };
    const Case cases[] = {
        {"colour at 3", fixture.View(), Module::Colour, 3},
        {"colour at 16", fixture.View(), Module::Colour, 16},
        {"mono at 3", mono.View(), Module::Mono, 3},
        {"mono at 2", mono.View(), Module::Mono, 2},
    };
    for (const Case& c : cases) {
        // The drawing at scale 1 serves as the reference, since other tests check it against the
        // data. Integer division then maps a scaled pixel back to its module pixel: at scale 3, x
        // = 7 belongs to column 2. The grid stays off, because its lines would replace part of
        // each block.
        const RgbImage one = RenderPreview(c.data, fixture.colours, Options(c.module, Look::Oled, 1));
        const RgbImage scaled = RenderPreview(c.data, fixture.colours, Options(c.module, Look::Oled, c.scale));
        ASSERT_EQ(scaled.width, one.width * c.scale) << c.name;
        ASSERT_EQ(scaled.height, one.height * c.scale) << c.name;
        ASSERT_EQ(scaled.rgb.size(), static_cast<std::size_t>(scaled.width) * scaled.height * 3) << c.name;
        for (int y = 0; y < scaled.height; ++y) {
            for (int x = 0; x < scaled.width; ++x) {
                ASSERT_EQ(scaled.At(x, y), one.At(x / c.scale, y / c.scale)) << c.name << " at " << x << ", " << y;
            }
        }
    }
}

// At scale 4 every block's last column and last row is a line; the one under module row 7 is the page line.
TEST(Grid, LinesAtTheLastColumnAndRowOfEveryBlockAndPageLinesUnderRow7) {
    // All unlit but module pixel (1, 1), so that a line over a lit block shows too.
    const Data data = MonoData(Indices(3, 10, [](int x, int y) -> std::uint8_t { return x == 1 && y == 1 ? 0 : 255; }));
    const LookRow& look = RowOf(Look::Lcd);
    const RgbImage image = RenderPreview(data.View(), {}, Options(Module::Mono, Look::Lcd, 4, true));
    ASSERT_EQ(image.width, 12);
    ASSERT_EQ(image.height, 40);
    // The order must match the colours array below: the kinds index both that array and the
    // counters.
    enum Kind { Background, Ink, Grid, Page };
    struct Case {
        int x, y;
        Kind kind;
    };
    // At scale 4 the last column or row of block n is 4n + 3. So x = 3 and x = 11 are line
    // columns, y = 31 is the line under row 7, and y = 39 the one under row 9, an ordinary grid
    // line. Points such as (3, 31) fix who wins at a crossing: the page line is drawn across the
    // column lines unbroken.
    const Case cases[] = {
        {0, 0, Background},  {2, 2, Background},  {3, 0, Grid},   {0, 3, Grid},  {3, 3, Grid},
        {11, 0, Grid},       {0, 39, Grid},       {11, 39, Grid}, {4, 4, Ink},   {6, 6, Ink},
        {7, 5, Grid},        {5, 7, Grid},        {0, 31, Page},  {3, 31, Page}, {11, 31, Page},
        {0, 30, Background}, {0, 32, Background}, {3, 30, Grid},  {0, 35, Grid},
    };
    const Rgb colours[] = {look.background, look.ink, look.grid, look.pageLine};
    for (const Case& c : cases) {
        EXPECT_EQ(image.At(c.x, c.y), colours[c.kind]) << c.x << ", " << c.y;
    }
    // Counted over the whole image: 3 line columns and 10 line rows, one of them the page line.
    int counts[4] = {};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb at = image.At(x, y);
            // The position found is the kind itself, and 4 means a colour that is none of the
            // four. This works because the look's four colours differ from one another.
            const auto kind = std::find(std::begin(colours), std::end(colours), at) - std::begin(colours);
            ASSERT_LT(kind, 4) << x << ", " << y;
            ++counts[kind];
        }
    }
    // Pixels where a line column meets a line row are counted in both products, so the crossings
    // come off once. In numbers: 120 + 120 - 30 = 210 line pixels, 12 of them page line and 198
    // grid. The lit 4 x 4 block loses its last column and row and keeps 9 pixels of ink, which
    // leaves 480 - 210 - 9 = 261 of background.
    const int lineColumns = 3 * image.height, lineRows = 10 * image.width, crossings = 3 * 10;
    EXPECT_EQ(counts[Page], image.width);
    EXPECT_EQ(counts[Grid], lineColumns + lineRows - crossings - image.width);
    EXPECT_EQ(counts[Ink], 3 * 3);
    EXPECT_EQ(counts[Background], image.width * image.height - lineColumns - lineRows + crossings - 3 * 3);
}

// Below scale 4 the grid is left out: the image is the one without it.
TEST(Grid, NoneBelowScale4) {
    const Data data = MonoData(kMono3x10);
    for (int scale = 1; scale < kMinGridScale; ++scale) {
        const RgbImage with = RenderPreview(data.View(), {}, Options(Module::Mono, Look::Paper, scale, true));
        const RgbImage without = RenderPreview(data.View(), {}, Options(Module::Mono, Look::Paper, scale, false));
        EXPECT_EQ(with.rgb, without.rgb) << "scale " << scale;
    }
    // The other side of the limit: at the smallest grid scale the option must change the picture.
    // Without this, a grid that is never drawn would pass the loop above.
    const RgbImage with = RenderPreview(data.View(), {}, Options(Module::Mono, Look::Paper, kMinGridScale, true));
    const RgbImage without = RenderPreview(data.View(), {}, Options(Module::Mono, Look::Paper, kMinGridScale, false));
    EXPECT_NE(with.rgb, without.rgb);
}

// The 256-colour module has no pages: the line under row 7 is an ordinary grid line.
TEST(Grid, NoPageLinesInTheColourModule) {
    const Indices indices(2, 9, [](int, int) -> std::uint8_t { return 0; });
    ColourTable colours;
    colours.entries[0] = Rgb{1, 2, 3};
    colours.count = 1;
    const RgbImage image = RenderPreview({2, 9, indices.bytes}, colours, Options(Module::Colour, Look::Lcd, 5, true));
    const LookRow& look = RowOf(Look::Lcd);
    // Row 7 at scale 5 covers y = 35 to 39, so y = 39 is where a paged module would show its page
    // line. Column 0 is not a line column, so the colour seen comes from the row line.
    EXPECT_EQ(image.At(0, 7 * 5 + 4), look.grid);
    EXPECT_EQ(image.At(4, 0), look.grid);
    EXPECT_EQ(image.At(0, 0), colours.entries[0]);
}

// ---- 256 colours

TEST(ColourPreview, IndexPastTheTableIsTheMissingColour) {
    ColourTable colours;
    colours.entries[0] = Rgb{0x10, 0x20, 0x30};
    colours.entries[1] = Rgb{0x40, 0x50, 0x60};
    colours.entries[2] = Rgb{0x70, 0x80, 0x90}; // past the count: never shown
    colours.count = 2;
    struct Case {
        std::uint8_t index;
        Rgb shown;
    };
    // Index 2 equals the count and is the first one out of range; 255 is the highest a byte can
    // hold. Each case becomes one pixel of a single-row picture, so x is also the case number.
    const Case cases[] = {{0, colours.entries[0]}, {1, colours.entries[1]}, {2, kMissingColour}, {255, kMissingColour}};
    std::vector<std::uint8_t> bytes;
    for (const Case& c : cases) {
        bytes.push_back(c.index);
    }
    const RgbImage image = RenderPreview({static_cast<std::int32_t>(bytes.size()), 1, bytes}, colours,
                                         Options(Module::Colour, Look::Lcd, 1));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(image.At(static_cast<int>(i), 0), cases[i].shown) << "index " << int(cases[i].index);
    }
    // Pins the colour's value itself, since the comparisons above would hold for whatever value
    // the constant had.
    EXPECT_EQ(kMissingColour, (Rgb{0xFF, 0x00, 0xFF}));
}

TEST(ColourPreview, FollowsTheDataByteByByte) {
    ColourFixture fixture;
    const RgbImage before = RenderPreview(fixture.View(), fixture.colours, Options(Module::Colour, Look::Lcd, 1));
    // Column 3 of row 2, whose index was 2 * 5 + 3 = 13 by the fixture's formula. The second
    // drawing takes a new view and must show entry 200 there, while the neighbour at (2, 2) stays
    // as it was.
    fixture.indices.bytes[2 * 5 + 3] = 200;
    const RgbImage after = RenderPreview(fixture.View(), fixture.colours, Options(Module::Colour, Look::Lcd, 1));
    EXPECT_EQ(after.At(3, 2), fixture.colours.entries[200]);
    EXPECT_EQ(before.At(3, 2), fixture.colours.entries[13]);
    EXPECT_EQ(after.At(2, 2), before.At(2, 2));
}

// ---- What is refused

TEST(PreviewRefuses, BadScalesSizesAndData) {
    const Data mono = MonoData(kMono3x10); // 6 bytes
    const ColourFixture fixture;           // 20 bytes
    const std::vector<std::uint8_t> many(kBufferSize + 321, 0);
    struct Case {
        const char* name;
        ModuleView data;
        PreviewOptions options;
    };
    // The data must fit its module exactly, so too much is refused like too little. Read as
    // colour, 3 x 10 needs 30 bytes and has 6. Read as mono, 5 x 4 needs one page of 5 bytes and
    // has 20.
    const Case cases[] = {
        {"scale 0", mono.View(), Options(Module::Mono, Look::Lcd, 0)},
        {"scale 17", mono.View(), Options(Module::Mono, Look::Lcd, kMaxScale + 1)},
        {"negative scale", mono.View(), Options(Module::Mono, Look::Lcd, -4)},
        {"mono data as colour", mono.View(), Options(Module::Colour, Look::Lcd, 1)},
        {"colour data as mono", fixture.View(), Options(Module::Mono, Look::Lcd, 1)},
        {"a byte short", {3, 10, std::span(mono.bytes).first(5)}, Options(Module::Mono, Look::Lcd, 1)},
        {"too wide", {kMaxWidth + 1, 200, many}, Options(Module::Colour, Look::Lcd, 1)},
        {"negative height", {3, -8, {}}, Options(Module::Mono, Look::Lcd, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(RenderPreview(c.data, fixture.colours, c.options), std::invalid_argument) << c.name;
    }
    // The limits themselves are accepted.
    EXPECT_EQ(RenderPreview(mono.View(), {}, Options(Module::Mono, Look::Lcd, kMaxScale)).width, 3 * kMaxScale);
    EXPECT_EQ(RenderPreview(mono.View(), {}, Options(Module::Mono, Look::Lcd, kMinScale)).width, 3);
}

// ---- PNG

bool HasChunk(const std::vector<std::uint8_t>& file, const std::string& type) {
    const auto chunks = PngChunks(file);
    return std::any_of(chunks.begin(), chunks.end(), [&](const PngChunk& c) { return c.type == type; });
}

TEST(PngRgb, ReadsBackAsTheSamePixels) {
    const ColourFixture fixture;
    const Data mono = MonoData(kMono3x10);
    struct Case {
        const char* name;
        RgbImage image;
    };
    const Case cases[] = {
        {"colour at 1", RenderPreview(fixture.View(), fixture.colours, Options(Module::Colour, Look::Lcd, 1))},
        {"mono grid at 4", RenderPreview(mono.View(), {}, Options(Module::Mono, Look::Oled, 4, true))},
        {"one pixel", RgbImage{1, 1, {9, 8, 7}}},
    };
    for (const Case& c : cases) {
        MemoryTarget first, second;
        // Writing the same image twice must give the same bytes. A tIME chunk, which holds a
        // modification time, would break that between runs even when two writes within the same
        // second agree, hence the separate check for it.
        WritePngRgb(c.image, first);
        WritePngRgb(c.image, second);
        EXPECT_EQ(first.Bytes(), second.Bytes()) << c.name;
        ASSERT_TRUE(std::equal(kPngSignature.begin(), kPngSignature.end(), first.Bytes().begin())) << c.name;
        EXPECT_FALSE(HasChunk(first.Bytes(), "tIME")) << c.name;
        const DecodedRgb read = ReadRgbPng(first.Bytes());
        EXPECT_EQ(read.colourType, PNG_COLOR_TYPE_RGB) << c.name;
        EXPECT_EQ(read.bitDepth, 8) << c.name;
        EXPECT_EQ(read.width, c.image.width) << c.name;
        EXPECT_EQ(read.height, c.image.height) << c.name;
        EXPECT_EQ(read.rgb, c.image.rgb) << c.name;
    }
}

TEST(PngIndexed, ReadsBackAsTheSameIndicesWithAFullPalette) {
    // The values wrap modulo 256, so many lie past the three colours that the table counts. Those
    // indices must come back unchanged too; the writer may not clamp or reject them.
    const Indices indices(7, 5,
                          [](int x, int y) -> std::uint8_t { return static_cast<std::uint8_t>(x * 37 + y * 51); });
    ColourTable table;
    for (std::size_t i = 0; i < 3; ++i) {
        table.entries[i] = Rgb{static_cast<std::uint8_t>(0x11 * (i + 1)), 0x80, static_cast<std::uint8_t>(0xF0 - i)};
    }
    table.entries[3] = Rgb{0xAA, 0xBB, 0xCC}; // past the count: written black
    table.count = 3;
    Picture picture = indices.Of();
    picture.colours.entries[0] = Rgb{1, 1, 1}; // the picture's own table is not the one written
    picture.colours.count = 1;

    MemoryTarget first, second;
    WritePngIndexed(picture, table, first);
    WritePngIndexed(picture, table, second);
    EXPECT_EQ(first.Bytes(), second.Bytes());
    EXPECT_FALSE(HasChunk(first.Bytes(), "tIME"));
    // The palette is written with 256 entries of 3 bytes although the table counts three colours.
    // That keeps each 8-bit index within the palette, as PNG requires.
    EXPECT_EQ(FindChunk(first.Bytes(), "PLTE").length, 256u * 3u);

    // Holds the pixels that LoadPng reads into, so it has to outlive the checks on the picture
    // below.
    Stores stores;
    SpanSource source(first.Bytes());
    const LoadResult read = LoadPng(source, stores.Pixels());
    ASSERT_TRUE(read.Accepted());
    EXPECT_EQ(read.picture.width, 7);
    EXPECT_EQ(read.picture.height, 5);
    EXPECT_TRUE(std::equal(read.picture.indices.begin(), read.picture.indices.end(), indices.bytes.begin(),
                           indices.bytes.end()));
    ASSERT_EQ(read.picture.colours.count, 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        // Entries from the count on are expected as Rgb{}, which covers entry 3: its 0xAA, 0xBB,
        // 0xCC must not reach the file.
        EXPECT_EQ(read.picture.colours.entries[i], i < table.count ? table.entries[i] : Rgb{}) << "entry " << i;
    }
}

// A stream that gives up: its exception reaches the caller once libpng is left, not through it.
class FailingStream final : public OutputStream {
public:
    void Write(std::span<const std::uint8_t>) override { throw std::runtime_error("the disk is full"); }
};

TEST(PngWriters, PassOnTheStreamsExceptionAndRefuseEmptyImages) {
    FailingStream failing;
    const Indices indices(2, 2, [](int, int) -> std::uint8_t { return 1; });
    // True only for a std::runtime_error with the stream's own text. A refusal of the arguments
    // cannot pass for it: std::invalid_argument derives from std::logic_error, so it would leave
    // the lambda and fail the test. A write that does not throw gives false.
    const auto throwsFull = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const std::runtime_error& e) {
            return std::string(e.what()) == "the disk is full";
        }
        return false;
    };
    EXPECT_TRUE(throwsFull([&] { WritePngRgb(RgbImage{1, 1, {0, 0, 0}}, failing); }));
    EXPECT_TRUE(throwsFull([&] { WritePngIndexed(indices.Of(), {}, failing); }));

    // One target serves the four refusals: no pixels, 3 bytes where 2 x 1 needs 6, zero width, and
    // 4 indices where 3 x 3 needs 9. That it is still empty at the end shows that the sizes are
    // checked before the first byte goes out.
    MemoryTarget target;
    EXPECT_THROW(WritePngRgb(RgbImage{0, 0, {}}, target), std::invalid_argument);
    EXPECT_THROW(WritePngRgb(RgbImage{2, 1, {1, 2, 3}}, target), std::invalid_argument);
    EXPECT_THROW(WritePngIndexed(Indices(0, 3, [](int, int) -> std::uint8_t { return 0; }).Of(), {}, target),
                 std::invalid_argument);
    EXPECT_THROW(WritePngIndexed(Picture{3, 3, std::span(indices.bytes), {}}, {}, target), std::invalid_argument);
    EXPECT_TRUE(target.Bytes().empty());
}

// ---- The panel modules

// Every pixel unlike its neighbours in each channel, opaque.
ColourImage Varied(std::int32_t width, std::int32_t height) {
    // Sums past 255 wrap in the cast. Pixel (1, 0) is {37, 66, 63}. With a width or height of 0
    // there are no pixels, which the test of empty rows relies on.
    return Image(width, height, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * 59 + y * 3 + 7),
                    static_cast<std::uint8_t>(x * 13 + y * 101 + 50), 255};
    });
}

// A grey code value between the look's darker and lighter colour, worked out here on its own.
Rgb Tone(const LookRow& look, int code) {
    // Brightness in thousandths, left undivided because it serves only to compare two colours. For
    // lcd the ink gives 36588 and the background 165389, so the ink is the dark end; for oled it
    // is the other way round.
    const auto luma = [](Rgb c) { return 299 * c.red + 587 * c.green + 114 * c.blue; };
    const Rgb dark = luma(look.ink) <= luma(look.background) ? look.ink : look.background;
    const Rgb light = luma(look.ink) <= luma(look.background) ? look.background : look.ink;
    const auto mix = [code](int from, int to) {
        // Dividing by 255.0 keeps the fraction until the rounding. For lcd red at code 128: 30 +
        // 125 * 128 / 255.0 = 92.7, shown as 93. Integer division would give 92.
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * code / 255.0));
    };
    return {mix(dark.red, light.red), mix(dark.green, light.green), mix(dark.blue, light.blue)};
}

std::string PanelName(const ::testing::TestParamInfo<Module>& info) {
    std::string name(RowOf(info.param).cliName);
    // GoogleTest allows only letters, digits and underscores in the name of a parameterised test,
    // so the hyphens of a command-line name have to go.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class PanelPreview : public ::testing::TestWithParam<Module> {};

// In each look at scale 1: a colour module's pixel is its decoded colour, a grey one its level between the look's
// colours, a monochrome one the ink where lit, as the mono module shows it.
TEST_P(PanelPreview, ShowsEachPixelAsThePanelDoes) {
    const Module module = GetParam();
    const ModuleRow& row = RowOf(module);
    // A width of 11 does not divide evenly into bytes that hold several pixels, such as Gray4's
    // two, so the ends of rows are tried as well as their middles.
    const ColourImage image = Varied(11, 9);
    const std::vector<std::uint8_t> data = LayOutPanel(image, module, {});
    const std::optional<PanelPicture> decoded = DecodePanelData({11, 9, data}, module);
    ASSERT_TRUE(decoded.has_value());
    for (const LookRow& look : Looks()) {
        const RgbImage shown = RenderPreview({11, 9, data}, {}, Options(module, look.look, 1));
        ASSERT_EQ(shown.width, 11);
        ASSERT_EQ(shown.height, 9);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 11; ++x) {
                // The decoded values run row by row with a fixed number of channels for each
                // pixel. With three channels, pixel (4, 2) starts at (2 * 11 + 4) * 3 = 78. The
                // second and third values are read just for colour modules, as the other kinds
                // need the first alone.
                const std::uint8_t* v = decoded->values.data() + (y * 11 + x) * decoded->channels;
                const Rgb expected = row.kind == PixelKind::Colour ? Rgb{v[0], v[1], v[2]}
                                     : row.kind == PixelKind::Grey ? Tone(look, v[0])
                                     : v[0] == 0                   ? look.ink
                                                                   : look.background;
                ASSERT_EQ(shown.At(x, y), expected) << look.cliName << " at " << x << ", " << y;
            }
        }
    }
}

// A picture past the main form's 320 x 200 previews, at the scale asked; the grid has no page lines but the mono
// module's.
TEST_P(PanelPreview, LargerThanTheMainFormsModulesWithAGridWithoutPages) {
    const Module module = GetParam();
    const std::vector<std::uint8_t> data = LayOutPanel(Varied(400, 9), module, {});
    const RgbImage image = RenderPreview({400, 9, data}, {}, Options(module, Look::Lcd, 4, true));
    EXPECT_EQ(image.width, 1600);
    EXPECT_EQ(image.height, 36);
    EXPECT_EQ(image.At(0, 7 * 4 + 3), RowOf(Look::Lcd).grid);
    EXPECT_EQ(image.At(3, 0), RowOf(Look::Lcd).grid);
}

// Mono and Colour are left out: the tests further up cover them, and Mono's page lines would fail
// the grid test here.
INSTANTIATE_TEST_SUITE_P(Modules, PanelPreview,
                         ::testing::Values(Module::MonoRows, Module::MonoRowsLsb, Module::Gray2, Module::Gray4,
                                           Module::Gray8, Module::Rgb332, Module::Rgb565, Module::Rgb565Be,
                                           Module::Rgb888),
                         PanelName);

// The ends of the grey scale are the look's own colours: level 0 the darker, the highest the lighter.
TEST(GreyPreview, LevelsRunFromTheDarkerToTheLighterOfInkAndBackground) {
    struct Case {
        Look look;
        Rgb black, white;
    };
    const Case cases[] = {
        {Look::Lcd, RowOf(Look::Lcd).ink, RowOf(Look::Lcd).background},
        {Look::Oled, RowOf(Look::Oled).background, RowOf(Look::Oled).ink},
        {Look::Paper, RowOf(Look::Paper).ink, RowOf(Look::Paper).background},
    };
    // The high half of the byte is the left pixel. Gray4's highest level, 15, must reach the light
    // colour exactly, so levels are stretched over the full range rather than shifted.
    const std::vector<std::uint8_t> gray4{0x0F}; // two pixels: level 0, level 15
    for (const Case& c : cases) {
        const RgbImage image = RenderPreview({2, 1, gray4}, {}, Options(Module::Gray4, c.look, 1));
        EXPECT_EQ(image.At(0, 0), c.black) << RowOf(c.look).cliName;
        EXPECT_EQ(image.At(1, 0), c.white) << RowOf(c.look).cliName;
    }
}

struct Bound {
    const char* name;
    std::int32_t width, height;
    int largest;
};
// Without this overload GoogleTest would describe a failing parameter by its raw bytes. It has to
// stay in the same namespace as Bound to be found.
void PrintTo(const Bound& c, std::ostream* os) {
    *os << c.name;
}

class PreviewBound : public ::testing::TestWithParam<Bound> {};

TEST_P(PreviewBound, TheLargestScaleKeepsTheImageWithinItsBounds) {
    const Bound& c = GetParam();
    EXPECT_EQ(LargestScale(c.width, c.height), c.largest);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PreviewBound,
                         ::testing::Values(Bound{"MainFormsLargest", 320, 200, kMaxScale},
                                           Bound{"Panel800x480", 800, 480, 9}, Bound{"Widest", 4096, 2, 2},
                                           Bound{"Largest", 4096, 4096, 1}, Bound{"NoPixels", 0, 0, kMaxScale},
                                           Bound{"PastEveryBound", 8193, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewRefuses, PanelDataPastItsLimits) {
    const std::vector<std::uint8_t> largest(std::size_t{kMaxPanelSide} * kMaxPanelSide, 0);
    // A scale past the bound is refused before anything is drawn; at the bound the picture is drawn whole.
    EXPECT_THROW(RenderPreview({kMaxPanelSide, kMaxPanelSide, largest}, {}, Options(Module::Gray8, Look::Lcd, 2)),
                 std::invalid_argument);
    const RgbImage image =
        RenderPreview({kMaxPanelSide, kMaxPanelSide, largest}, {}, Options(Module::Gray8, Look::Oled, 1));
    EXPECT_EQ(image.width, kMaxPanelSide);
    // The last pixel shows that the drawing reached the end of the data. Level 0 is the darker
    // colour, which for oled is the background.
    EXPECT_EQ(image.At(kMaxPanelSide - 1, kMaxPanelSide - 1), RowOf(Look::Oled).background);
    // One byte for each pixel of a single Gray8 row, so the length is right and the width alone is
    // what gets refused. The next check reuses the vector with 5 bytes, one short of the 6 that
    // three 16-bit pixels take.
    const std::vector<std::uint8_t> wide(kMaxPanelSide + 1, 0);
    EXPECT_THROW(RenderPreview({kMaxPanelSide + 1, 1, wide}, {}, Options(Module::Gray8, Look::Lcd, 1)),
                 std::invalid_argument);
    EXPECT_THROW(RenderPreview({3, 1, std::span(wide).first(5)}, {}, Options(Module::Rgb565, Look::Lcd, 1)),
                 std::invalid_argument);
    // Rows of no columns lay out, decode and draw as nothing, without touching any byte.
    for (const Module module : {Module::MonoRows, Module::Gray8, Module::Rgb565}) {
        const std::vector<std::uint8_t> none = LayOutPanel(Varied(0, 3), module, {});
        EXPECT_TRUE(none.empty()) << RowOf(module).cliName;
        EXPECT_TRUE(DecodePanelData({0, 3, none}, module)->values.empty()) << RowOf(module).cliName;
        EXPECT_TRUE(RenderPreview({0, 3, none}, {}, Options(module, Look::Lcd, 2)).rgb.empty())
            << RowOf(module).cliName;
    }
}

class PanelSubject : public TempDirTest {};

// A panel module's subject is read by its colours and laid out as the conversion lays it out, past 320 x 200.
TEST_F(PanelSubject, IsTheConversionsData) {
    const ColourImage image = Varied(400, 300);
    // Dropping the alpha loses nothing, because Varied makes opaque pixels. The file therefore
    // holds the same colours as the image that the expected data is laid out from.
    RgbImage rgb{400, 300, {}};
    for (const Rgba& pixel : image.pixels) {
        rgb.rgb.insert(rgb.rgb.end(), {pixel.red, pixel.green, pixel.blue});
    }
    const std::string path = (dir / "wide.png").string();
    {
        MemoryTarget png;
        WritePngRgb(rgb, png);
        WriteFile(path, png.Bytes());
    }
    Stores stores;
    for (const Module module : {Module::Rgb565, Module::Gray4, Module::MonoRows}) {
        const PreviewSubject subject = LoadPreviewSubject(path, module, {}, stores.Pixels());
        ASSERT_TRUE(subject.Accepted()) << RowOf(module).cliName;
        EXPECT_EQ(subject.width, 400);
        EXPECT_EQ(subject.height, 300);
        // The expected bytes come straight from the image in memory, the subject's from the PNG,
        // both with default options. Equality therefore covers reading the file as well as the
        // layout.
        EXPECT_EQ(subject.data, LayOutPanel(image, module, {})) << RowOf(module).cliName;
    }
    // The same file asked for as the 256-colour module is turned down through the result, not by
    // an exception, so a caller has to look at Accepted() before using the data.
    const PreviewSubject refused = LoadPreviewSubject(path, Module::Colour, {}, stores.Pixels());
    EXPECT_FALSE(refused.Accepted());
}

} // namespace
} // namespace dotforge::testing
