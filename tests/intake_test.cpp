/*
 * Feeds BMP files, built in memory or written to a temporary folder, to the picture loader and
 * checks the three ways a load can end: an accepted picture, a refusal with an outcome, or a
 * raised failure. A layout goes through MakeBmp to bytes, some tests then patch or cut those
 * bytes, and Load or LoadPictureFile puts the indices into a store owned by the test. Accepted
 * pictures go through ExpectPixels, which checks the returned view and the store behind it.
 * Refusals and failures must leave the store as it was, so those tests first fill it with a marker
 * byte.
 */
#include "core/io/byte_source.h"
#include "core/errors.h"
#include "core/read/intake.h"
#include "support/bmp_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace dotforge::testing {
namespace {

// The source is gone when this returns, and so is a file passed as a temporary once the calling
// statement ends. The result stays usable because its indices view the caller's store, which
// ExpectPixels checks by comparing the data pointers.
LoadResult Load(const std::vector<std::uint8_t>& file, PictureStore pixels) {
    SpanSource source(file);
    return LoadPicture(source, pixels);
}

// True for an empty span as well, so the check of the rest of the store also holds for a picture
// that leaves no rest.
bool AllAre(std::span<const std::uint8_t> bytes, std::uint8_t value) {
    return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

// The picture holds the indices row by row with no gap, at the start of the store; 255 fills the rest.
void ExpectPixels(const BmpLayout& layout, const LoadResult& loaded, std::span<const std::uint8_t> store) {
    // A layout without a pixel function of its own is compared with Pattern.
    const auto pixel = layout.pixel ? layout.pixel : Pattern;
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller runs on
    // after a mismatch found here.
    ASSERT_TRUE(loaded.Accepted());
    const Picture& picture = loaded.picture;
    ASSERT_EQ(picture.width, layout.width);
    ASSERT_EQ(picture.height, layout.height);
    // Both factors are widened before the multiplication, so the product is formed in size_t and
    // not in int.
    const std::size_t area = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
    ASSERT_EQ(picture.indices.size(), area);
    // With a width or height of 0 there are no indices, and where an empty view points is left
    // open.
    if (area > 0) {
        EXPECT_EQ(picture.indices.data(), store.data()) << "the indices are not in the caller's store";
    }
    // Counts through the store in reading order, so it equals y * width + x: in a picture 3 wide,
    // column 1 of row 2 is byte 7. Comparing the store shows that no padding was copied, and
    // comparing At shows that the accessor uses the same order.
    std::size_t n = 0;
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x, ++n) {
            ASSERT_EQ(store[n], pixel(x, y)) << "column " << x << ", row " << y;
            ASSERT_EQ(picture.At(x, y), pixel(x, y)) << "column " << x << ", row " << y;
        }
    }
    // After the loops n equals the area, so this covers the bytes behind the picture. For a
    // picture of zero width or height it is the whole store.
    EXPECT_TRUE(AllAre(store.subspan(n), 255));
}

// The name is printed on failure and also becomes the end of the test's name, where GoogleTest
// takes only letters, digits and underscores and wants no duplicates within a suite.
struct Accepted {
    const char* name;
    BmpLayout layout;
};
// GoogleTest finds this overload through the parameter's namespace and prints the name instead of
// a dump of the struct's bytes.
void PrintTo(const Accepted& c, std::ostream* os) {
    *os << c.name;
}

class AcceptedFiles : public ::testing::TestWithParam<Accepted> {
protected:
    // GoogleTest builds a new fixture for each test, so no case sees the pixels of another.
    Stores stores;
};

TEST_P(AcceptedFiles, CopyIndicesTopRowFirstWithoutPadding) {
    stores.Pixels().fill(0x5A); // leftovers of an earlier picture must not survive
    const LoadResult loaded = Load(MakeBmp(GetParam().layout), stores.Pixels());
    EXPECT_TRUE(loaded.Accepted());
    ExpectPixels(GetParam().layout, loaded, stores.Pixels());
}

// The widths cover different paddings, since stored BMP rows are filled up to a multiple of 4
// bytes: a row of 5 takes 8 bytes, a row of 3 takes 4, and a row of 320 needs none. The pictures
// of 320 by 200 sit exactly on the limits, and the RefusedFiles table holds the sizes one step
// beyond.
INSTANTIATE_TEST_SUITE_P(FormatTable, AcceptedFiles,
                         ::testing::Values(Accepted{"CoreHeader", MakeLayout(12, false, 5, 4)},
                                           Accepted{"InfoHeaderBottomUp", MakeLayout(40, false, 3, 7)},
                                           Accepted{"InfoHeaderTopDown", MakeLayout(40, true, 3, 7)},
                                           Accepted{"Header52", MakeLayout(52, false, 6, 2)},
                                           Accepted{"Header56TopDown", MakeLayout(56, true, 6, 2)},
                                           Accepted{"V4Header", MakeLayout(108, false, 9, 3)},
                                           Accepted{"V5HeaderTopDown", MakeLayout(124, true, 9, 3)},
                                           Accepted{"LongerUnknownHeader", MakeLayout(64, false, 2, 2)},
                                           Accepted{"ShortColourTable", MakeLayout(40, false, 4, 4, 16)},
                                           Accepted{"OneColour", MakeLayout(40, true, 4, 4, 1)},
                                           Accepted{"LargestPicture", MakeLayout(40, false, 320, 200)},
                                           Accepted{"LargestTopDown", MakeLayout(124, true, 320, 200)},
                                           Accepted{"WidestSingleRow", MakeLayout(40, false, 320, 1)},
                                           Accepted{"TallestSingleColumn", MakeLayout(12, false, 1, 200)},
                                           Accepted{"ZeroWidth", MakeLayout(40, false, 0, 5)},
                                           Accepted{"ZeroHeight", MakeLayout(40, false, 7, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

class Intake : public ::testing::Test {
protected:
    Stores stores;
    // Bound to the member above, which must stay declared first because members are initialised in
    // the order of their declaration.
    std::array<std::uint8_t, kBufferSize>& pixels = stores.Pixels();
};

TEST_F(Intake, BottomUpAndTopDownGiveTheSameStore) {
    ASSERT_TRUE(Load(MakeBmp(MakeLayout(40, false, 13, 11)), pixels).Accepted());
    // Plain auto drops the reference, so this is a copy of the whole array. With auto& the store
    // would be compared with itself after the second load.
    const auto bottomUp = pixels;
    ASSERT_TRUE(Load(MakeBmp(MakeLayout(40, true, 13, 11)), pixels).Accepted());
    EXPECT_EQ(pixels, bottomUp);
}

TEST_F(Intake, IndicesAreUsedAsStoredWhateverTheColourTable) {
    BmpLayout layout = MakeLayout(40, false, 4, 2, 16);
    // The four columns hold 200, 254, 253 and 252, all beyond the last entry of a table of 16.
    layout.pixel = [](int x, int) { return static_cast<std::uint8_t>(x == 0 ? 200 : 255 - x); };
    ASSERT_TRUE(Load(MakeBmp(layout), pixels).Accepted());
    EXPECT_EQ(pixels[0], 200); // beyond the 16-entry table, copied all the same
    const auto first = pixels;
    // Only the colours differ in the second file, so the same store shows that the indices are not
    // translated through the table.
    layout.colourSeed = 99;
    ASSERT_TRUE(Load(MakeBmp(layout), pixels).Accepted());
    EXPECT_EQ(pixels, first);
}

TEST_F(Intake, PixelsStartAtTheFileHeadersOffset) {
    // A gap between the colour table and the pixels, as some writers leave for alignment.
    BmpLayout layout = MakeLayout(40, false, 3, 2);
    auto file = MakeBmp(layout);
    // The file header takes 14 bytes, the info header 40 and 256 entries of 4 bytes another 1024,
    // so the pixels first start at byte 1078.
    const std::size_t offBits = 14 + 40 + 1024;
    file.insert(file.begin() + offBits, {0xEE, 0xEE, 0xEE, 0xEE});
    // Byte 10 of the file header holds the offset of the pixels. It has to move along with the
    // four inserted bytes, or the first row would be read from the gap.
    Put32(file, 10, offBits + 4);
    const LoadResult loaded = Load(file, pixels);
    ExpectPixels(layout, loaded, pixels);
    // The 1028 bytes between header and pixels would have room for 257 entries, but the table ends
    // at 256.
    EXPECT_EQ(loaded.picture.colours.count, 256u) << "the gap is not in the colour table";
}

TEST_F(Intake, MissingPaddingAfterTheLastRowIsNoFailure) {
    BmpLayout layout = MakeLayout(40, false, 3, 2);
    auto file = MakeBmp(layout);
    // Each row of 3 is stored as 4 bytes, so the last pixel is still there and only the filler is
    // gone.
    file.pop_back(); // the padding byte of the last stored row
    ExpectPixels(layout, Load(file, pixels), pixels);
}

// The first picture fills 64000 bytes and the second only 100. ExpectPixels then wants 255 from
// byte 100 on, so the loader has to clear the rest and not just overwrite the start.
TEST_F(Intake, SmallerPictureAfterLargerLeavesNothingOfIt) {
    ASSERT_TRUE(Load(MakeBmp(MakeLayout(40, false, 320, 200)), pixels).Accepted());
    BmpLayout small = MakeLayout(40, false, 10, 10);
    ExpectPixels(small, Load(MakeBmp(small), pixels), pixels);
}

// Wrong magic and size fields that lie: the magic is checked, the file size field is not.
TEST_F(Intake, FileSizeFieldIsIgnored) {
    BmpLayout layout = MakeLayout(40, false, 5, 3);
    auto file = MakeBmp(layout);
    Put32(file, 2, 0xFFFFFFFF);
    ExpectPixels(layout, Load(file, pixels), pixels);
}

// ---- The colour table: each entry stored blue, green, red (and a reserved byte after an info header), read
// as far as it stands before the pixel rows.

struct Colours {
    const char* name;
    // The size of the header in bytes. With 12 the table entries take 3 bytes, with the longer
    // headers 4.
    std::uint32_t header;
    std::uint32_t colourCount;                      // the header's count; 0 means all 256
    std::vector<std::vector<std::uint8_t>> entries; // as stored, before the pixel rows
    std::vector<Rgb> expected;
};
void PrintTo(const Colours& c, std::ostream* os) {
    *os << c.name;
}

// A 2 x 2 picture whose colour table holds exactly the given bytes, the pixel rows right behind them.
std::vector<std::uint8_t> WithTable(const Colours& c) {
    // The writer makes a table of one entry here, which is left out below and replaced by the
    // entries of the case.
    BmpLayout layout = MakeLayout(c.header, false, 2, 2, 1);
    const auto base = MakeBmp(layout);
    const std::size_t tableStart = 14 + c.header;
    const std::size_t oldOffBits = tableStart + (c.header == 12 ? 3 : 4); // the writer's one entry
    std::vector<std::uint8_t> file(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(tableStart));
    for (const auto& entry : c.entries) {
        file.insert(file.end(), entry.begin(), entry.end());
    }
    // Taken before the rows are appended, when the size of the file is just the offset at which
    // they will start. Two entries of 4 bytes behind a 40-byte header give 54 + 8 = 62.
    Put32(file, 10, static_cast<std::uint32_t>(file.size()));
    // The count stands 32 bytes into the info header, at byte 14 + 32 = 46 of the file. A 12-byte
    // header has no such field, and the write would land in the table or the pixels.
    if (c.header != 12) {
        Put32(file, 46, c.colourCount);
    }
    file.insert(file.end(), base.begin() + static_cast<std::ptrdiff_t>(oldOffBits), base.end());
    return file;
}

class ColourTables : public ::testing::TestWithParam<Colours> {
protected:
    Stores stores;
};

TEST_P(ColourTables, AreReadAsRedGreenBlue) {
    const LoadResult loaded = Load(WithTable(GetParam()), stores.Pixels());
    ASSERT_TRUE(loaded.Accepted());
    const ColourTable& table = loaded.picture.colours;
    // Has to be fatal: the loop below indexes the expected list with the table's own count.
    ASSERT_EQ(table.count, GetParam().expected.size());
    for (std::size_t i = 0; i < table.count; ++i) {
        EXPECT_EQ(table.entries[i], GetParam().expected[i]) << "entry " << i;
    }
    // Row 0 is the last one stored in this bottom-up file, so a wrong pixel offset or row order
    // would show here.
    EXPECT_EQ(loaded.picture.At(0, 0), Pattern(0, 0)) << "the pixels are not read behind the table";
}

// The entries are counted by the whole ones that fit before the pixels, whatever the header
// claims. A claim of 16 with 12 bytes present gives 3 entries, and 6 bytes give one entry with the
// cut one dropped. A count of 0 claims 256 but still gives 1 when only 4 bytes are there, and none
// when the pixels follow the header at once.
INSTANTIATE_TEST_SUITE_P(
    FormatTable, ColourTables,
    ::testing::Values(
        Colours{"InfoHeaderTwoEntries",
                40,
                2,
                {{0x10, 0x20, 0x30, 0x00}, {0xA0, 0xB0, 0xC0, 0xFF}},
                {{0x30, 0x20, 0x10}, {0xC0, 0xB0, 0xA0}}},
        Colours{"V5HeaderOneEntry", 124, 1, {{0x01, 0x02, 0x03, 0x04}}, {{0x03, 0x02, 0x01}}},
        Colours{"CoreHeaderThreeByteEntries",
                12,
                0,
                {{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}, {0x77, 0x88, 0x99}},
                {{0x33, 0x22, 0x11}, {0x66, 0x55, 0x44}, {0x99, 0x88, 0x77}}},
        Colours{"CountLargerThanTheEntriesPresent",
                40,
                16,
                {{0x01, 0x02, 0x03, 0x00}, {0x04, 0x05, 0x06, 0x00}, {0x07, 0x08, 0x09, 0x00}},
                {{0x03, 0x02, 0x01}, {0x06, 0x05, 0x04}, {0x09, 0x08, 0x07}}},
        Colours{"FullTableClaimedWithOneEntryPresent", 40, 0, {{0xFE, 0x80, 0x01, 0x00}}, {{0x01, 0x80, 0xFE}}},
        Colours{
            "CutEntryBeforeThePixelsIsNoEntry", 40, 2, {{0x01, 0x02, 0x03, 0x00}, {0x04, 0x05}}, {{0x03, 0x02, 0x01}}},
        Colours{"CoreHeaderCutEntry", 12, 0, {{0x0A, 0x0B, 0x0C}, {0x0D, 0x0E}}, {{0x0C, 0x0B, 0x0A}}},
        Colours{"NoTableAtAll", 40, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Intake, FullColourTableOfEveryEntry) {
    for (const std::uint32_t header : {12u, 40u}) {
        const auto file = MakeBmp(MakeLayout(header, false, 3, 3));
        const LoadResult loaded = Load(file, pixels);
        ASSERT_TRUE(loaded.Accepted());
        ASSERT_EQ(loaded.picture.colours.count, 256u) << "header " << header;
        const std::size_t entrySize = header == 12 ? 3 : 4;
        for (std::size_t i = 0; i < 256; ++i) {
            // The expected colours are taken from the file's own bytes. Entry 2 behind a 40-byte
            // header starts at 14 + 40 + 8 = 62, with blue at 62, green at 63 and red at 64.
            const std::size_t at = 14 + header + i * entrySize;
            EXPECT_EQ(loaded.picture.colours.entries[i], (Rgb{file[at + 2], file[at + 1], file[at]}))
                << "header " << header << ", entry " << i;
        }
    }
}

// ---- Refusals: the outcome, and the store as it was.

struct Refused {
    const char* name;
    BmpLayout layout;
    Outcome outcome;
};
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class RefusedFiles : public ::testing::TestWithParam<Refused> {
protected:
    Stores stores;
};

TEST_P(RefusedFiles, GiveTheirOutcomeAndLeaveThePixelsAlone) {
    // The marker differs from the 255 that an accepted load puts behind the picture, so a store
    // that was cleared before the refusal is noticed as well.
    stores.Pixels().fill(0x77);
    const LoadResult loaded = Load(MakeBmp(GetParam().layout), stores.Pixels());
    EXPECT_FALSE(loaded.Accepted());
    EXPECT_EQ(loaded.refusal, GetParam().outcome);
    EXPECT_TRUE(AllAre(stores.Pixels(), 0x77));
    if (GetParam().outcome == Outcome::TooLarge) {
        // The size is told even so: it is what the refusal is about.
        const std::int64_t width = GetParam().layout.rawWidth.value_or(GetParam().layout.width);
        EXPECT_EQ(loaded.picture.width, width);
        EXPECT_EQ(loaded.picture.height, GetParam().layout.height);
        EXPECT_TRUE(loaded.picture.indices.empty());
    }
}

BmpLayout Depth(std::uint16_t bits, int width = 4, int height = 4) {
    BmpLayout s = MakeLayout(40, false, width, height);
    s.bitCount = bits;
    return s;
}

BmpLayout Compressed(std::uint32_t compression) {
    BmpLayout s = MakeLayout(40, false, 4, 4);
    s.compression = compression;
    return s;
}

BmpLayout HeaderOfSize(std::uint32_t size) {
    BmpLayout s = MakeLayout(40, false, 4, 4);
    s.headerSize = size;
    return s;
}

// Too deep and too large at once, while the layout itself stays 2 by 2 so that the file is small.
// The expected outcome is NotEightBit, which fixes that the depth is judged before the size.
BmpLayout Huge24Bit() {
    BmpLayout s = Depth(24, 2, 2);
    s.rawWidth = 1000;
    s.rawHeight = 1000;
    return s;
}

// Width and height are limited one by one, not by their product: 400 by 100 is only 40000 pixels,
// fewer than the 64000 of the largest accepted picture, and is still refused for its width.
INSTANTIATE_TEST_SUITE_P(
    FormatTable, RefusedFiles,
    ::testing::Values(Refused{"OneBit", Depth(1), Outcome::NotEightBit},
                      Refused{"FourBit", Depth(4), Outcome::NotEightBit},
                      Refused{"SixteenBit", Depth(16), Outcome::NotEightBit},
                      Refused{"TwentyFourBit", Depth(24), Outcome::NotEightBit},
                      Refused{"ThirtyTwoBit", Depth(32), Outcome::NotEightBit},
                      Refused{"DepthBeforeSize", Huge24Bit(), Outcome::NotEightBit},
                      Refused{"OneBitTooLarge", Depth(1, 640, 480), Outcome::NotEightBit},
                      Refused{"Rle8", Compressed(1), Outcome::NotEightBit},
                      Refused{"BitFields", Compressed(3), Outcome::NotEightBit},
                      Refused{"UnknownHeaderSize", HeaderOfSize(20), Outcome::NotEightBit},
                      Refused{"TooWide", MakeLayout(40, false, 321, 1), Outcome::TooLarge},
                      Refused{"TooHigh", MakeLayout(40, false, 1, 201), Outcome::TooLarge},
                      Refused{"TooHighTopDown", MakeLayout(40, true, 320, 201), Outcome::TooLarge},
                      Refused{"FitsTheBufferButTooWide", MakeLayout(40, false, 400, 100), Outcome::TooLarge},
                      Refused{"CoreHeaderTooWide", MakeLayout(12, false, 321, 2), Outcome::TooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with no bytes is an ordinary refusal, whereas a single byte already raises a read error,
// as the OneByte case of BrokenFiles shows.
TEST_F(Intake, EmptyFileIsRefusedAsNotEightBit) {
    EXPECT_EQ(Load({}, pixels).refusal, Outcome::NotEightBit);
}

// Files the loader cannot read: each raises its failure and leaves the pixels alone.
struct Broken {
    const char* name;
    // Holds finished bytes rather than a layout, because some cases are cut short or were never a
    // BMP.
    std::vector<std::uint8_t> file;
    std::string message;
};
void PrintTo(const Broken& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> Bytes(const BmpLayout& layout) {
    return MakeBmp(layout);
}

std::vector<std::uint8_t> BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Expects keep to be no larger than the file, since resize would otherwise append zeros instead of
// cutting.
std::vector<std::uint8_t> Truncated(const BmpLayout& layout, std::size_t keep) {
    auto file = MakeBmp(layout);
    file.resize(keep);
    return file;
}

// Takes a plain function pointer, so the lambdas passed in the table must not capture anything.
BmpLayout With(void (*change)(BmpLayout&)) {
    BmpLayout s = MakeLayout(40, false, 4, 4);
    change(s);
    return s;
}

// These texts are compared whole and carry no closing full stop. That is added separately by
// WithFullStop, tested at the end.
const std::string kRead = "Stream read error";
const std::string kInvalid = "Bitmap image is not valid";

class BrokenFiles : public ::testing::TestWithParam<Broken> {
protected:
    Stores stores;
};

TEST_P(BrokenFiles, RaiseTheLoadersFailure) {
    stores.Pixels().fill(0x33);
    try {
        Load(GetParam().file, stores.Pixels());
        // FAIL leaves the test at once, so the store is checked only when a failure was raised.
        FAIL() << "no failure raised";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.Message(), GetParam().message);
    }
    EXPECT_TRUE(AllAre(stores.Pixels(), 0x33));
}

// Each cut falls inside a different part. Keeping 16 bytes leaves 2 of the 4 that tell the header
// size, 40 leaves 26 of the info header, and 20 leaves 6 of the core header. Contradictory fields
// are invalid, while data that ends too early is a read error: a pixel offset of 20 lies inside
// the headers and is invalid, but 5000 lies past the end and is a read error.
INSTANTIATE_TEST_SUITE_P(
    Loader, BrokenFiles,
    ::testing::Values(
        Broken{"TenBytes", std::vector<std::uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, kRead},
        Broken{"OneByte", std::vector<std::uint8_t>{'B'}, kRead},
        Broken{"TextFile", BytesOf("This is a plain text file, not a picture.\n"), kInvalid},
        Broken{"EndsInsideTheHeaderSize", Truncated(MakeLayout(40, false, 4, 4), 16), kRead},
        Broken{"EndsInsideTheInfoHeader", Truncated(MakeLayout(40, false, 4, 4), 40), kRead},
        Broken{"EndsInsideTheCoreHeader", Truncated(MakeLayout(12, false, 4, 4), 20), kRead},
        Broken{"EndsInsideTheColourTable", Truncated(MakeLayout(40, false, 4, 4), 14 + 40 + 100), kRead},
        Broken{"EndsBeforeTheLastRow", Truncated(MakeLayout(40, false, 4, 4), 14 + 40 + 1024 + 4 * 3), kRead},
        Broken{"EndsInsideTheLastRow", Truncated(MakeLayout(40, true, 8, 4), 14 + 40 + 1024 + 8 * 3 + 5), kRead},
        Broken{"TwoPlanes", Bytes(With([](BmpLayout& s) { s.planes = 2; })), kInvalid},
        Broken{"NoPlanes", Bytes(With([](BmpLayout& s) { s.planes = 0; })), kInvalid},
        Broken{"NegativeWidth", Bytes(With([](BmpLayout& s) { s.rawWidth = -4; })), kInvalid},
        Broken{"SmallestHeight",
               Bytes(With([](BmpLayout& s) { s.rawHeight = std::numeric_limits<std::int32_t>::min(); })), kInvalid},
        Broken{"ColourCount257", Bytes(With([](BmpLayout& s) { s.rawClrUsed = 257; })), kInvalid},
        Broken{"ColourCountAllOnes", Bytes(With([](BmpLayout& s) { s.rawClrUsed = 0xFFFFFFFF; })), kInvalid},
        Broken{"PixelsInsideTheHeaders", Bytes(With([](BmpLayout& s) { s.rawOffBits = 20; })), kInvalid},
        Broken{"PixelOffsetZero", Bytes(With([](BmpLayout& s) { s.rawOffBits = 0; })), kInvalid},
        Broken{"PixelsPastTheEnd", Bytes(With([](BmpLayout& s) { s.rawOffBits = 5000; })), kRead},
        Broken{"PixelOffsetAllOnes", Bytes(With([](BmpLayout& s) { s.rawOffBits = 0xFFFFFFFF; })), kRead},
        Broken{"HugeWidthAndHeight", Bytes(With([](BmpLayout& s) {
                   // Rows the file does not hold give the read error here, not the TooLarge
                   // refusal. Likewise a height of -0x7FFFFFFF still has a positive counterpart
                   // and gets as far as the read error, while the smallest 32-bit value has none
                   // and is invalid.
                   s.rawWidth = 0x7FFFFFFF;
                   s.rawHeight = 0x7FFFFFFF;
               })),
               kRead},
        Broken{"HugeTopDown", Bytes(With([](BmpLayout& s) { s.rawHeight = -0x7FFFFFFF; })), kRead}),
    [](const auto& info) { return std::string(info.param.name); });

class IntakeFiles : public TempDirTest {
protected:
    Stores stores;
};

TEST_F(IntakeFiles, ReadsThePictureAtThePath) {
    // A row of 33 is stored as 36 bytes, and the three colours put the pixels at 14 + 40 + 12 =
    // 66.
    BmpLayout layout = MakeLayout(40, false, 33, 9, 3);
    const auto file = MakeBmp(layout);
    WriteFile(dir / "logo.bmp", file);
    const LoadResult loaded = LoadPictureFile((dir / "logo.bmp").string(), stores.Pixels());
    ExpectPixels(layout, loaded, stores.Pixels());
    ASSERT_EQ(loaded.picture.colours.count, 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t at = 14 + 40 + 4 * i;
        EXPECT_EQ(loaded.picture.colours.entries[i], (Rgb{file[at + 2], file[at + 1], file[at]})) << "entry " << i;
    }
}

TEST_F(IntakeFiles, PictureAtAFarOffsetInALargeFile) {
    // Pixels behind 100 KiB of other data: beyond what is read at once.
    BmpLayout layout = MakeLayout(40, true, 320, 200);
    auto file = MakeBmp(layout);
    const std::size_t offBits = 14 + 40 + 1024;
    file.insert(file.begin() + offBits, 100 * 1024, 0xEE);
    // The inserted block is 102400 bytes, so the pixels now start at 1078 + 102400 = 103478.
    Put32(file, 10, offBits + 100 * 1024);
    WriteFile(dir / "far.bmp", file);
    ExpectPixels(layout, LoadPictureFile((dir / "far.bmp").string(), stores.Pixels()), stores.Pixels());
}

TEST_F(IntakeFiles, SourcesThatCannotBeOpened) {
    std::filesystem::create_directory(dir / "folder.bmp");
    stores.Pixels().fill(0x44);
    // The empty path gives a message that ends in a blank, which is one of the texts WithFullStop
    // leaves unchanged below.
    for (const std::string& path : {std::string(), (dir / "missing.bmp").string(), (dir / "folder.bmp").string()}) {
        try {
            LoadPictureFile(path, stores.Pixels());
            // Unlike FAIL this does not leave the test, so the remaining paths are still tried.
            ADD_FAILURE() << "no failure for '" << path << "'";
        } catch (const EFOpenError& failure) {
            EXPECT_EQ(failure.Message(), "Cannot open file " + path);
        }
    }
    EXPECT_TRUE(AllAre(stores.Pixels(), 0x44));
}

TEST(FullStop, AddedAfterLettersDigitsAndMultiByteCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"Stream read error", "Stream read error."},
        {"Cannot open file ", "Cannot open file "},
        {"Cannot open file /pics/logo.bmp", "Cannot open file /pics/logo.bmp."},
        {"", ""},
        {"done.", "done."},
        {"wow!", "wow!"},
        {"why?", "why?."},
        {"version 2", "version 2."},
        {"檔案", "檔案."},
    };
    // The last case ends in a byte above 0x7F, which is no ASCII letter or digit and still gets
    // its full stop.
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(WithFullStop(message), shown) << message;
    }
}

} // namespace
} // namespace dotforge::testing
