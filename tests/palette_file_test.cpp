// Palette files, told by content: GIMP and JASC text palettes, and the colour table of a BMP or PNG picture of
// any size. Good files give their colours; every bad one gives a message that names what is wrong, and where.
#include "core/prepare/colour_image.h"
#include "support/bmp_writer.h"
#include "support/png_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dotforge::testing {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Expects text with bare line feeds; a CR LF pair already in it would come out as CR CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Takes only the first count entries, so whatever the table holds past them does not affect a
// comparison.
std::vector<Rgb> Colours(const ColourTable& table) {
    return {table.entries.begin(), table.entries.begin() + static_cast<std::ptrdiff_t>(table.count)};
}

// n colours in GIMP's or JASC's lines, each "i 255-i i/2".
std::string ColourLines(int n) {
    // The values wrap at 256, so ColourLines(257) ends in a well-formed colour, "0 255 0", and a
    // file made from it can fail only for its number of colours. For i = 200 the line is "200 55
    // 100".
    std::string lines;
    for (int i = 0; i < n; ++i) {
        lines +=
            std::to_string(i % 256) + " " + std::to_string(255 - i % 256) + " " + std::to_string(i % 256 / 2) + "\n";
    }
    return lines;
}

// The colours that ColourLines(n) spells, for n up to 256. Beyond that the two differ: at i = 256
// blue is 128 here but 0 in the text.
std::vector<Rgb> ColourValues(int n) {
    std::vector<Rgb> colours;
    for (int i = 0; i < n; ++i) {
        colours.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2)});
    }
    return colours;
}

// The test BMP writer's table: entry i is blue i, green 2i, red 3i (plus the seed), stored blue first.
std::vector<Rgb> BmpTable(std::size_t n, std::uint8_t seed = 0) {
    // The sums are cut to a byte: with seed 0, entry 100 is red 300 - 256 = 44, green 200 and blue
    // 100.
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i < n; ++i) {
        colours.push_back({static_cast<std::uint8_t>(i * 3 + seed * 31), static_cast<std::uint8_t>(i * 2 + seed * 31),
                           static_cast<std::uint8_t>(i + seed * 31)});
    }
    return colours;
}

// The test PNG writer's palette: red 3i, green 255 - i, blue 7i.
std::vector<Rgb> PngTable(std::size_t n) {
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i < n; ++i) {
        colours.push_back(
            {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
    }
    return colours;
}

// With colours left at 0 the cases expect as many entries as the depth can index, 256 at 8 bits
// and 16 at 4. Cases that need an unusual file change fields of the returned layout before passing
// it to MakeBmp.
BmpLayout Bmp(std::uint16_t bits, std::int32_t width, std::int32_t height, std::uint32_t header = 40,
              std::uint32_t colours = 0) {
    BmpLayout layout = MakeLayout(header, false, width, height, colours);
    layout.bitCount = bits;
    return layout;
}

// A paletteSize of 0 gives an indexed picture its full palette: the cases expect 256 colours at
// depth 8 and 2 at depth 1.
PngLayout Png(int colourType, int depth, std::uint32_t width, std::uint32_t height, int paletteSize = 0) {
    PngLayout layout;
    layout.colourType = colourType;
    layout.bitDepth = depth;
    layout.width = width;
    layout.height = height;
    layout.paletteSize = paletteSize;
    return layout;
}

// Works on its own copy, so the caller's file stays whole. The size must not exceed the file's, as
// resize would then append zero bytes instead of cutting.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A PNG's header claiming another size, its CRC mended: no row is ever decoded, so the claim is all that counts.
std::vector<std::uint8_t> Claiming(std::vector<std::uint8_t> file, std::uint32_t width, std::uint32_t height) {
    ClaimSize(file, width, height);
    return file;
}

// ---- good files -------------------------------------------------------------------------------------------

struct GoodCase {
    // Becomes part of the test's name, so it has to be unique in its table and hold only letters,
    // digits and underscores.
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::vector<Rgb> colours;
};

// By name: GoogleTest's fallback would print the struct's bytes, padding and all.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodPalette : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodPalette, GivesItsColours) {
    const PaletteRead read = ReadPalette(GetParam().bytes);
    // This has to stop the test, because the last check dereferences the palette, which is
    // undefined for an empty optional.
    ASSERT_TRUE(read.palette.has_value()) << read.error;
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(Colours(*read.palette), GetParam().colours);
}

// Three colours among lines the reader has to skip. Values have spaces or a tab before them, and
// the name follows a tab, follows a space or is missing, so a reader that splits on single spaces
// would fail.
const std::string kGimp = "GIMP Palette\n"
                          "Name: Three\n"
                          "Columns: 4\n"
                          "# a comment, then a blank line\n"
                          "\n"
                          "255   0   0\tRed\n"
                          "  0 128  64 Dark green with a long name\n"
                          "\t1 2 3\n";
const std::vector<Rgb> kGimpColours = {{255, 0, 0}, {0, 128, 64}, {1, 2, 3}};

const std::string kJasc = "JASC-PAL\n0100\n3\n255 0 0\n0 128 64\n1 2 3\n";

// BmpRowsCutOff keeps 14 bytes of file header, 40 of info header, 4 entries of 4 bytes and 10
// bytes of pixels. Bmp1CoreHeader uses the 12-byte header, whose table entries take three bytes
// where those of the longer headers take four, so the reader's step through the table depends on
// the header size.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodPalette,
    ::testing::Values(
        GoodCase{"GimpLf", Bytes(kGimp), kGimpColours},
        GoodCase{"GimpCrLf", Bytes(WithCrLf(kGimp)), kGimpColours},
        GoodCase{"GimpLastLineWithoutEnding", Bytes("GIMP Palette\n9 8 7 Name\n6 5 4"), {{9, 8, 7}, {6, 5, 4}}},
        GoodCase{"GimpTrailingBlanksAndLeadingZeros", Bytes("GIMP Palette  \n007 000 255   \n"), {{7, 0, 255}}},
        GoodCase{"GimpWithByteOrderMark", Bytes("\xEF\xBB\xBFGIMP Palette\n1 2 3\n"), {{1, 2, 3}}},
        GoodCase{"Gimp256", Bytes("GIMP Palette\n" + ColourLines(256)), ColourValues(256)},
        GoodCase{"JascLf", Bytes(kJasc), kGimpColours},
        GoodCase{"JascCrLf", Bytes(WithCrLf(kJasc)), kGimpColours},
        GoodCase{"JascWithoutLastEndingAndTrailingBlankLines", Bytes("JASC-PAL\r\n0100\r\n1\r\n4 5 6\r\n\r\n\n"),
                 {{4, 5, 6}}},
        GoodCase{"Jasc256", Bytes("JASC-PAL\n0100\n256\n" + ColourLines(256)), ColourValues(256)},
        GoodCase{"Bmp8Full", MakeBmp(Bmp(8, 3, 2)), BmpTable(256)},
        GoodCase{"Bmp8UsedColours", MakeBmp(Bmp(8, 3, 2, 40, 16)), BmpTable(16)},
        GoodCase{"Bmp4", MakeBmp(Bmp(4, 5, 3)), BmpTable(16)},
        GoodCase{"Bmp1CoreHeader", MakeBmp(Bmp(1, 9, 2, 12)), BmpTable(2)},
        GoodCase{"Bmp8LongHeader", MakeBmp(Bmp(8, 2, 2, 124, 5)), BmpTable(5)},
        // A picture far past 320 x 200 and one whose pixel rows were cut off: only the table is read.
        GoodCase{"BmpLarge", MakeBmp(Bmp(8, 2000, 1500, 40, 3)), BmpTable(3)},
        GoodCase{"BmpRowsCutOff", Cut(MakeBmp(Bmp(8, 300, 300, 40, 4)), 14 + 40 + 16 + 10), BmpTable(4)},
        GoodCase{"BmpRunLength", [] {
                     BmpLayout layout = Bmp(8, 4, 4, 40, 6);
                     layout.compression = 1; // BI_RLE8: the table is the same
                     return MakeBmp(layout);
                 }(), BmpTable(6)},
        GoodCase{"BmpTableCutByThePixels", [] {
                     // The header claims 8 colours, but only 20 bytes lie between it and the
                     // pixels. The reader has to return the 5 entries that fit and not take pixels
                     // for colours.
                     BmpLayout layout = Bmp(8, 2, 2, 40, 8);
                     layout.rawOffBits = 14 + 40 + 4 * 5; // the pixels start after five entries
                     return MakeBmp(layout);
                 }(), BmpTable(5)},
        GoodCase{"Png8", MakePng(Png(PNG_COLOR_TYPE_PALETTE, 8, 3, 2)), PngTable(256)},
        GoodCase{"Png4Short", MakePng(Png(PNG_COLOR_TYPE_PALETTE, 4, 3, 2, 5)), PngTable(5)},
        GoodCase{"Png1", MakePng(Png(PNG_COLOR_TYPE_PALETTE, 1, 9, 1)), PngTable(2)},
        GoodCase{"PngClaimingAHugeSize", Claiming(MakePng(Png(PNG_COLOR_TYPE_PALETTE, 8, 3, 2, 7)), 100000, 90000),
                 PngTable(7)}),
    [](const auto& info) { return info.param.name; });

// ---- bad files --------------------------------------------------------------------------------------------

struct BadCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // The whole message, compared exactly and with its line number, so a new wording in the reader
    // needs the same change here.
    std::string error;
};

// GoogleTest finds this function through the namespace of BadCase, so the two have to stay in the
// same one.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadPalette : public ::testing::TestWithParam<BadCase> {};

// A failed read must leave the palette empty as well as give the message, so that colours read
// before the error do not reach the caller.
TEST_P(BadPalette, SaysWhatIsWrong) {
    const PaletteRead read = ReadPalette(GetParam().bytes);
    EXPECT_FALSE(read.palette.has_value());
    EXPECT_EQ(read.error, GetParam().error);
}

// The text cases put "line N: " before this. The GIMP wording mentions a name because text may
// follow the values there; in a JASC line anything after the third value is an error.
const std::string kGimpExpected =
    "expected three values from 0 to 255 (red, green, blue), then the colour's name if it has one";
const std::string kJascExpected = "expected three values from 0 to 255 (red, green, blue)";

std::vector<std::uint8_t> PngCutInsidePalette() {
    const std::vector<std::uint8_t> file = MakePng(Png(PNG_COLOR_TYPE_PALETTE, 8, 3, 2));
    // The full palette takes 256 * 3 = 768 bytes, so a file that ends 20 bytes past the chunk's
    // position lacks nearly all of it.
    return Cut(file, FindChunk(file, "PLTE").at + 20);
}

// One bit changes while the chunk's length and the file's size stay the same, so the stored
// checksum is what gives the damage away. The palette must then be refused, not returned with a
// wrong colour.
std::vector<std::uint8_t> PngWithDamagedPalette() {
    std::vector<std::uint8_t> file = MakePng(Png(PNG_COLOR_TYPE_PALETTE, 8, 3, 2));
    file[FindChunk(file, "PLTE").at + 8] ^= 0x40; // the CRC no longer agrees
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadPalette,
    ::testing::Values(
        BadCase{"Empty", {}, "the palette file is empty"},
        BadCase{"SomethingElse", Bytes("hello\n1 2 3\n"),
                "not a palette: expected a GIMP palette, a JASC palette, or a BMP or PNG picture with a colour table"},
        BadCase{"GimpTwoValues", Bytes("GIMP Palette\nName: x\n255 0\n"), "line 3: " + kGimpExpected},
        BadCase{"GimpTooLarge", Bytes("GIMP Palette\n1 2 3\n\n# four\n0 256 0\n"), "line 5: " + kGimpExpected},
        BadCase{"GimpNegative", Bytes("GIMP Palette\n-1 0 0\n"), "line 2: " + kGimpExpected},
        BadCase{"GimpNameStuckToAValue", Bytes("GIMP Palette\r\n1 2 3Blue\r\n"), "line 2: " + kGimpExpected},
        BadCase{"GimpDecimal", Bytes("GIMP Palette\n1 2.5 3\n"), "line 2: " + kGimpExpected},
        BadCase{"GimpHugeNumber", Bytes("GIMP Palette\n1 2 99999999999999999999\n"), "line 2: " + kGimpExpected},
        BadCase{"GimpNoColours", Bytes("GIMP Palette\nName: empty\n# nothing\n"), "the GIMP palette holds no colours"},
        BadCase{"Gimp257", Bytes("GIMP Palette\n" + ColourLines(257)), "line 258: a palette holds at most 256 colours"},
        BadCase{"JascVersion", Bytes("JASC-PAL\n0200\n1\n1 2 3\n"), "line 2: expected the JASC palette version 0100"},
        BadCase{"JascNoVersion", Bytes("JASC-PAL\n"), "line 2: expected the JASC palette version 0100"},
        BadCase{"JascCountZero", Bytes("JASC-PAL\n0100\n0\n"), "line 3: expected the number of colours, from 1 to 256"},
        BadCase{"JascCount257", Bytes("JASC-PAL\n0100\n257\n" + ColourLines(257)),
                "line 3: expected the number of colours, from 1 to 256"},
        BadCase{"JascCountNotANumber", Bytes("JASC-PAL\n0100\nthree\n"),
                "line 3: expected the number of colours, from 1 to 256"},
        BadCase{"JascFourValues", Bytes("JASC-PAL\n0100\n2\n1 2 3\n4 5 6 7\n"), "line 5: " + kJascExpected},
        BadCase{"JascTooLarge", Bytes("JASC-PAL\r\n0100\r\n2\r\n300 2 3\r\n4 5 6\r\n"), "line 4: " + kJascExpected},
        BadCase{"JascBlankWhereAColourBelongs", Bytes("JASC-PAL\n0100\n2\n1 2 3\n\n4 5 6\n"),
                "line 5: " + kJascExpected},
        BadCase{"JascFewer", Bytes("JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n"),
                "the JASC palette names 3 colours but holds only 2"},
        BadCase{"JascMore", Bytes("JASC-PAL\n0100\n2\n1 2 3\n4 5 6\n\n7 8 9\n"),
                "line 7: the JASC palette names 2 colours, but more follow"},
        BadCase{"BmpTrueColour", MakeBmp(Bmp(24, 2, 2)),
                "the BMP file has 24 bits a pixel and no colour table; a palette comes from a picture of 1, 4 or 8 "
                "bits"},
        BadCase{"BmpCutInsideTheHeaders", Cut(MakeBmp(Bmp(8, 2, 2)), 30), "the BMP file ends inside its headers"},
        BadCase{"BmpOnlyTheFileHeader", Cut(MakeBmp(Bmp(8, 2, 2)), 16), "the BMP file ends inside its headers"},
        BadCase{"BmpCutInsideTheTable", Cut(MakeBmp(Bmp(8, 2, 2)), 14 + 40 + 4 * 100 + 2),
                "the BMP file ends inside its colour table"},
        BadCase{"BmpTooManyColours",
                [] {
                    BmpLayout layout = Bmp(8, 2, 2);
                    // Sets the header's own count field to more than the 256 entries that 8 bits
                    // can index.
                    layout.rawClrUsed = 300;
                    return MakeBmp(layout);
                }(),
                "the BMP file's colour table claims 300 colours; a palette holds at most 256"},
        BadCase{"BmpPixelsInsideTheHeaders",
                [] {
                    BmpLayout layout = Bmp(8, 2, 2);
                    // The headers take 14 + 40 = 54 bytes, so an offset of 20 points into the
                    // second one.
                    layout.rawOffBits = 20;
                    return MakeBmp(layout);
                }(),
                "the BMP file's pixels start inside its headers"},
        BadCase{"BmpNoRoomForTheTable",
                [] {
                    // The pixels start 3 bytes after the headers and an entry takes 4, so no entry
                    // fits. BmpTableCutByThePixels has room for five and succeeds; room for none
                    // is an error, not an empty palette.
                    BmpLayout layout = Bmp(8, 2, 2, 40, 4);
                    layout.rawOffBits = 14 + 40 + 3; // not even one whole entry
                    return MakeBmp(layout);
                }(),
                "the BMP file has no colour table"},
        BadCase{"BmpUnknownHeader", MakeBmp(Bmp(8, 2, 2, 20)),
                "the BMP file has a header of 20 bytes, of no known kind"},
        BadCase{"PngTrueColour", MakePng(Png(PNG_COLOR_TYPE_RGB, 8, 3, 2)),
                "the PNG file is in grey or true colour and has no palette"},
        BadCase{"PngGrey", MakePng(Png(PNG_COLOR_TYPE_GRAY, 8, 3, 2)),
                "the PNG file is in grey or true colour and has no palette"},
        BadCase{"PngCutInsideThePalette", PngCutInsidePalette(), "the PNG file ends before its palette"},
        BadCase{"PngOnlyTheSignature", Cut(MakePng(Png(PNG_COLOR_TYPE_PALETTE, 8, 3, 2)), 8),
                "the PNG file ends before its palette"},
        BadCase{"PngDamagedPalette", PngWithDamagedPalette(), "the PNG file is damaged"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace dotforge::testing
