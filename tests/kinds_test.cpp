/*
 * Holds the tables of modules, formats, ditherings and file readers to the rules that code using
 * them relies on. Hand-written lists of the enumerators stand against the tables, so a row that is
 * missing, doubled or surplus shows up, and lookups by value and by name must lead back to the
 * same row. Further tests pin what the window depends on: which items it offers, in what order,
 * and what an index outside them selects. The last part feeds the first bytes of files to the
 * reader table and checks which kinds can serve as a palette. The tests share constants and no
 * changing state, so their order does not matter.
 */
#include "core/kinds.h"
#include "core/prepare/colour_image.h"
#include "core/read/readers.h"
#include "support/bmp_writer.h"
#include "support/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge::testing {
namespace {

// The two ends of the index type, where arithmetic on an index before its range is checked would
// overflow.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Every enumerator, listed by hand: the table must have a row for each, and only for these.
constexpr Module kAllModules[] = {Module::Colour, Module::Mono,     Module::MonoRows, Module::MonoRowsLsb,
                                  Module::Gray2,  Module::Gray4,    Module::Gray8,    Module::Rgb332,
                                  Module::Rgb565, Module::Rgb565Be, Module::Rgb888};
// A new format has to be added here as well as to the table, or the comparison of sizes below
// fails.
constexpr Format kAllFormats[] = {Format::C,   Format::Asm,  Format::Binary, Format::Header,
                                  Format::Xbm, Format::Ihex, Format::Python, Format::Rust};
constexpr Dither kAllDithers[] = {Dither::None, Dither::FloydSteinberg, Dither::Atkinson, Dither::Bayer4,
                                  Dither::Bayer8};

struct SelectionCase {
    const char* name;
    std::int32_t moduleIndex, formatIndex;
    Selection selection;
};
void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

// The two indices are judged separately: a bad module index leaves a good format index in force,
// and the other way round.
class Selections : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selections, FromTheComboBoxIndices) {
    const SelectionCase& c = GetParam();
    const Selection got = SelectionFromIndices(c.moduleIndex, c.formatIndex);
    EXPECT_EQ(got.module, c.selection.module);
    EXPECT_EQ(got.format, c.selection.format);
}

// The limits are the window's items, not the tables' rows. Format index 3 gives Asm although the
// table has eight formats, because the window offers three, and module index 2 gives Mono although
// there are eleven modules. Index 0 is the one way to Colour; the fallback for the module is Mono,
// and for the format it is Asm, the second item, not the first.
INSTANTIATE_TEST_SUITE_P(Indices, Selections,
                         ::testing::Values(SelectionCase{"FirstItems", 0, 0, {Module::Colour, Format::C}},
                                           SelectionCase{"SecondItems", 1, 1, {Module::Mono, Format::Asm}},
                                           SelectionCase{
                                               "BinaryIsTheThirdFormat", 0, 2, {Module::Colour, Format::Binary}},
                                           // An index with no item is the monochrome module and the Asm listing.
                                           SelectionCase{"NothingSelected", -1, -1, {Module::Mono, Format::Asm}},
                                           SelectionCase{"ModulePastTheItems", 2, 0, {Module::Mono, Format::C}},
                                           SelectionCase{"ModuleFarPastTheItems", 7, 2, {Module::Mono, Format::Binary}},
                                           SelectionCase{"SmallestModuleIndex", kMin, 0, {Module::Mono, Format::C}},
                                           SelectionCase{"LargestModuleIndex", kMax, 2, {Module::Mono, Format::Binary}},
                                           SelectionCase{"FormatPastTheItems", 0, 3, {Module::Colour, Format::Asm}},
                                           SelectionCase{"FormatFarPastTheItems", 0, 5, {Module::Colour, Format::Asm}},
                                           SelectionCase{"SmallestFormatIndex", 0, kMin, {Module::Colour, Format::Asm}},
                                           SelectionCase{"LargestFormatIndex", 1, kMax, {Module::Mono, Format::Asm}},
                                           SelectionCase{"NoFormatSelected", 1, -1, {Module::Mono, Format::Asm}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KindTables, EveryModuleHasExactlyOneRow) {
    // Equal sizes and one row for each listed module together rule out a surplus row: eleven
    // distinct modules fill eleven rows and leave none over. Neither test would do so alone.
    EXPECT_EQ(Modules().size(), std::size(kAllModules));
    for (const Module module : kAllModules) {
        EXPECT_EQ(
            std::count_if(Modules().begin(), Modules().end(), [&](const ModuleRow& r) { return r.module == module; }),
            1)
            << static_cast<int>(module);
        EXPECT_EQ(RowOf(module).module, module);
        // There and back: the name found in the module's row must lead to the same module, which
        // fails if an earlier row carries the same name.
        EXPECT_EQ(ModuleNamed(RowOf(module).cliName), module);
        // The main form's modules lay out palette indices within the stores; every other one is read in colour.
        const bool window = module == Module::Colour || module == Module::Mono;
        // Three properties of a row that go together. The two modules of the window have a size
        // function and an item text; the others have a null laidOutSize and an empty item, so code
        // must not call that pointer without looking at it first.
        EXPECT_EQ(RowOf(module).Indexed(), window);
        EXPECT_EQ(RowOf(module).laidOutSize != nullptr, window);
        EXPECT_EQ(RowOf(module).item.empty(), !window);
    }
}

// The size each module's data takes, from its packing: whole bytes a row, the last one padded.
struct SizeCase {
    Module module;
    std::int32_t width, height;
    std::size_t size;
};

// Mono packs eight rows into a byte, so 3 x 10 takes two bands of three bytes, 6. The row modules
// pad each row: 9 pixels of one bit need 2 bytes, times 2 rows is 4; five Gray2 pixels are 10
// bits, again 2 bytes a row; three Gray4 pixels are 12 bits, so 2 x 3 = 6. The largest case is
// 4096 x 4096 x 3 = 50331648. A width or height of 0 gives 0.
TEST(KindTables, EveryModuleKnowsTheSizeOfItsData) {
    const SizeCase cases[] = {
        {Module::Colour, 320, 200, 64000},
        {Module::Mono, 128, 64, 1024},
        {Module::Mono, 3, 10, 6},
        {Module::MonoRows, 9, 2, 4},
        {Module::MonoRowsLsb, 8, 3, 3},
        {Module::MonoRows, 1, 1, 1},
        {Module::Gray2, 5, 2, 4},
        {Module::Gray4, 3, 3, 6},
        {Module::Gray8, 3, 3, 9},
        {Module::Rgb332, 7, 1, 7},
        {Module::Rgb565, 800, 480, 768000},
        {Module::Rgb565Be, 1, 1, 2},
        {Module::Rgb888, 4096, 4096, 50331648},
        {Module::MonoRows, 0, 5, 0},
        {Module::Gray4, 4096, 0, 0},
    };
    for (const SizeCase& c : cases) {
        // Goes through the free function, which has to answer for modules whose row has no size
        // function too.
        EXPECT_EQ(LaidOutSize(c.module, c.width, c.height), c.size)
            << RowOf(c.module).cliName << " " << c.width << "x" << c.height;
    }
}

TEST(KindTables, EveryFormatHasExactlyOneRow) {
    EXPECT_EQ(Formats().size(), std::size(kAllFormats));
    for (const Format format : kAllFormats) {
        EXPECT_EQ(
            std::count_if(Formats().begin(), Formats().end(), [&](const FormatRow& r) { return r.format == format; }),
            1)
            << static_cast<int>(format);
        EXPECT_EQ(RowOf(format).format, format);
        EXPECT_EQ(FormatNamed(RowOf(format).cliName), format);
        // A format without a writer would be a null call as soon as it was chosen.
        EXPECT_NE(RowOf(format).write, nullptr);
    }
}

TEST(KindTables, EveryDitheringHasExactlyOneRow) {
    EXPECT_EQ(Dithers().size(), std::size(kAllDithers));
    std::set<std::string_view> cliNames;
    for (const Dither dither : kAllDithers) {
        EXPECT_EQ(
            std::count_if(Dithers().begin(), Dithers().end(), [&](const DitherRow& r) { return r.dither == dither; }),
            1)
            << static_cast<int>(dither);
        EXPECT_EQ(RowOf(dither).dither, dither);
        EXPECT_EQ(DitherNamed(RowOf(dither).cliName), dither);
        // insert().second is false when the name is already in the set, so this line finds two
        // ditherings that share a name.
        EXPECT_TRUE(cliNames.insert(RowOf(dither).cliName).second) << RowOf(dither).cliName;
    }
    // The first row is the default: no dithering, for either module.
    EXPECT_EQ(Dithers().front().dither, Dither::None);
    // The default has to be usable with both kinds of module, so both flags must be set on the
    // first row.
    EXPECT_TRUE(Dithers().front().mono && Dithers().front().palette);
    // An unknown name gives no value instead of falling back to the default, so the caller can
    // tell a misspelt name from none.
    EXPECT_EQ(DitherNamed("random"), std::nullopt);
}

// Row is deduced from the argument, and deduction allows no conversion, so the tables must be
// handed over as exactly a std::span<const Row>; a vector would not compile here.
template <typename Row> void ExpectUniqueNamesAndItems(std::span<const Row> rows) {
    std::set<std::string_view> cliNames, items;
    for (const Row& row : rows) {
        EXPECT_FALSE(row.cliName.empty());
        EXPECT_TRUE(cliNames.insert(row.cliName).second) << row.cliName;
        // Rows outside the window share an empty item. The test for it comes first and
        // short-circuits, so empty items never enter the set and do not count as repeats.
        EXPECT_TRUE(row.item.empty() || items.insert(row.item).second) << row.item;
    }
}

TEST(KindTables, CliNamesAndItemsAreUnique) {
    ExpectUniqueNamesAndItems(Modules());
    ExpectUniqueNamesAndItems(Formats());
    // The window's text for a module is not its command line name, and the lookup must not accept
    // one for the other.
    EXPECT_EQ(ModuleNamed("KORVEL-A (256Color)"), std::nullopt);
    EXPECT_EQ(FormatNamed(""), std::nullopt);
}

// The order is part of the behaviour: a position in these lists is the index that
// SelectionFromIndices takes, so swapping two items would silently select the wrong module or
// format.
TEST(KindTables, ItemsInTheWindowsOrder) {
    std::vector<std::string_view> modules, formats;
    for (const ModuleRow& row : WindowModules()) {
        modules.push_back(row.item);
    }
    for (const FormatRow& row : WindowFormats()) {
        formats.push_back(row.item);
    }
    EXPECT_EQ(modules, (std::vector<std::string_view>{"KORVEL-A (256Color)", "KORVEL-B (Mono)"}));
    EXPECT_EQ(formats, (std::vector<std::string_view>{"C", "Asm", "Binary"}));
}

// ---- The table of the kinds of file read: each told from its first bytes, whatever its name.

std::vector<std::uint8_t> Text(std::string_view text) {
    // A view made from a bare literal ends at its first zero byte. The cases below with zeros in
    // the middle therefore give their length, 10, 16 or 8. The Gif case does not, and passes the
    // seven bytes before its zero, which still hold the whole signature.
    return {text.begin(), text.end()};
}

struct KindCase {
    const char* name;
    std::vector<std::uint8_t> start;
    std::optional<FileKind> kind; // empty: none
};
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class Kinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(Kinds, AreToldByTheFirstBytes) {
    // KindOf answers with a pointer to the table's row, or null when the bytes fit no kind.
    const ReaderRow* row = KindOf(GetParam().start);
    // ASSERT, because the lines below read the expected kind: once this holds, a row that was
    // found means that there is a kind to compare it with.
    ASSERT_EQ(row != nullptr, GetParam().kind.has_value());
    if (row != nullptr) {
        EXPECT_EQ(row->kind, *GetParam().kind);
    }
}

// Near misses stand beside the real ones. RIFF begins other files too, so the four letters at byte
// 8 decide: WEBP is a picture, WAVE is none of the kinds. The GIMP heading is still found behind a
// byte order mark and two blanks. A lone "B" is half of the BMP signature and must not be enough,
// nor may an empty start match or be read past.
INSTANTIATE_TEST_SUITE_P(
    Files, Kinds,
    ::testing::Values(KindCase{"Bmp", MakeBmpFromRows({{1, 2}}), FileKind::Bmp},
                      KindCase{"Png", MakePng(PngLayout{}), FileKind::Png},
                      KindCase{"GimpPalette", Text("GIMP Palette\nName: x\n0 0 0\n"), FileKind::GimpPalette},
                      KindCase{"GimpPaletteWithAMarkAndBlanks", Text("\xEF\xBB\xBF  GIMP Palette \r\n"),
                               FileKind::GimpPalette},
                      KindCase{"JascPalette", Text("JASC-PAL\r\n0100\r\n1\r\n0 0 0\r\n"), FileKind::JascPalette},
                      KindCase{"Jpeg", Text(std::string_view("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)), FileKind::Jpeg},
                      KindCase{"Gif", Text("GIF89a\x01\x00"), FileKind::Gif},
                      KindCase{"WebP", Text(std::string_view("RIFF\x10\0\0\0WEBPVP8 ", 16)), FileKind::WebP},
                      KindCase{"RiffButNoWebP", Text(std::string_view("RIFF\x10\0\0\0WAVEfmt ", 16)), std::nullopt},
                      KindCase{"TiffLittleEndian", Text(std::string_view("II*\0\x08\0\0\0", 8)), FileKind::Tiff},
                      KindCase{"TiffBigEndian", Text(std::string_view("MM\0*\0\0\0\x08", 8)), FileKind::Tiff},
                      KindCase{"Text", Text("hello"), std::nullopt}, KindCase{"Empty", {}, std::nullopt},
                      KindCase{"BmpCutToOneByte", Text("B"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Every picture read at all is read both ways, every row has a name for the user and patterns for a file
// dialog, and each kind has one row.
TEST(Readers, RowsAreWhole) {
    std::set<FileKind> kinds;
    for (const ReaderRow& row : Readers()) {
        EXPECT_TRUE(kinds.insert(row.kind).second) << row.name;
        EXPECT_FALSE(row.name.empty());
        ASSERT_FALSE(row.patterns.empty()) << row.name;
        for (const std::string_view pattern : row.patterns) {
            EXPECT_TRUE(pattern.starts_with("*.")) << pattern;
        }
        // Both pointers or neither: a caller that finds one way of reading a picture may count on
        // the other. Kinds that are recognised but not read as pictures have both null.
        EXPECT_EQ(row.indexed != nullptr, row.colour != nullptr) << row.name;
    }
}

// The palette reader goes by the table too: what no row reads as a palette is refused with the same words.
TEST(Readers, PaletteReaderFollowsTheTable) {
    for (const ReaderRow& row : Readers()) {
        // Compared in both directions, so a palette reader added to another kind fails here as
        // well as one that is missing.
        EXPECT_EQ(row.palette != nullptr, row.kind == FileKind::Bmp || row.kind == FileKind::Png ||
                                              row.kind == FileKind::GimpPalette || row.kind == FileKind::JascPalette)
            << row.name;
    }
    // JPEG is a kind the table knows, but its row has no palette reader. Being recognised must not
    // change the answer, so the refusal lists what would have been accepted.
    const PaletteRead jpeg = ReadPalette(Text("\xFF\xD8\xFF\xE0"));
    EXPECT_FALSE(jpeg.palette.has_value());
    EXPECT_EQ(jpeg.error, "not a palette: expected a GIMP palette, a JASC palette, or a BMP or PNG picture with a "
                          "colour table");
    // Empty input has a message of its own, since a list of the expected formats would not tell
    // the user that the file holds nothing.
    EXPECT_EQ(ReadPalette({}).error, "the palette file is empty");
}

} // namespace
} // namespace dotforge::testing
