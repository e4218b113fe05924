/*
 * Checks that module data survives the way from a picture to bytes, to listing text or a BMP or
 * PNG file, and back again. Tables of hand-written cases pin down the exact results and error
 * positions of the listing reader, the format sniffer, the size checks and the panel decoder. The
 * round-trip tests then lay out a generated picture, write it, read it, decode it and lay it out
 * once more, comparing at several points on the way. Where a writer and its reader could share a
 * mistake, independent reference layouts, computed file sizes or hand-made bytes are compared as
 * well. The generated inputs are deterministic, so a failing size and module can be run again with
 * the same data.
 */
#include "core/inspect/decode.h"
#include "core/inspect/listing_reader.h"
#include "core/io/byte_source.h"
#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/prepare/colour_image.h"
#include "core/read/intake.h"
#include "core/write/bmp_write.h"
#include "core/write/layout.h"
#include "core/write/panel_layout.h"
#include "support/colour_images.h"
#include "support/reference.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dotforge::testing {
namespace {

// ---- The reader on hand-written listings: every tolerance, and every error with where and what.

struct Accepted {
    // Becomes the suffix of the generated test's name, so it must be unique within its table and
    // hold letters, digits or underscores.
    const char* name;
    std::string text;
    Format format;
    std::int32_t width, height;
    // Gives two expectations at once: the values themselves and, by its length, the size the
    // header must declare.
    std::vector<std::uint8_t> bytes;
    std::optional<Module> module = std::nullopt; // the one the header names
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as a dump of the struct's raw bytes.
void PrintTo(const Accepted& c, std::ostream* os) {
    *os << c.name;
}

class ReaderAccepts : public ::testing::TestWithParam<Accepted> {};

// Compares the header fields and the values of one accepted text. The module is compared as an
// optional, so a header that names none must give an empty one and not a guess.
TEST_P(ReaderAccepts, TheValuesAndTheHeader) {
    const Accepted& c = GetParam();
    const ListingRead read = ReadModuleData(c.text);
    // Has to be an ASSERT, because the lines below dereference the listing, which a refused text
    // does not have. The message shows where the reader stopped and what it wanted there.
    ASSERT_TRUE(read.Ok()) << read.error.line << ":" << read.error.column << " expected " << read.error.expected;
    EXPECT_EQ(read.listing->format, c.format);
    EXPECT_EQ(read.listing->width, c.width);
    EXPECT_EQ(read.listing->height, c.height);
    EXPECT_EQ(read.listing->declaredSize, static_cast<std::int32_t>(c.bytes.size()));
    EXPECT_EQ(read.listing->bytes, c.bytes);
    EXPECT_EQ(read.listing->module, c.module);
}

// The byte order mark is a string literal of its own because a hex escape takes every hex digit
// that follows: "\xBF" run together with "const" would swallow the c. The last case shows what the
// reader leaves unchecked: 4096 x 1 in gray2 takes 1024 bytes at four pixels a byte, yet one value
// is accepted, since the values are counted against the declared size and not against the width
// and height.
INSTANTIATE_TEST_SUITE_P(
    Listings, ReaderAccepts,
    ::testing::Values(Accepted{"CAsWritten",
                               "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x00,0x7F,0xFF};  ",
                               Format::C,
                               3,
                               1,
                               {0x00, 0x7F, 0xFF}},
                      Accepted{"CWithLfTabsLowerCaseOtherNameAndTrailingComma",
                               "const\tunsigned char logo_2 [ 3 ] = {\t/* 3 x 1 */\n0x0a,\n0xff ,0x7f,\n};\n",
                               Format::C,
                               3,
                               1,
                               {0x0A, 0xFF, 0x7F}},
                      Accepted{"CWithoutAnySpaceBetweenPunctuation",
                               "const unsigned char P[2]={/*2x1*/0x1,0x02};",
                               Format::C,
                               2,
                               1,
                               {0x01, 0x02}},
                      Accepted{"CEmpty", "const unsigned char PIC[0]={ /* 0 x 0 */ \r\n};  ", Format::C, 0, 0, {}},
                      Accepted{"AsmAsWritten",
                               "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 00h,7Fh,FFh",
                               Format::Asm,
                               3,
                               1,
                               {0x00, 0x7F, 0xFF}},
                      Accepted{"AsmWithLfTabsLowerCaseOtherLabel",
                               "_img1;3 x 1 (size: 3)\n\tdb 0ah ,\tffh\n db 7fh\n",
                               Format::Asm,
                               3,
                               1,
                               {0x0A, 0xFF, 0x7F}},
                      Accepted{"AsmEmpty", "PIC    ; 0 x 0 (size: 0) \r\n", Format::Asm, 0, 0, {}},
                      Accepted{"CAfterAByteOrderMark",
                               "\xEF\xBB\xBF"
                               "const unsigned char PIC[1]={ /* 1 x 1 */ \r\n\r\n       0x01};  ",
                               Format::C,
                               1,
                               1,
                               {0x01}},
                      Accepted{"AsmAfterAByteOrderMark",
                               "\xEF\xBB\xBF"
                               "PIC ; 1 x 1 (size: 1)\r\ndb 01h",
                               Format::Asm,
                               1,
                               1,
                               {0x01}},
                      Accepted{"CNamingAPanelModule",
                               "const unsigned char PIC[2]={ /* 1 x 1 rgb565 */ \r\n\r\n       0x1F,0xF8};  ",
                               Format::C,
                               1,
                               1,
                               {0x1F, 0xF8},
                               Module::Rgb565},
                      Accepted{"AsmNamingAModuleWithDashes",
                               "PIC    ; 3 x 1 mono-rows-lsb (size: 1) \r\n\r\n       db 05h",
                               Format::Asm,
                               3,
                               1,
                               {0x05},
                               Module::MonoRowsLsb},
                      Accepted{"AsmIntelSyntax",
                               "PIC    ; 3 x 1 gray8 (size: 3) \r\n\r\n       db 0ABh,00h,0FFh",
                               Format::Asm,
                               3,
                               1,
                               {0xAB, 0x00, 0xFF},
                               Module::Gray8},
                      Accepted{"CPanelPastTheMainFormsLimits",
                               "const unsigned char P[1]={ /* 4096 x 1 gray2 */ 0x00};",
                               Format::C,
                               4096,
                               1,
                               {0x00},
                               Module::Gray2}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
    const char* name;
    std::string text;
    // Line, column and the exact wording of what was expected there. Changing a message in the
    // reader means changing it in these cases too.
    ListingError error;
};
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class ReaderRefuses : public ::testing::TestWithParam<Refused> {};

// The position matters as much as the refusal. A size of 64001 is within the panel limit of
// 50331648 and is refused only when the header comment turns out to name no module, yet the error
// must still point at column 25, where the size stands, and not at the comment.
TEST_P(ReaderRefuses, AtTheFirstOffendingCharacter) {
    const Refused& c = GetParam();
    const ListingRead read = ReadModuleData(c.text);
    ASSERT_FALSE(read.Ok());
    EXPECT_EQ(read.error.line, c.error.line);
    // Where values are missing, the column is that of the character that ends them. In
    // "0x01,0x02};" the values and the comma fill columns 1 to 9, so the count of 2 against 12 is
    // reported at column 10, on the brace. When the text just ends, it is the position after the
    // last character.
    EXPECT_EQ(read.error.column, c.error.column);
    EXPECT_EQ(read.error.expected, c.error.expected);
}

// Header lines are 1-based: "const unsigned char PIC[" is 24 characters, so the size starts in column 25.
INSTANTIATE_TEST_SUITE_P(
    Listings, ReaderRefuses,
    ::testing::Values(
        Refused{"NeitherListing", "\x89PNG", {1, 1, "'const' or a label followed by ';'"}},
        Refused{"CWithoutUnsigned", "const char PIC[1]", {1, 7, "'unsigned'"}},
        Refused{
            "CSizeTooLarge", "const unsigned char PIC[64001]={ /* 320 x 200 */", {1, 25, "a size of at most 64000"}},
        Refused{"CPanelSizeTooLarge", "const unsigned char PIC[50331649]", {1, 25, "a size of at most 50331648"}},
        Refused{"CWidthPastTheMainFormsModules",
                "const unsigned char PIC[321]={ /* 321 x 1 */",
                {1, 35, "a width of at most 320"}},
        Refused{"CPanelWidthTooLarge",
                "const unsigned char PIC[1]={ /* 4097 x 1 rgb565 */",
                {1, 33, "a width of at most 4096"}},
        Refused{"CMonoNamedKeepsItsLimits",
                "const unsigned char PIC[1]={ /* 1 x 201 mono */",
                {1, 37, "a height of at most 200"}},
        Refused{"AsmUnknownModule", "PIC ; 3 x 1 rgb555 (size: 6)", {1, 13, "a module such as rgb565"}},
        Refused{"AsmPanelHeightTooLarge", "PIC ; 1 x 4097 gray8 (size: 4097)", {1, 11, "a height of at most 4096"}},
        Refused{"AsmSizePastTheMainFormsModules", "PIC ; 1 x 1 (size: 64001)", {1, 20, "a size of at most 64000"}},
        Refused{"CWithoutComment", "const unsigned char PIC[1]={ 0x01};", {1, 30, "'/*'"}},
        Refused{
            "CNotAHexValue", "const unsigned char PIC[2]={ /* 2 x 1 */\n0x01,zz};", {2, 6, "a hex value such as 0x3F"}},
        Refused{
            "CValueTooLarge", "const unsigned char PIC[1]={ /* 1 x 1 */\r\n0x100};", {2, 1, "a value of at most 0xFF"}},
        Refused{"CMissingComma", "const unsigned char PIC[2]={ /* 2 x 1 */\n0x01 0x02};", {2, 6, "',' or '}'"}},
        Refused{"CFewerValues",
                "const unsigned char PIC[12]={ /* 12 x 1 */\n0x01,0x02};",
                {2, 10, "the size 12 in the header, found 2 values"}},
        Refused{"CMoreValues",
                "const unsigned char PIC[1]={ /* 1 x 1 */\n0x01,\n 0x02};",
                {3, 2, "the size 1 in the header, found more values"}},
        Refused{"CWithoutEnd", "const unsigned char PIC[1]={ /* 1 x 1 */ 0x01,", {1, 47, "a hex value such as 0x3F"}},
        Refused{"CJunkAfterEnd",
                "const unsigned char PIC[1]={ /* 1 x 1 */ 0x01};\r\n x",
                {2, 2, "the end of the listing after '};'"}},
        Refused{"AsmWidthTooLarge", "PIC ; 321 x 1 (size: 321)", {1, 7, "a width of at most 320"}},
        Refused{"AsmWithoutSize", "PIC ; 1 x 1 (1)", {1, 14, "'size'"}},
        Refused{"AsmValueWithoutH", "PIC ; 2 x 1 (size: 2)\ndb 01,02h", {2, 4, "a hex value such as 3Fh"}},
        Refused{"AsmValueTooLarge", "PIC ; 1 x 1 (size: 1)\ndb 1FFh", {2, 4, "a value of at most FFh"}},
        Refused{"AsmJunkAfterValue", "PIC ; 1 x 1 (size: 1)\ndb 01h;", {2, 7, "',', 'db' or the end of the listing"}},
        Refused{"AsmNoDb", "PIC ; 1 x 1 (size: 1)\n01h", {2, 1, "'db' or the end of the listing"}},
        Refused{"AsmTrailingComma", "PIC ; 2 x 1 (size: 2)\ndb 01h,02h,", {2, 12, "a hex value such as 3Fh"}},
        Refused{"ColumnsCountFromAfterAByteOrderMark",
                "\xEF\xBB\xBF"
                "const char PIC[1]",
                {1, 7, "'unsigned'"}},
        Refused{"AsmFewerValues",
                "PIC ; 2 x 1 (size: 2)\r\ndb 01h\r\n",
                {3, 1, "the size 2 in the header, found 1 values"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A header that claims many values on a short text is refused by the count, whatever it claims.
TEST(ReaderBounds, AClaimedSizeIsNeverTakenOnTrust) {
    // The header agrees with itself, as 320 x 200 is 64000, and it is within the limits, so
    // counting the values is what exposes it. The message must give both numbers, the claimed one
    // and the one found.
    const ListingRead read = ReadModuleData("PIC ; 320 x 200 (size: 64000)\ndb 01h");
    ASSERT_FALSE(read.Ok());
    EXPECT_EQ(read.error.expected, "the size 64000 in the header, found 1 values");
}

struct Sniffed {
    const char* name;
    // A std::string and not a plain literal pointer, so that a case can hold a zero byte; such a
    // case passes its length explicitly.
    std::string bytes;
    Format format;
};
void PrintTo(const Sniffed& c, std::ostream* os) {
    *os << c.name;
}

class Sniffing : public ::testing::TestWithParam<Sniffed> {};

TEST_P(Sniffing, GoesByTheFirstToken) {
    const std::string& text = GetParam().bytes;
    // Passed as pointer and length, so a zero byte does not end the data early.
    EXPECT_EQ(SniffFormat({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Listings, Sniffing,
                         ::testing::Values(Sniffed{"CArray", "const unsigned char PIC[1]", Format::C},
                                           Sniffed{"CAfterWhitespace", " \r\n\tconst unsigned", Format::C},
                                           Sniffed{"AsmListing", "PIC    ; 1 x 1", Format::Asm},
                                           Sniffed{"AsmLabelledConst", "const ; 1 x 1", Format::Asm},
                                           Sniffed{"IntelLabelWithAColon", "PIC:    ; 1 x 1", Format::Asm},
                                           Sniffed{"GasLabelAndComment", "PIC:    /* 1 x 1", Format::Asm},
                                           Sniffed{"CommentWithoutALabelsColon", "PIC /* 1 x 1", Format::Binary},
                                           Sniffed{"ConstWithAColon", "const: unsigned", Format::Binary},
                                           Sniffed{"AWordAlone", "constant data", Format::Binary},
                                           Sniffed{"NoIdentifier", std::string("\0\x01\xFF", 3), Format::Binary},
                                           Sniffed{"Empty", "", Format::Binary},
                                           Sniffed{"CAfterAByteOrderMark",
                                                   "\xEF\xBB\xBF"
                                                   "const unsigned",
                                                   Format::C},
                                           Sniffed{"AsmAfterAByteOrderMark",
                                                   "\xEF\xBB\xBF"
                                                   "PIC ; 1",
                                                   Format::Asm},
                                           Sniffed{"AByteOrderMarkAlone", "\xEF\xBB\xBF", Format::Binary}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Round trips through the listings, for every module and text format.

struct Size {
    std::int32_t width, height;
};

// Covers the empty picture, a single pixel, heights that fill the last page of eight rows (16 and
// 200) and heights that do not (7, 9 and 10). The last one is the largest, at 64000 pixels.
const Size kSizes[] = {{0, 0}, {1, 1}, {3, 10}, {17, 9}, {5, 16}, {319, 7}, {320, 200}};

// Indices that use every value, or only the two the monochrome module tells apart.
std::vector<std::uint8_t> Indices(Size size, bool onlyLitAndUnlit) {
    // Multiplied as 32-bit integers before the cast, which is enough for the sizes used here; a
    // size of zero gives an empty vector.
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(size.width * size.height));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // The cast keeps the low eight bits. Index 7 gives 259 + 1 = 260, stored as 4. The i / 7
        // term keeps the pattern from simply repeating after 256 pixels, so data shifted by a
        // whole number of such runs would be noticed.
        const auto value = static_cast<std::uint8_t>(i * 37 + i / 7);
        // Tests the value and not the position: i = 1 gives 37, which leaves 1 when divided by 3
        // and so becomes 255, while i = 3 gives 111, which divides evenly and becomes 0.
        indices[i] = onlyLitAndUnlit ? (value % 3 == 0 ? 0 : 255) : value;
    }
    return indices;
}

// Both texts of a round trip are written under the same default name, which lets them be compared
// whole, header included.
std::string Written(Format format, const ModuleView& data) {
    MemoryTarget out;
    RowOf(format).write(data, out, kDefaultName);
    return out.Text();
}

// Goes full circle for each size, module, index pattern and text format: lay out, write, read,
// decode, lay out again, write again. Equal text at the end covers the header and the line breaks
// as well as the values.
TEST(RoundTrip, ListingReadDecodedAndLaidOutAgainIsTheSameText) {
    Stores stores;
    // A buffer apart from those in stores. The second layout must not be written over the first
    // one, which the next text format still reads.
    std::vector<std::uint8_t> again(kBufferSize);
    for (const Size size : kSizes) {
        for (const ModuleRow& module : WindowModules()) {
            for (const bool twoIndices : {true, false}) {
                const std::vector<std::uint8_t> indices = Indices(size, twoIndices);
                const Picture source{size.width, size.height, indices, {}};
                const ModuleView data = module.layOut(source, stores.Data());
                for (const FormatRow& format : WindowFormats()) {
                    // Binary carries no header or text syntax, so there is nothing in it for the
                    // listing reader to parse.
                    if (format.format == Format::Binary) {
                        continue;
                    }
                    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                                 std::string(module.cliName) + " " + std::string(format.cliName) +
                                 (twoIndices ? " two indices" : " all indices"));
                    const std::string text = Written(format.format, data);
                    const ListingRead read = ReadModuleData(text);
                    ASSERT_TRUE(read.Ok()) << read.error.line << ":" << read.error.column << " " << read.error.expected;
                    EXPECT_EQ(read.listing->format, format.format);
                    EXPECT_EQ(read.listing->width, size.width);
                    EXPECT_EQ(read.listing->height, size.height);
                    EXPECT_EQ(read.listing->bytes, std::vector<std::uint8_t>(data.bytes.begin(), data.bytes.end()));

                    // Decodes what was read from the text and not the original data, so a reader
                    // error would carry through to the checks that follow.
                    const auto decoded = DecodeModuleData(read.listing->View(), module.module, stores.Pixels());
                    ASSERT_TRUE(decoded.has_value());
                    // The layout leaves the unused bits of a partial page clear, so its own output
                    // has none to drop, even for heights such as 7 or 10.
                    EXPECT_EQ(decoded->droppedBits, 0);
                    // The decoded picture lays out to the data that was read, by the plain rule.
                    EXPECT_EQ(ReferenceLayout(module.module, decoded->picture), read.listing->bytes);
                    // Mono keeps one bit a pixel, so several indices become the same after
                    // decoding. The original indices come back only if they were 0 and 255 from
                    // the start; for the others the comparison with the reference layout has to
                    // do.
                    if (module.module == Module::Colour || twoIndices) {
                        EXPECT_EQ(
                            std::vector<std::uint8_t>(decoded->picture.indices.begin(), decoded->picture.indices.end()),
                            indices);
                    }
                    const ModuleView laidOut =
                        LayOut(decoded->picture, module.module, PictureStore(again.data(), kBufferSize));
                    EXPECT_EQ(Written(format.format, laidOut), text);
                }
            }
        }
    }
}

// ---- Which module a size fits, and what decoding cannot keep.

struct Fit {
    const char* name;
    std::int32_t width, height, size;
    // Whether the size is right for that layout. Both may be true, and both may be false.
    bool colour, mono;
};
void PrintTo(const Fit& c, std::ostream* os) {
    *os << c.name;
}

class SizeFits : public ::testing::TestWithParam<Fit> {};

// Checks the two flags and then that Ambiguous and Only follow from them, so the three answers
// cannot drift apart.
TEST_P(SizeFits, TheModulesWhoseLayoutTakesThatMany) {
    const Fit& c = GetParam();
    const SizeFit fit = ModuleFromSize(c.width, c.height, c.size);
    EXPECT_EQ(fit.colour, c.colour);
    EXPECT_EQ(fit.mono, c.mono);
    EXPECT_EQ(fit.Ambiguous(), c.colour && c.mono);
    // Equal flags mean that no module fits or that both do; in either case there is no single
    // answer and Only must be empty.
    const std::optional<Module> only =
        c.colour == c.mono ? std::nullopt : std::optional<Module>(c.colour ? Module::Colour : Module::Mono);
    EXPECT_EQ(fit.Only(), only);
}

// Colour takes one byte a pixel, Mono one byte for each column of each page of eight rows, the
// last page rounded up: 3 x 10 is 30 bytes or 3 x 2 = 6. With one row the two sizes coincide, and
// with no pixels both are 0. In the case of -1 x -3 the product is 3, just like the size, so the
// signs have to be refused before anything is multiplied.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeFits,
    ::testing::Values(Fit{"ColourOnly", 3, 10, 30, true, false}, Fit{"MonoOnly", 3, 10, 6, false, true},
                      Fit{"MonoPartialPage", 17, 9, 34, false, true},
                      Fit{"LargestColour", 320, 200, 64000, true, false},
                      Fit{"LargestMono", 320, 200, 8000, false, true}, Fit{"OneRowIsBoth", 3, 1, 3, true, true},
                      Fit{"NoRowsIsBoth", 5, 0, 0, true, true}, Fit{"NoColumnsIsBoth", 0, 12, 0, true, true},
                      Fit{"Neither", 3, 10, 7, false, false}, Fit{"TooWide", 321, 1, 321, false, false},
                      Fit{"TooHigh", 1, 201, 201, false, false}, Fit{"Negative", -1, -3, 3, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decode, RefusesDataOfTheWrongSize) {
    Stores stores;
    // Seven bytes suit neither layout of 3 x 10, which takes 30 as Colour and 6 as Mono. One byte
    // too many must be refused just as too few are.
    const std::vector<std::uint8_t> bytes(7, 0);
    EXPECT_FALSE(DecodeModuleData({3, 10, bytes}, Module::Colour, stores.Pixels()).has_value());
    EXPECT_FALSE(DecodeModuleData({3, 10, bytes}, Module::Mono, stores.Pixels()).has_value());
}

struct Dropped {
    const char* name;
    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
    // The number of set bits that lie below the picture's last row, summed over the columns of the
    // last page.
    std::int32_t droppedBits;
};
void PrintTo(const Dropped& c, std::ostream* os) {
    *os << c.name;
}

class DroppedBits : public ::testing::TestWithParam<Dropped> {};

// Laying the picture out again clears exactly the bits below it and keeps every other.
TEST_P(DroppedBits, AreCountedAndAreAllThatIsLost) {
    const Dropped& c = GetParam();
    Stores stores;
    const auto decoded = DecodeModuleData({c.width, c.height, c.bytes}, Module::Mono, stores.Pixels());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->droppedBits, c.droppedBits);
    // Starts as the input and is then masked by hand, so that the expected bytes do not depend on
    // the decoder's own masking.
    std::vector<std::uint8_t> kept = c.bytes;
    // A height that is a multiple of eight must skip this: the remainder would be 0, the mask 0,
    // and the whole last page would be wiped although all its bits belong to the picture.
    if (c.height % 8 != 0) {
        // Row 0 of a page is the lowest bit, so the rows in use are the low bits. Three rows give
        // 8 - 1 = 7; 0xF9 keeps 0x01 and loses five bits, 0x08 keeps nothing and loses one, which
        // makes the 6 expected in ThreeRowsOfPage.
        const auto picture = static_cast<std::uint8_t>((1u << (c.height % 8)) - 1);
        for (std::size_t x = 0; x < static_cast<std::size_t>(c.width); ++x) {
            // The last page is the last width bytes of the data. For 1 x 10 that is byte 1 alone,
            // masked with 0x03, while the full page before it stays as it was.
            kept[kept.size() - static_cast<std::size_t>(c.width) + x] &= picture;
        }
    }
    EXPECT_EQ(ReferenceMonoPages(decoded->picture), kept);
}

INSTANTIATE_TEST_SUITE_P(Mono, DroppedBits,
                         ::testing::Values(Dropped{"ThreeRowsOfPage", 2, 3, {0xF9, 0x08}, 6},
                                           Dropped{"BelowOnly", 1, 1, {0xFE}, 7},
                                           Dropped{"NoneSet", 2, 3, {0x07, 0x05}, 0},
                                           Dropped{"SecondPartialPage", 1, 10, {0xFF, 0x0F}, 2},
                                           Dropped{"FullPagesHaveNone", 2, 8, {0xFF, 0xFF}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The BMP writer, read back by the loader.

TEST(BmpWrite, ReadsBackToTheSameIndicesAndColours) {
    // One set of buffers serves all the sizes, so each loaded picture has to be checked before the
    // next one is loaded.
    Stores stores;
    // The widths leave different amounts of padding in a row: three bytes for 1 and 17, one for 3,
    // two for 318 and none for 320.
    for (const Size size : {Size{1, 1}, Size{3, 10}, Size{17, 9}, Size{318, 2}, Size{320, 200}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const std::vector<std::uint8_t> indices = Indices(size, false);
        Picture picture{size.width, size.height, indices, {}};
        // Fewer than the 256 entries an 8-bit table can hold, to show what the writer does with
        // the rest.
        picture.colours.count = 5;
        for (std::size_t i = 0; i < picture.colours.entries.size(); ++i) {
            // Entries past the count are set too: the writer must leave them out.
            picture.colours.entries[i] = {static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i * 3),
                                          static_cast<std::uint8_t>(255 - i)};
        }
        MemoryTarget out;
        WriteBmp8(picture, out);
        SpanSource source(out.Bytes());
        const LoadResult loaded = LoadPicture(source, stores.Pixels());
        ASSERT_TRUE(loaded.Accepted());
        EXPECT_EQ(loaded.picture.width, size.width);
        EXPECT_EQ(loaded.picture.height, size.height);
        EXPECT_EQ(std::vector<std::uint8_t>(loaded.picture.indices.begin(), loaded.picture.indices.end()), indices);
        // The file holds a full table whatever the picture's count was, so the loader reports 256
        // and not 5.
        ASSERT_EQ(loaded.picture.colours.count, 256u);
        for (std::size_t i = 0; i < 256; ++i) {
            // The first five entries come back unchanged and the others as a default Rgb, even
            // though the picture had other values there.
            EXPECT_EQ(loaded.picture.colours.entries[i], i < 5 ? picture.colours.entries[i] : Rgb{}) << "entry " << i;
        }
        const std::size_t stride = (static_cast<std::size_t>(size.width) + 3) / 4 * 4;
        // File header, info header, 256 table entries of four bytes, then the padded rows. 17 x 9
        // has rows of 20 bytes and so comes to 14 + 40 + 1024 + 180 = 1258.
        EXPECT_EQ(out.Bytes().size(), 14 + 40 + 1024 + stride * static_cast<std::size_t>(size.height));
    }
}

TEST(BmpWrite, TakesTheCallersColourTable) {
    Stores stores;
    const std::vector<std::uint8_t> indices{0, 255, 7};
    // Its own table is left empty, so the colours found in the file can only have come from the
    // one passed beside it.
    const Picture picture{3, 1, indices, {}};
    ColourTable table;
    table.count = 256;
    for (std::size_t i = 0; i < 256; ++i) {
        // The first channel rises, the second falls and the third stays at 9, so swapped channels
        // or shifted entries show up.
        table.entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 9};
    }
    MemoryTarget out;
    WriteBmp8(picture, table, out);
    SpanSource source(out.Bytes());
    const LoadResult loaded = LoadPicture(source, stores.Pixels());
    ASSERT_TRUE(loaded.Accepted());
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(loaded.picture.colours.entries[i], table.entries[i]) << "entry " << i;
    }
}

// ---- The panel modules: data back to the picture it shows, which lays out again to the same data.

// Sizes that pad their rows, have odd widths or a partial last byte, a single pixel, and the widest picture.
struct PanelSize {
    const char* name;
    std::int32_t width, height;
};
// What counts as padding depends on the module. A row of 13 pixels leaves 3 spare bits at one bit
// a pixel and 6 at two, but none at eight or more; 9 pixels at one bit need a second byte for a
// single pixel.
const PanelSize kPanelSizes[] = {{"one pixel", 1, 1},    {"odd width", 7, 3},    {"rows that pad", 13, 5},
                                 {"partial byte", 9, 2}, {"whole bytes", 16, 2}, {"4096 wide", kMaxPanelSide, 2},
                                 {"one column", 1, 9}};

// Every pixel unlike its neighbours in each channel, opaque, so that the data is the picture's own.
ColourImage Varied(std::int32_t width, std::int32_t height) {
    return Image(width, height, [](int x, int y) {
        // The casts wrap around at 256, so wide pictures keep varying. Pixel (1, 0) is 37, 66, 63
        // and pixel (0, 1) is 11, 10, 151, which lets a swap of rows, columns or channels be seen.
        return Rgba{static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * 59 + y * 3 + 7),
                    static_cast<std::uint8_t>(x * 13 + y * 101 + 50), 255};
    });
}

// What the module makes of the image, each level expanded to its code value: the picture decoding must give.
std::vector<std::uint8_t> Reduced(const ColourImage& image, Module module) {
    const ModuleRow& row = RowOf(module);
    // Colour modules give three values a pixel, side by side; grey and monochrome ones give one.
    const std::size_t channels = row.kind == PixelKind::Colour ? 3 : 1;
    const std::size_t perRow = static_cast<std::size_t>(image.width) * channels;
    std::vector<std::uint8_t> values(perRow * static_cast<std::size_t>(image.height));
    // The rows come through the callback one at a time as unpacked levels, so the result is
    // reached without packing any bytes and can stand against the decoder's.
    ReducePanel(image, module, {}, [&](std::size_t y, const std::uint8_t* levels) {
        for (std::size_t i = 0; i < perRow; ++i) {
            // Colour values lie interleaved, so i % 3 picks the channel and with it the bit width,
            // which may differ between channels, as in the 5, 6 and 5 bits of rgb565.
            const int bits =
                row.kind == PixelKind::Colour ? row.packing.channelBits[i % 3] : row.packing.channelBits[0];
            // Monochrome levels are taken as they come, ready to compare with decoded values of 0
            // and 255. The others are stretched to the full range: a two-bit level of 1 becomes
            // 85.
            values[y * perRow + i] = row.kind == PixelKind::MonoRows ? levels[i] : ExpandedLevel(levels[i], bits);
        }
    });
    return values;
}

std::string PanelName(const ::testing::TestParamInfo<Module>& info) {
    std::string name(RowOf(info.param).cliName);
    // GoogleTest allows letters, digits and underscores in these names but no dashes, which the
    // names of the modules may contain.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The modules PanelRoundTrip runs on. A new panel module has to be added here by hand, together
// with the count in EveryPanelModule.
const auto kPanelModules =
    ::testing::Values(Module::MonoRows, Module::MonoRowsLsb, Module::Gray2, Module::Gray4, Module::Gray8,
                      Module::Rgb332, Module::Rgb565, Module::Rgb565Be, Module::Rgb888);

class PanelRoundTrip : public ::testing::TestWithParam<Module> {};

// First compares the decoded values with the reduced picture, then sends them through a real
// picture file and converts that as if it came from a user.
TEST_P(PanelRoundTrip, DecodedIsTheReducedPictureAndConvertsBackToTheData) {
    const Module module = GetParam();
    for (const PanelSize& size : kPanelSizes) {
        SCOPED_TRACE(size.name);
        const ColourImage image = Varied(size.width, size.height);
        const std::vector<std::uint8_t> data = LayOutPanel(image, module, {});
        const std::optional<PanelPicture> decoded = DecodePanelData({size.width, size.height, data}, module);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, size.width);
        EXPECT_EQ(decoded->height, size.height);
        // The layout writes padding bits as zero, so data it made itself has nothing to lose, even
        // in the sizes with partly used bytes.
        EXPECT_EQ(decoded->droppedBits, 0);
        // Stops here on a mismatch, since files written from wrong values would only add failures
        // with the same cause.
        ASSERT_EQ(decoded->values, Reduced(image, module));
        // Written as decode writes it and converted again, by its colours: the same data, in either file.
        for (const PictureFile file : {PictureFile::Png, PictureFile::Bmp}) {
            MemoryTarget written;
            WritePanelPicture(*decoded, file, written);
            // Reads from the bytes of the target above, which therefore has to stay alive until
            // the image is loaded.
            SpanSource source(written.Bytes());
            const ColourLoadResult read = LoadColourImage(source);
            ASSERT_TRUE(read.Accepted()) << (file == PictureFile::Png ? "png" : "bmp");
            // Works because an expanded value reduces to the level it came from: a grey of 85 must
            // become the two-bit level 1 again. A rounding difference between expanding and
            // reducing would break the equality here.
            EXPECT_EQ(LayOutPanel(read.image, module, {}), data) << (file == PictureFile::Png ? "png" : "bmp");
        }
    }
}

// The listings name the module in their headers, and the reader gives it back with the data, at any size and in
// every syntax of the Asm listing.
TEST_P(PanelRoundTrip, ListingsNameTheModuleAndReadBackToTheData) {
    const Module module = GetParam();
    struct Listing {
        Format format;
        AsmSyntax syntax;
    };
    for (const PanelSize& size : kPanelSizes) {
        const std::vector<std::uint8_t> data = LayOutPanel(Varied(size.width, size.height), module, {});
        // The Asm listing is written in each of its three syntaxes; C is paired with just one, as
        // a second would repeat the same case.
        for (const Listing listing : {Listing{Format::C, AsmSyntax::Classic}, Listing{Format::Asm, AsmSyntax::Classic},
                                      Listing{Format::Asm, AsmSyntax::Intel}, Listing{Format::Asm, AsmSyntax::Gas}}) {
            const Format format = listing.format;
            SCOPED_TRACE(std::string(size.name) + " " + std::string(RowOf(format).cliName) + " " +
                         std::string(RowOf(listing.syntax).cliName));
            MemoryTarget out;
            WriteOptions options;
            options.module = module;
            options.asmSyntax = listing.syntax;
            RowOf(format).write({size.width, size.height, data}, out, options);
            const ListingRead read = ReadModuleData(out.Text());
            ASSERT_TRUE(read.Ok()) << read.error.line << ":" << read.error.column << " " << read.error.expected;
            // The reader's module is an optional, and an empty one equals no module, so this also
            // fails if the header did not name it.
            EXPECT_EQ(read.listing->module, module);
            EXPECT_EQ(read.listing->width, size.width);
            EXPECT_EQ(read.listing->height, size.height);
            EXPECT_EQ(read.listing->bytes, data);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, PanelRoundTrip, kPanelModules, PanelName);

// Every module of the table that is not one of the main form's is covered above.
TEST(PanelRoundTripCovers, EveryPanelModule) {
    std::size_t panels = 0;
    for (const ModuleRow& row : Modules()) {
        // Counts the rows that are not indexed, which are the ones DecodePanelData takes.
        panels += row.Indexed() ? 0 : 1;
    }
    // Must equal the number of modules in kPanelModules. A module added to the table makes this
    // fail, as a reminder to extend that list.
    EXPECT_EQ(panels, 9u);
}

// Hand-made bytes, without the layout: each module's order of pixels and bits, and the padding bits it drops.
struct Unpacked {
    const char* name;
    Module module;
    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
    // One value a pixel for monochrome and grey modules, or red, green and blue in turn for colour
    // ones, row by row from the top.
    std::vector<std::uint8_t> values;
    // Counts the padding bits that are set, not the padding bits there are.
    std::int32_t droppedBits;
};
void PrintTo(const Unpacked& c, std::ostream* os) {
    *os << c.name;
}

class PanelDecoding : public ::testing::TestWithParam<Unpacked> {};

// The bytes are written out by hand, so an order of bits that layout and decoder both had wrong,
// which a round trip would let through, is caught here.
TEST_P(PanelDecoding, GivesEachPixelItsCodeValue) {
    const Unpacked& c = GetParam();
    const std::optional<PanelPicture> decoded = DecodePanelData({c.width, c.height, c.bytes}, c.module);
    ASSERT_TRUE(decoded.has_value());
    // A set monochrome bit is dark: 0xA0 starts with the bits 1, 0, 1 and gives 0, 255, 0. Wider
    // levels are scaled to 255 and rounded: the rgb332 byte 0xE9 splits into 7, 2 and 1, and 2 x
    // 255 / 7 is about 72.9, hence 73. The rgb565 bytes 0x1F, 0xF8 make the word 0xF81F, which is
    // full red and blue without green.
    EXPECT_EQ(decoded->values, c.values);
    // In MonoRowsPaddingDropped three pixels leave five spare bits a row: 0xA1 has one of them set
    // and 0x5F all five, which makes 6. Padding is counted in every row, unlike in Mono, where
    // only the last page can have any.
    EXPECT_EQ(decoded->droppedBits, c.droppedBits);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, PanelDecoding,
    ::testing::Values(
        Unpacked{"MonoRowsLeftmostInBit7", Module::MonoRows, 3, 1, {0xA0}, {0, 255, 0}, 0},
        Unpacked{"MonoRowsPaddingDropped", Module::MonoRows, 3, 2, {0xA1, 0x5F}, {0, 255, 0, 255, 0, 255}, 6},
        Unpacked{"MonoRowsLsbLeftmostInBit0", Module::MonoRowsLsb, 3, 1, {0x05}, {0, 255, 0}, 0},
        Unpacked{"MonoRowsLsbPaddingDropped",
                 Module::MonoRowsLsb,
                 9,
                 1,
                 {0x01, 0xFE},
                 {0, 255, 255, 255, 255, 255, 255, 255, 255},
                 7},
        Unpacked{"Gray2LeftmostHighest", Module::Gray2, 3, 1, {0xD8}, {255, 85, 170}, 0},
        Unpacked{"Gray2PaddingDropped", Module::Gray2, 3, 1, {0xDB}, {255, 85, 170}, 2},
        Unpacked{"Gray4TwoAByte", Module::Gray4, 3, 1, {0xF1, 0x8F}, {255, 17, 136}, 4},
        Unpacked{"Gray8AsItIs", Module::Gray8, 2, 1, {0x00, 0x7F}, {0, 127}, 0},
        Unpacked{"Rgb332", Module::Rgb332, 1, 1, {0xE9}, {255, 73, 85}, 0},
        Unpacked{"Rgb565LowByteFirst", Module::Rgb565, 2, 1, {0x1F, 0xF8, 0xE0, 0x07}, {255, 0, 255, 0, 255, 0}, 0},
        Unpacked{"Rgb565BeHighByteFirst", Module::Rgb565Be, 2, 1, {0xF8, 0x1F, 0x08, 0x21}, {255, 0, 255, 8, 4, 8}, 0},
        Unpacked{"Rgb888AsItIs", Module::Rgb888, 1, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Data whose size is not the module's layout of its width and height, or a picture past the module's largest.
struct Misfit {
    const char* name;
    Module module;
    std::int32_t width, height;
    std::size_t size;
    // The answer expected from FitsModule and, where decoding is tried, from DecodePanelData as
    // well.
    bool fits;
};
void PrintTo(const Misfit& c, std::ostream* os) {
    *os << c.name;
}

class PanelSizeFits : public ::testing::TestWithParam<Misfit> {};

TEST_P(PanelSizeFits, OnlyTheModulesOwnLayoutWithinItsLargest) {
    const Misfit& c = GetParam();
    EXPECT_EQ(FitsModule(c.module, c.width, c.height, c.size), c.fits);
    // Indexed modules are left out because DecodePanelData throws for them instead of returning
    // nothing. Sizes from 1 MiB up are left to FitsModule alone, which spares the test from
    // allocating and decoding as much as 50 million bytes.
    if (!RowOf(c.module).Indexed() && c.size < (1u << 20)) {
        const std::vector<std::uint8_t> bytes(c.size, 0);
        EXPECT_EQ(DecodePanelData({c.width, c.height, bytes}, c.module).has_value(), c.fits);
    }
}

// Rows are rounded up to whole bytes one by one: 5 pixels in gray2 are 10 bits, so 2 bytes, and
// three rows take 6. The cases past the largest have the size their layout would need, such as
// 2049 bytes for 4097 pixels in gray4, so that the limit alone can refuse them. A picture without
// pixels fits when it has no bytes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PanelSizeFits,
    ::testing::Values(Misfit{"Rgb565OneByteShort", Module::Rgb565, 3, 1, 5, false},
                      Misfit{"Rgb565", Module::Rgb565, 3, 1, 6, true},
                      Misfit{"MonoRowsPaddedRow", Module::MonoRows, 9, 1, 2, true},
                      Misfit{"MonoRowsWithoutPadding", Module::MonoRows, 9, 1, 1, false},
                      Misfit{"Gray2PaddedRows", Module::Gray2, 5, 3, 6, true},
                      Misfit{"Gray4AtTheLargest", Module::Gray4, 4096, 4096, 4096u * 2048u, true},
                      Misfit{"Gray4OnePastTheLargest", Module::Gray4, 4097, 1, 2049, false},
                      Misfit{"Rgb888AtTheLargest", Module::Rgb888, 4096, 4096, 4096u * 4096u * 3u, true},
                      Misfit{"Rgb888OnePastTheLargest", Module::Rgb888, 4096, 4097, 4096u * 4097u * 3u, false},
                      Misfit{"ColourKeepsItsLargest", Module::Colour, 321, 1, 321, false},
                      Misfit{"MonoKeepsItsLargest", Module::Mono, 1, 201, 26, false},
                      Misfit{"NegativeWidth", Module::Gray8, -1, 1, 0, false},
                      Misfit{"NoPixels", Module::Rgb565, 0, 3, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelDecode, TheMainFormsModulesAreDecodedToIndices) {
    // Three bytes are the right size for 3 x 1 in both modules, so the exception can only be about
    // the module and not about the data.
    const std::vector<std::uint8_t> bytes(3, 0);
    EXPECT_THROW(DecodePanelData({3, 1, bytes}, Module::Colour), std::invalid_argument);
    EXPECT_THROW(DecodePanelData({3, 1, bytes}, Module::Mono), std::invalid_argument);
}

// The 24-bit BMP keeps every pixel's colour, rows padded to four bytes.
TEST(BmpWrite, TwentyFourBitsReadBackToTheSameColours) {
    // Three bytes a pixel make rows of 3, 9, 15 and 12 bytes, padded to 4, 12, 16 and 12, so there
    // are cases with three, one and no bytes of padding.
    for (const Size size : {Size{1, 1}, Size{3, 2}, Size{5, 3}, Size{4, 1}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const ColourImage image = Varied(size.width, size.height);
        RgbImage rgb{size.width, size.height, {}};
        for (const Rgba& pixel : image.pixels) {
            // Leaves the alpha out, as a 24-bit file has no place for it.
            rgb.rgb.insert(rgb.rgb.end(), {pixel.red, pixel.green, pixel.blue});
        }
        MemoryTarget out;
        WriteBmp24(rgb, out);
        const std::size_t stride = (static_cast<std::size_t>(size.width) * 3 + 3) / 4 * 4;
        // No colour table stands between the headers and the rows: 5 x 3 comes to 14 + 40 + 48 =
        // 102 bytes.
        EXPECT_EQ(out.Bytes().size(), 14 + 40 + stride * static_cast<std::size_t>(size.height));
        SpanSource source(out.Bytes());
        const ColourLoadResult read = LoadColourImage(source);
        ASSERT_TRUE(read.Accepted());
        // Compares the alpha too. The source pixels are opaque, so the loader has to fill in 255
        // for a file that stores none.
        EXPECT_EQ(read.image.pixels, image.pixels);
    }
    MemoryTarget out;
    // A picture of 2 x 1 needs six bytes and gets three, which the writer must refuse by throwing
    // instead of reading past the end.
    EXPECT_THROW(WriteBmp24(RgbImage{2, 1, {1, 2, 3}}, out), std::invalid_argument);
}

// A picture wider than the main form's modules' goes out whole, as an 8-bit BMP too.
TEST(BmpWrite, EightBitsPastTheMainFormsWidth) {
    Stores stores;
    const Size size{kMaxPanelSide, 2};
    const std::vector<std::uint8_t> indices = Indices({size.width, size.height}, false);
    MemoryTarget out;
    // With a grey ramp as its table, entry i being the grey i, an index can be recognised by the
    // colour it is loaded as.
    WriteBmp8({size.width, size.height, indices, GreyRamp()}, out);
    SpanSource source(out.Bytes());
    const ColourLoadResult read = LoadColourImage(source);
    ASSERT_TRUE(read.Accepted());
    // Guards the loop below, which indexes the loaded pixels by the length of the original.
    ASSERT_EQ(read.image.pixels.size(), indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // An ASSERT, so that a shifted row reports its first wrong pixel and not up to 8192 of
        // them.
        ASSERT_EQ(read.image.pixels[i], (Rgba{indices[i], indices[i], indices[i], 255})) << i;
    }
}

} // namespace
} // namespace dotforge::testing
