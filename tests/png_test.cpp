// The PNG reader through LoadPicture: what is accepted and how its indices land in the store, what is refused,
// and every kind of damage, each with the store left as it was; and hostile files, with the colour intake and the
// palette reader beside it: bombs refused before they cost, valid files with large ancillary chunks read.
#include "core/io/byte_source.h"
#include "core/prepare/colour_image.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/read/intake.h"
#include "core/kinds.h"
#include "core/io/output_stream.h"
#include "support/bmp_writer.h"
#include "support/hostile_png.h"
#include "support/png_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace dotforge::testing {
namespace {

// The source ends with this call and callers pass temporary files, so an accepted picture may rest
// only on `pixels`. Its indices are a view of that store: loading into the same store again
// overwrites them.
LoadResult Load(const std::vector<std::uint8_t>& file, PictureStore pixels) {
    SpanSource source(file);
    return LoadPicture(source, pixels);
}

// Looks at the whole store, not just the part a picture would fill, so a single stray write
// anywhere in it shows.
bool AllAre(const std::array<std::uint8_t, kBufferSize>& store, std::uint8_t value) {
    return std::all_of(store.begin(), store.end(), [&](std::uint8_t b) { return b == value; });
}

// The fields not set here keep PngLayout's defaults. The accepted palette pictures count on that:
// with paletteSize left alone, the palette has 1 << depth colours.
PngLayout Layout(int colourType, int depth, std::uint32_t width, std::uint32_t height, bool interlaced = false) {
    PngLayout layout;
    layout.colourType = colourType;
    layout.bitDepth = depth;
    layout.width = width;
    layout.height = height;
    layout.interlaced = interlaced;
    return layout;
}

// Replaces the IDAT chunks by one holding `raw` (filter bytes and rows) compressed with zlib.
std::vector<std::uint8_t> WithImageData(const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& raw) {
    // Nothing compares `raw` with the size in the header. That lets the damage table give a
    // picture too few rows, too many bytes or an unknown filter while the zlib stream itself stays
    // well formed.
    return WithImageStream(file, ZlibStream(raw));
}

// Unfiltered rows of a `width`-byte 8-bit picture: `rows` rows of index 1, and `extra` bytes after them.
std::vector<std::uint8_t> RawRows(std::size_t width, std::size_t rows, std::size_t extra = 0) {
    // The result is (width + 1) * rows + extra bytes long. For width 37, 20 rows are 760 bytes
    // where a picture of 21 rows needs 798; 21 rows with 5000 extra are 5798.
    std::vector<std::uint8_t> raw;
    for (std::size_t y = 0; y < rows; ++y) {
        // Each row starts with its filter type, and 0 means that the bytes are stored as they are.
        raw.push_back(0);
        raw.insert(raw.end(), width, 1);
    }
    raw.insert(raw.end(), extra, 0);
    return raw;
}

// The chunk `type` moved to just before the chunk `before`.
std::vector<std::uint8_t> Moved(const std::vector<std::uint8_t>& file, const std::string& type,
                                const std::string& before) {
    // A chunk takes 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the CRC.
    // The CRC covers only the type and data, so it still holds at the new place and only the order
    // of the chunks is wrong.
    const PngChunk moved = FindChunk(file, type);
    const std::vector<std::uint8_t> bytes(file.begin() + moved.at, file.begin() + moved.at + 12 + moved.length);
    std::vector<std::uint8_t> out(file.begin(), file.begin() + moved.at);
    out.insert(out.end(), file.begin() + moved.at + 12 + moved.length, file.end());
    // Looked up after the removal, since taking out a chunk that stood earlier shifts the target:
    // with PLTE gone, IEND starts 12 bytes plus the palette's length sooner than in `file`.
    const PngChunk target = FindChunk(out, before);
    out.insert(out.begin() + target.at, bytes.begin(), bytes.end());
    return out;
}

// A 100000 x 100000 header, CRC intact, on a small picture's data.
std::vector<std::uint8_t> WithClaimedSize(std::uint32_t width, std::uint32_t height) {
    // The data stays that of a 3 x 2 picture. The refusal has to come from the header alone,
    // before any row is asked for, or the file would count as damaged instead of too large.
    std::vector<std::uint8_t> file = MakePng(Layout(PNG_COLOR_TYPE_PALETTE, 8, 3, 2));
    ClaimSize(file, width, height);
    return file;
}

// gtest makes a new fixture for each test, so no test sees another's stores. A test that needs two
// pictures at once loads the second into stores.Data().
class Png : public ::testing::Test {
protected:
    Stores stores;
};

// ---- Accepted pictures ------------------------------------------------------------------------------------

struct AcceptedCase {
    std::string name;
    PngLayout layout;
};

class AcceptedPng : public Png, public ::testing::WithParamInterface<AcceptedCase> {};

// Checks the three things later code can lean on: the indices lie in the caller's store from its
// first byte, one byte each whatever the depth in the file; the rest of the store is 255; and the
// colours match the kind of picture.
TEST_P(AcceptedPng, GiveTheStoredIndicesOneAByte) {
    const PngLayout& layout = GetParam().layout;
    stores.Pixels().fill(0x5A); // leftovers of an earlier picture must not survive
    const LoadResult loaded = Load(MakePng(layout), stores.Pixels());
    ASSERT_TRUE(loaded.Accepted());
    const Picture& picture = loaded.picture;
    ASSERT_EQ(picture.width, static_cast<std::int32_t>(layout.width));
    ASSERT_EQ(picture.height, static_cast<std::int32_t>(layout.height));
    ASSERT_EQ(picture.indices.data(), stores.Pixels().data());
    // Asserted before the loops, which index by width and height. The rows are packed without
    // padding: 13 x 5 pixels give exactly 65 indices, though each row takes 2 bytes in a 1-bit
    // file.
    ASSERT_EQ(picture.indices.size(), std::size_t{layout.width} * layout.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            ASSERT_EQ(picture.At(x, y), PngSample(layout, x, y, 0)) << "at " << x << ", " << y;
        }
    }
    // For the 13 x 5 picture this covers the store from byte 65 on. The 0x5A put there beforehand
    // shows that the loader writes the 255s itself.
    EXPECT_TRUE(std::all_of(stores.Pixels().begin() + static_cast<std::ptrdiff_t>(picture.indices.size()),
                            stores.Pixels().end(), [](std::uint8_t b) { return b == 255; }));
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        ASSERT_EQ(picture.colours.count, std::size_t{1} << layout.bitDepth);
        for (std::size_t i = 0; i < picture.colours.count; ++i) {
            // The writer's palette: red i*3, green 255-i, blue i*7.
            EXPECT_EQ(picture.colours.entries[i], (Rgb{static_cast<std::uint8_t>(i * 3),
                                                       static_cast<std::uint8_t>(255 - i),
                                                       static_cast<std::uint8_t>(i * 7)}));
        }
    } else {
        // Grey files carry no palette, so the loader supplies one of 256 entries in which each
        // index is its own grey level.
        ASSERT_EQ(picture.colours.count, 256u);
        for (std::size_t i = 0; i < 256; ++i) {
            const auto grey = static_cast<std::uint8_t>(i);
            EXPECT_EQ(picture.colours.entries[i], (Rgb{grey, grey, grey}));
        }
    }
}

// The odd widths end a row inside a byte: 13 pixels at 1 bit leave 3 bits unused, 7 at 2 bits
// leave 2, and these must not turn into pixels. 320 and 200 are the largest sides taken. The
// interlaced 5 x 3 picture is too low for the third pass, which starts at row 4, so an empty pass
// is read as well.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedPng,
    ::testing::Values(AcceptedCase{"Palette1OddWidth", Layout(PNG_COLOR_TYPE_PALETTE, 1, 13, 5)},
                      AcceptedCase{"Palette1Width9", Layout(PNG_COLOR_TYPE_PALETTE, 1, 9, 3)},
                      AcceptedCase{"Palette2OddWidth", Layout(PNG_COLOR_TYPE_PALETTE, 2, 7, 3)},
                      AcceptedCase{"Palette4OddWidth", Layout(PNG_COLOR_TYPE_PALETTE, 4, 3, 2)},
                      AcceptedCase{"Palette8OddWidth", Layout(PNG_COLOR_TYPE_PALETTE, 8, 37, 21)},
                      AcceptedCase{"Palette8Largest", Layout(PNG_COLOR_TYPE_PALETTE, 8, 320, 200)},
                      AcceptedCase{"Palette4Widest", Layout(PNG_COLOR_TYPE_PALETTE, 4, 320, 1)},
                      AcceptedCase{"Grey8", Layout(PNG_COLOR_TYPE_GRAY, 8, 11, 9)},
                      AcceptedCase{"Grey8Tallest", Layout(PNG_COLOR_TYPE_GRAY, 8, 1, 200)},
                      AcceptedCase{"InterlacedPalette2", Layout(PNG_COLOR_TYPE_PALETTE, 2, 19, 13, true)},
                      AcceptedCase{"InterlacedPalette8", Layout(PNG_COLOR_TYPE_PALETTE, 8, 37, 21, true)},
                      AcceptedCase{"InterlacedGrey8", Layout(PNG_COLOR_TYPE_GRAY, 8, 5, 3, true)}),
    [](const auto& info) { return info.param.name; });

// Works on real files in `dir`, which comes from TempDirTest, and so holds its own stores instead
// of deriving from Png.
class PngFiles : public TempDirTest {
protected:
    Stores stores;
};

// The names and contents are crossed on purpose: a loader going by the extension would hand each
// file to the wrong reader. The BMP row of 2 pixels is padded to 4 bytes in the file, and the
// padding must not appear among the indices.
TEST_F(PngFiles, ToldFromBmpByTheirFirstBytesNotTheirName) {
    WriteFile(dir / "named.bmp", MakePngFromRows({{4, 5, 6}}));
    WriteFile(dir / "named.png", MakeBmpFromRows({{7, 8}}));
    const LoadResult png = LoadPictureFile((dir / "named.bmp").string(), stores.Pixels());
    ASSERT_TRUE(png.Accepted());
    EXPECT_EQ(std::vector<std::uint8_t>(png.picture.indices.begin(), png.picture.indices.end()),
              (std::vector<std::uint8_t>{4, 5, 6}));
    // Loaded into the other store, so that the first picture's indices stay as they are.
    const LoadResult bmp = LoadPictureFile((dir / "named.png").string(), stores.Data());
    ASSERT_TRUE(bmp.Accepted());
    EXPECT_EQ(std::vector<std::uint8_t>(bmp.picture.indices.begin(), bmp.picture.indices.end()),
              (std::vector<std::uint8_t>{7, 8}));
}

// ---- Refusals ---------------------------------------------------------------------------------------------

struct RefusedCase {
    std::string name;
    std::vector<std::uint8_t> file;
    // A refusal is a returned outcome, for a sound file of a kind or size that is not taken.
    // Damaged files throw instead and have their own table below.
    Outcome refusal;
    std::int32_t width = 0; // told for TooLarge
    std::int32_t height = 0;
};

class RefusedPng : public Png, public ::testing::WithParamInterface<RefusedCase> {};

// The store is filled with a marker first, so that even a reader clearing it before refusing would
// be noticed.
TEST_P(RefusedPng, GiveTheirOutcomeAndLeaveTheStoreAlone) {
    stores.Pixels().fill(0x77);
    const LoadResult loaded = Load(GetParam().file, stores.Pixels());
    // Has to stop the test when it fails, because the next line dereferences the optional refusal.
    ASSERT_FALSE(loaded.Accepted());
    EXPECT_EQ(*loaded.refusal, GetParam().refusal);
    if (GetParam().refusal == Outcome::TooLarge) {
        EXPECT_EQ(loaded.picture.width, GetParam().width);
        EXPECT_EQ(loaded.picture.height, GetParam().height);
    }
    EXPECT_TRUE(AllAre(stores.Pixels(), 0x77));
}

// Kind is judged before size: an RGB picture 400 wide is NotEightBit, not TooLarge. Grey is taken
// at 8 bits only, although palettes of 1, 2 and 4 bits are accepted. 321 and 201 are one past the
// limits. 100000 x 100000 is more pixels than 32 bits can count, and 0x7FFFFFFF is the largest
// width that std::int32_t can still report.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPng,
    ::testing::Values(
        RefusedCase{"Rgb", MakePng(Layout(PNG_COLOR_TYPE_RGB, 8, 3, 2)), Outcome::NotEightBit},
        RefusedCase{"Rgba", MakePng(Layout(PNG_COLOR_TYPE_RGB_ALPHA, 8, 3, 2)), Outcome::NotEightBit},
        RefusedCase{"Rgb16", MakePng(Layout(PNG_COLOR_TYPE_RGB, 16, 3, 2)), Outcome::NotEightBit},
        RefusedCase{"Grey16", MakePng(Layout(PNG_COLOR_TYPE_GRAY, 16, 3, 2)), Outcome::NotEightBit},
        RefusedCase{"GreyAlpha", MakePng(Layout(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 3, 2)), Outcome::NotEightBit},
        RefusedCase{"Grey4", MakePng(Layout(PNG_COLOR_TYPE_GRAY, 4, 3, 2)), Outcome::NotEightBit},
        RefusedCase{"Grey1", MakePng(Layout(PNG_COLOR_TYPE_GRAY, 1, 3, 2)), Outcome::NotEightBit},
        RefusedCase{"RgbTooLargeIsNotEightBit", MakePng(Layout(PNG_COLOR_TYPE_RGB, 8, 400, 1)), Outcome::NotEightBit},
        RefusedCase{"Width321", MakePng(Layout(PNG_COLOR_TYPE_PALETTE, 8, 321, 1)), Outcome::TooLarge, 321, 1},
        RefusedCase{"Height201", MakePng(Layout(PNG_COLOR_TYPE_GRAY, 8, 1, 201)), Outcome::TooLarge, 1, 201},
        RefusedCase{"HugeClaimedSize", WithClaimedSize(100000, 100000), Outcome::TooLarge, 100000, 100000},
        RefusedCase{"LargestClaimedSize", WithClaimedSize(0x7FFFFFFF, 1), Outcome::TooLarge, 0x7FFFFFFF, 1}),
    [](const auto& info) { return info.param.name; });

// ---- Damage -----------------------------------------------------------------------------------------------

enum class Raised { ReadError, InvalidGraphic };

// ReadError stands for a file that ends too soon, InvalidGraphic for one whose bytes are there but
// wrong. The table keeps to this: the rows made with CutAt are the ones that raise ReadError.
struct BrokenCase {
    std::string name;
    std::vector<std::uint8_t> file;
    Raised raised;
};

// The damage rows depend on this size: RawRows is called with 37 and 20 or 21 to fall short of
// this picture or overrun it. Change the size here and those calls have to follow.
std::vector<std::uint8_t> Good() {
    return MakePng(Layout(PNG_COLOR_TYPE_PALETTE, 8, 37, 21));
}

std::vector<std::uint8_t> FlipCrc(const std::string& type) {
    std::vector<std::uint8_t> file = Good();
    const PngChunk chunk = FindChunk(file, type);
    // The chunk's data is preceded by 8 bytes of length and type, so this is the first byte of the
    // CRC. One flipped bit leaves the data intact and only the check fails.
    file[chunk.at + 8 + chunk.length] ^= 0x01;
    return file;
}

// A data byte of the chunk changed, its CRC made right again: only the contents are wrong.
std::vector<std::uint8_t> Garbled(const std::string& type, std::size_t offset, std::uint8_t value) {
    std::vector<std::uint8_t> file = Good();
    const PngChunk chunk = FindChunk(file, type);
    // Offsets count from the chunk's data. In IHDR the width fills bytes 0 to 3, high byte first,
    // so clearing byte 3 turns 37 into 0; byte 8 is the bit depth, and no colour type allows 3.
    file[chunk.at + 8 + offset] = value;
    // Without this the file would be refused for its CRC, and the test would pass without the
    // wrong contents being looked at. `chunk` still fits, since no length changed.
    FixCrc(file, chunk);
    return file;
}

// `keep` must not exceed the file's size, or resize would append zeros instead of cutting. 8
// leaves the signature alone; 20 leaves 4 of IHDR's 13 data bytes, the width without the height.
std::vector<std::uint8_t> CutAt(std::size_t keep) {
    std::vector<std::uint8_t> file = Good();
    file.resize(keep);
    return file;
}

std::vector<std::uint8_t> WithTextChunkOfBadCrc() {
    std::vector<std::uint8_t> file = Good();
    auto text = MakeChunk("tEXt", {'K', 0, 'v'});
    // The CRC is the last part of a chunk, so this spoils the check and leaves the text valid.
    // Placed before IDAT, it shows that a bad CRC counts as damage even in a chunk the picture
    // does not need.
    text.back() ^= 0x80;
    const PngChunk idat = FindChunk(file, "IDAT");
    file.insert(file.begin() + idat.at, text.begin(), text.end());
    return file;
}

std::vector<std::uint8_t> WithIndexBeyondThePalette() {
    PngLayout layout = Layout(PNG_COLOR_TYPE_PALETTE, 8, 4, 1);
    layout.paletteSize = 4;
    // One row of four pixels: filter type 0, then the indices 1, 2, 3 and 9. With 4 colours the
    // palette ends at index 3, so only the 9 lies outside it.
    return WithImageData(MakePng(layout), {0, 1, 2, 3, 9});
}

std::vector<std::uint8_t> WithoutChunk(const std::string& type) {
    std::vector<std::uint8_t> file = Good();
    const PngChunk chunk = FindChunk(file, type);
    file.erase(file.begin() + chunk.at, file.begin() + chunk.at + 12 + chunk.length);
    return file;
}

class BrokenPng : public Png, public ::testing::WithParamInterface<BrokenCase> {};

// Several cases fail only after the last pixel: CutInsideIend lacks just 2 bytes of the final CRC.
// The store must still hold 0x33, so a reader may not leave rows there before the file has been
// checked to its end.
TEST_P(BrokenPng, RaiseTheLoadersFailureAndLeaveTheStoreAlone) {
    stores.Pixels().fill(0x33);
    const BrokenCase& c = GetParam();
    // EXPECT_THROW takes the exception as a type fixed at compile time, so the table holds an enum
    // value and the test branches on it.
    if (c.raised == Raised::ReadError) {
        EXPECT_THROW(Load(c.file, stores.Pixels()), EReadError);
    } else {
        EXPECT_THROW(Load(c.file, stores.Pixels()), EInvalidGraphic);
    }
    EXPECT_TRUE(AllAre(stores.Pixels(), 0x33));
}

// Each row breaks one thing and leaves the rest right, so that the named check is the one that
// fires. Filter type 7 is past the last defined one, 4, and 0xFF as the first zlib byte names a
// compression method other than deflate.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenPng,
    ::testing::Values(
        BrokenCase{"SignatureOnly", CutAt(8), Raised::ReadError},
        BrokenCase{"CutInsideIhdr", CutAt(20), Raised::ReadError},
        BrokenCase{"CutBeforeIdat", CutAt(FindChunk(Good(), "IDAT").at), Raised::ReadError},
        BrokenCase{"CutInsideIdat", CutAt(FindChunk(Good(), "IDAT").at + 30), Raised::ReadError},
        BrokenCase{"CutBeforeIend", CutAt(FindChunk(Good(), "IEND").at), Raised::ReadError},
        BrokenCase{"CutInsideIend", CutAt(Good().size() - 2), Raised::ReadError},
        BrokenCase{"IhdrCrc", FlipCrc("IHDR"), Raised::InvalidGraphic},
        BrokenCase{"PlteCrc", FlipCrc("PLTE"), Raised::InvalidGraphic},
        BrokenCase{"IdatCrc", FlipCrc("IDAT"), Raised::InvalidGraphic},
        BrokenCase{"IendCrc", FlipCrc("IEND"), Raised::InvalidGraphic},
        BrokenCase{"AncillaryChunkCrc", WithTextChunkOfBadCrc(), Raised::InvalidGraphic},
        BrokenCase{"ZlibHeader", Garbled("IDAT", 0, 0xFF), Raised::InvalidGraphic},
        BrokenCase{"UnknownFilterType", WithImageData(Good(), {7, 1, 2, 3}), Raised::InvalidGraphic},
        BrokenCase{"DataEndsBeforeTheLastRow", WithImageData(Good(), RawRows(37, 20)), Raised::InvalidGraphic},
        BrokenCase{"DataBeyondThePixels", WithImageData(Good(), RawRows(37, 21, 5000)), Raised::InvalidGraphic},
        BrokenCase{"BitDepthOfNoColourType", Garbled("IHDR", 8, 3), Raised::InvalidGraphic},
        BrokenCase{"ZeroWidth", Garbled("IHDR", 3, 0), Raised::InvalidGraphic},
        BrokenCase{"PaletteMissing", WithoutChunk("PLTE"), Raised::InvalidGraphic},
        BrokenCase{"PaletteAfterImageData", Moved(Good(), "PLTE", "IEND"), Raised::InvalidGraphic},
        BrokenCase{"IhdrNotFirst", Moved(Good(), "PLTE", "IHDR"), Raised::InvalidGraphic}),
    [](const auto& info) { return info.param.name; });

// As in a BMP file, an index with no colour is kept: conversion never looks at the colours.
TEST_F(Png, IndicesBeyondThePaletteAreKeptAsStored) {
    // The colour count stays at the palette's own 4, so the index 9 has no entry in it. Code that
    // looks up colours has to compare an index with colours.count first.
    const LoadResult loaded = Load(WithIndexBeyondThePalette(), stores.Pixels());
    ASSERT_TRUE(loaded.Accepted());
    EXPECT_EQ(loaded.picture.colours.count, 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(loaded.picture.indices.begin(), loaded.picture.indices.end()),
              (std::vector<std::uint8_t>{1, 2, 3, 9}));
}

// ---- Hostile files ------------------------------------------------------------------------------------------

// A source that counts the bytes read from it: how far a reader went before it gave up.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(const std::vector<std::uint8_t>& bytes) : inner_(bytes) {}
    std::uint64_t Size() const override { return inner_.Size(); }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t length) override {
        // Counts what is asked for, before the read: bytes read twice count twice, and a read that
        // fails counts in full. The total can overstate a reader's work but not hide any.
        read_ += length;
        return inner_.Read(offset, length);
    }
    std::uint64_t BytesRead() const { return read_; }

private:
    SpanSource inner_;
    std::uint64_t read_ = 0;
};

// The largest picture the indexed intake reads, 8 bits a pixel.
std::vector<std::uint8_t> Largest(bool interlaced = false) {
    // 320 x 200 are both limits at once, giving 64000 indices. Any surplus added to this file is
    // therefore beyond what a picture can need.
    return MakePng(Layout(PNG_COLOR_TYPE_PALETTE, 8, 320, 200, interlaced));
}

constexpr std::uint64_t kMiB = 1 << 20;

struct HostileCase {
    std::string name;
    std::vector<std::uint8_t> file;
};

// Bombs: image data that inflates to far more than the rows. libpng would inflate all of it, at about a second for
// each MiB of the file, before it finds too much; the readers refuse the file as damaged, as libpng then does,
// having read little more than the rows' data.
class PngBomb : public Png, public ::testing::WithParamInterface<HostileCase> {};

// Both readers get their own CountingSource, so the colour intake's count starts from zero.
// Reading the whole file even once would bring a count to file.size(), four times the bound.
TEST_P(PngBomb, IsRefusedAsInvalidBeforeTheSurplusIsRead) {
    const std::vector<std::uint8_t>& file = GetParam().file;
    stores.Pixels().fill(0x33);
    CountingSource indexed(file);
    EXPECT_THROW(LoadPicture(indexed, stores.Pixels()), EInvalidGraphic);
    EXPECT_LT(indexed.BytesRead(), file.size() / 4);
    EXPECT_TRUE(AllAre(stores.Pixels(), 0x33));
    CountingSource colour(file);
    EXPECT_THROW(LoadColourImage(colour), EInvalidGraphic);
    EXPECT_LT(colour.BytesRead(), file.size() / 4);
}

// 256 MiB of zeros after the rows: about 256 KiB of file.
INSTANTIATE_TEST_SUITE_P(
    Table, PngBomb,
    ::testing::Values(HostileCase{"SurplusInTheRowsChunk", SurplusImageData(Largest(), 256 * kMiB)},
                      HostileCase{"SurplusInLaterChunks", SurplusImageData(Largest(), 256 * kMiB, 1024)},
                      HostileCase{"SurplusAfterAnInterlacedPicture", SurplusImageData(Largest(true), 256 * kMiB, 8192)},
                      HostileCase{"SurplusAfterASingleRow",
                                  SurplusImageData(MakePng(Layout(PNG_COLOR_TYPE_PALETTE, 8, 320, 1)), 256 * kMiB)}),
    [](const auto& info) { return info.param.name; });

// Valid files that other readers take: ancillary chunks longer than 64 KiB or many of them, which the readers pass
// over unread, and image data cut as finely as it can be. Each is the largest picture as it is without them, to
// the indexed intake, to the colour intake and as a palette.
class TakenPng : public Png, public ::testing::WithParamInterface<HostileCase> {};

// The plain picture goes to stores.Data() and the one under test to stores.Pixels(), since both
// must be there for the comparison. The stores are compared over their full length, so the fill
// after the indices has to agree too.
TEST_P(TakenPng, IsReadAsThePictureItHolds) {
    const std::vector<std::uint8_t> plain = Largest();
    const LoadResult expected = Load(plain, stores.Data());
    ASSERT_TRUE(expected.Accepted());
    const LoadResult loaded = Load(GetParam().file, stores.Pixels());
    ASSERT_TRUE(loaded.Accepted());
    EXPECT_TRUE(std::equal(stores.Pixels().begin(), stores.Pixels().end(), stores.Data().begin()));
    EXPECT_EQ(loaded.picture.colours.count, expected.picture.colours.count);

    // A source for each file, apart from those used by Load, so the colour intake starts afresh on
    // the same bytes.
    SpanSource plainSource(plain), colourSource(GetParam().file);
    const ColourLoadResult colours = LoadColourImage(colourSource);
    ASSERT_TRUE(colours.Accepted());
    EXPECT_EQ(colours.image.pixels, LoadColourImage(plainSource).image.pixels);

    // ReadPalette takes the file's bytes directly and reports failure through an empty `palette`
    // with a text in `error`. Hence the assertion before the dereferences, which also prints that
    // text.
    const PaletteRead palette = ReadPalette(GetParam().file);
    ASSERT_TRUE(palette.palette) << palette.error;
    EXPECT_EQ(palette.palette->count, expected.picture.colours.count);
    EXPECT_TRUE(std::equal(palette.palette->entries.begin(), palette.palette->entries.end(),
                           expected.picture.colours.entries.begin()));
}

// The places follow the PNG rules: an ICC profile has to come before PLTE, while text may stand on
// either side of the image data. The compressed text inflates to as much as the bombs do, yet the
// file is taken, because the surplus is not image data. One-byte chunks cost 13 bytes of file for
// each byte of the stream.
INSTANTIATE_TEST_SUITE_P(
    Table, TakenPng,
    ::testing::Values(
        HostileCase{"TextOf100KB", WithChunksBefore(Largest(), "IDAT", {TextChunk("Comment", 100000)})},
        HostileCase{"XmpPacketOf80KB", WithChunksBefore(Largest(), "IDAT", {XmpChunk(80000)})},
        HostileCase{"IccProfileOf100KB", WithChunksBefore(Largest(), "PLTE", {IccpChunk(100000)})},
        HostileCase{"AnimatedWithAFrameOver64KiB", Animated(Largest())},
        HostileCase{"TwoHundredTexts", WithChunksBefore(Largest(), "IDAT", ManyTextChunks(200))},
        HostileCase{"CompressedTextOf256MiB", WithChunksBefore(Largest(), "IDAT", {ZtxtBomb(256 * kMiB)})},
        HostileCase{"TextOf100KBAfterTheImage", WithChunksBefore(Largest(), "IEND", {TextChunk("Comment", 100000)})},
        HostileCase{"ImageDataInOneByteChunks", WithImageStream(Largest(), ZlibStream(StoredRows(Largest())), 1)},
        HostileCase{"EmptyImageDataChunksAfterTheImage",
                    WithChunksBefore(Largest(), "IEND",
                                     {MakeChunk("IDAT", {}), MakeChunk("IDAT", {}), MakeChunk("IDAT", {})})}),
    [](const auto& info) { return info.param.name; });

// ---- The same picture as PNG and as BMP -------------------------------------------------------------------

TEST_F(Png, ConvertsToTheSameBytesAsTheEquivalentBmp) {
    // Rows with and without index 255, so that the monochrome pages differ from all-lit.
    std::vector<std::vector<std::uint8_t>> rows(21, std::vector<std::uint8_t>(37));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            // Where x * y is a multiple of 3 the index is 255, as in all of row 0. Elsewhere it is
            // at most 195, at x 35 and y 20, so the cast loses nothing and 255 arises only on
            // purpose.
            rows[y][x] = (x * y) % 3 == 0 ? 255 : static_cast<std::uint8_t>(x * 5 + y);
        }
    }
    const std::vector<std::uint8_t> png = MakePngFromRows(rows), bmp = MakeBmpFromRows(rows);
    for (const ModuleRow& module : WindowModules()) {
        for (const FormatRow& format : WindowFormats()) {
            // New targets and sources for each pair, so every conversion starts with no output and
            // an unread file. stores.Work() is shared by all of them, so what one conversion
            // leaves there must not change the next one's bytes.
            MemoryTarget fromPng, fromBmp;
            SpanSource pngSource(png), bmpSource(bmp);
            ASSERT_EQ(Convert(pngSource, module.module, format.format, fromPng, stores.Work()), Outcome::Converted);
            ASSERT_EQ(Convert(bmpSource, module.module, format.format, fromBmp, stores.Work()), Outcome::Converted);
            // Two empty outputs would be equal as well, so the comparison below proves something
            // only if there are bytes.
            EXPECT_FALSE(fromPng.Bytes().empty());
            EXPECT_EQ(fromPng.Bytes(), fromBmp.Bytes()) << module.cliName << ", " << format.cliName;
        }
    }
}

} // namespace
} // namespace dotforge::testing
