#include "core/byte_source.h"
#include "core/errors.h"
#include "core/intake.h"
#include "core/state.h"
#include "support/bmp_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace dotforge::testing {
namespace {

bool Load(RecordingReporter& ui, const std::vector<std::uint8_t>& file) {
    SpanSource source(file);
    return LoadSourceImage(ui, source);
}

// PixelBuffer holds the picture's indices row by row with no gap, then 255 to the end.
void ExpectPixels(const BmpSpec& layout) {
    const auto pixel = layout.pixel ? layout.pixel : Pattern;
    ASSERT_EQ(ImageWidth, layout.width);
    ASSERT_EQ(ImageHeight, layout.height);
    std::size_t n = 0;
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x, ++n) {
            ASSERT_EQ(PixelBuffer[n], pixel(x, y)) << "column " << x << ", row " << y;
        }
    }
    EXPECT_TRUE(std::all_of(PixelBuffer.begin() + static_cast<std::ptrdiff_t>(n), PixelBuffer.end(),
                            [](std::uint8_t b) { return b == 255; }));
}

struct Accepted {
    const char* name;
    BmpSpec layout;
};
void PrintTo(const Accepted& c, std::ostream* os) {
    *os << c.name;
}

class AcceptedFiles : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedFiles, CopyIndicesTopRowFirstWithoutPadding) {
    PixelBuffer.fill(0x5A); // leftovers of an earlier picture must not survive
    RecordingReporter ui;
    EXPECT_TRUE(Load(ui, MakeBmp(GetParam().layout)));
    EXPECT_TRUE(ui.events.empty());
    ExpectPixels(GetParam().layout);
}

INSTANTIATE_TEST_SUITE_P(FormatTable, AcceptedFiles,
                         ::testing::Values(Accepted{"CoreHeader", MakeSpec(12, false, 5, 4)},
                                           Accepted{"InfoHeaderBottomUp", MakeSpec(40, false, 3, 7)},
                                           Accepted{"InfoHeaderTopDown", MakeSpec(40, true, 3, 7)},
                                           Accepted{"Header52", MakeSpec(52, false, 6, 2)},
                                           Accepted{"Header56TopDown", MakeSpec(56, true, 6, 2)},
                                           Accepted{"V4Header", MakeSpec(108, false, 9, 3)},
                                           Accepted{"V5HeaderTopDown", MakeSpec(124, true, 9, 3)},
                                           Accepted{"LongerUnknownHeader", MakeSpec(64, false, 2, 2)},
                                           Accepted{"ShortColourTable", MakeSpec(40, false, 4, 4, 16)},
                                           Accepted{"OneColour", MakeSpec(40, true, 4, 4, 1)},
                                           Accepted{"LargestPicture", MakeSpec(40, false, 320, 200)},
                                           Accepted{"LargestTopDown", MakeSpec(124, true, 320, 200)},
                                           Accepted{"WidestSingleRow", MakeSpec(40, false, 320, 1)},
                                           Accepted{"TallestSingleColumn", MakeSpec(12, false, 1, 200)},
                                           Accepted{"ZeroWidth", MakeSpec(40, false, 0, 5)},
                                           Accepted{"ZeroHeight", MakeSpec(40, false, 7, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Intake, BottomUpAndTopDownGiveTheSameBuffer) {
    RecordingReporter ui;
    ASSERT_TRUE(Load(ui, MakeBmp(MakeSpec(40, false, 13, 11))));
    const auto bottomUp = PixelBuffer;
    ASSERT_TRUE(Load(ui, MakeBmp(MakeSpec(40, true, 13, 11))));
    EXPECT_EQ(PixelBuffer, bottomUp);
}

TEST(Intake, IndicesAreUsedAsStoredWhateverTheColourTable) {
    BmpSpec layout = MakeSpec(40, false, 4, 2, 16);
    layout.pixel = [](int x, int) { return static_cast<std::uint8_t>(x == 0 ? 200 : 255 - x); };
    RecordingReporter ui;
    ASSERT_TRUE(Load(ui, MakeBmp(layout)));
    EXPECT_EQ(PixelBuffer[0], 200); // beyond the 16-entry table, copied all the same
    const auto first = PixelBuffer;
    layout.colourSeed = 99;
    ASSERT_TRUE(Load(ui, MakeBmp(layout)));
    EXPECT_EQ(PixelBuffer, first);
}

TEST(Intake, PixelsStartAtTheFileHeadersOffset) {
    // A gap between the colour table and the pixels, as some writers leave for alignment.
    BmpSpec layout = MakeSpec(40, false, 3, 2);
    auto file = MakeBmp(layout);
    const std::size_t offBits = 14 + 40 + 1024;
    file.insert(file.begin() + offBits, {0xEE, 0xEE, 0xEE, 0xEE});
    Put32(file, 10, offBits + 4);
    RecordingReporter ui;
    ASSERT_TRUE(Load(ui, file));
    ExpectPixels(layout);
}

TEST(Intake, MissingPaddingAfterTheLastRowIsNoFailure) {
    BmpSpec layout = MakeSpec(40, false, 3, 2);
    auto file = MakeBmp(layout);
    file.pop_back(); // the padding byte of the last stored row
    RecordingReporter ui;
    ASSERT_TRUE(Load(ui, file));
    ExpectPixels(layout);
}

TEST(Intake, SmallerPictureAfterLargerLeavesNothingOfIt) {
    RecordingReporter ui;
    ASSERT_TRUE(Load(ui, MakeBmp(MakeSpec(40, false, 320, 200))));
    BmpSpec small = MakeSpec(40, false, 10, 10);
    ASSERT_TRUE(Load(ui, MakeBmp(small)));
    ExpectPixels(small);
}

struct Refused {
    const char* name;
    BmpSpec layout;
    Message message;
};
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class RefusedFiles : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedFiles, ShowTheirMessageAndLeaveThePixelsAlone) {
    PixelBuffer.fill(0x77);
    RecordingReporter ui;
    EXPECT_FALSE(Load(ui, MakeBmp(GetParam().layout)));
    EXPECT_EQ(ui.events, Error(GetParam().message));
    EXPECT_TRUE(std::all_of(PixelBuffer.begin(), PixelBuffer.end(), [](std::uint8_t b) { return b == 0x77; }));
}

BmpSpec Depth(std::uint16_t bits, int width = 4, int height = 4) {
    BmpSpec s = MakeSpec(40, false, width, height);
    s.bitCount = bits;
    return s;
}

BmpSpec Compressed(std::uint32_t compression) {
    BmpSpec s = MakeSpec(40, false, 4, 4);
    s.compression = compression;
    return s;
}

BmpSpec HeaderOfSize(std::uint32_t size) {
    BmpSpec s = MakeSpec(40, false, 4, 4);
    s.headerSize = size;
    return s;
}

BmpSpec Huge24Bit() {
    BmpSpec s = Depth(24, 2, 2);
    s.rawWidth = 1000;
    s.rawHeight = 1000;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    FormatTable, RefusedFiles,
    ::testing::Values(Refused{"OneBit", Depth(1), Message::NotEightBit},
                      Refused{"FourBit", Depth(4), Message::NotEightBit},
                      Refused{"SixteenBit", Depth(16), Message::NotEightBit},
                      Refused{"TwentyFourBit", Depth(24), Message::NotEightBit},
                      Refused{"ThirtyTwoBit", Depth(32), Message::NotEightBit},
                      Refused{"DepthBeforeSize", Huge24Bit(), Message::NotEightBit},
                      Refused{"OneBitTooLarge", Depth(1, 640, 480), Message::NotEightBit},
                      Refused{"Rle8", Compressed(1), Message::NotEightBit},
                      Refused{"BitFields", Compressed(3), Message::NotEightBit},
                      Refused{"UnknownHeaderSize", HeaderOfSize(20), Message::NotEightBit},
                      Refused{"TooWide", MakeSpec(40, false, 321, 1), Message::TooLarge},
                      Refused{"TooHigh", MakeSpec(40, false, 1, 201), Message::TooLarge},
                      Refused{"TooHighTopDown", MakeSpec(40, true, 320, 201), Message::TooLarge},
                      Refused{"FitsTheBufferButTooWide", MakeSpec(40, false, 400, 100), Message::TooLarge},
                      Refused{"CoreHeaderTooWide", MakeSpec(12, false, 321, 2), Message::TooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Intake, EmptyFileIsRefusedAsNotEightBit) {
    RecordingReporter ui;
    EXPECT_FALSE(Load(ui, {}));
    EXPECT_EQ(ui.events, Error(Message::NotEightBit));
}

// Files the loader cannot read: each raises its failure, shows nothing and leaves the pixels alone.
struct Broken {
    const char* name;
    std::vector<std::uint8_t> file;
    std::string message;
};
void PrintTo(const Broken& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> Bytes(const BmpSpec& layout) {
    return MakeBmp(layout);
}

std::vector<std::uint8_t> BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Truncated(const BmpSpec& layout, std::size_t keep) {
    auto file = MakeBmp(layout);
    file.resize(keep);
    return file;
}

BmpSpec With(void (*change)(BmpSpec&)) {
    BmpSpec s = MakeSpec(40, false, 4, 4);
    change(s);
    return s;
}

const std::string kRead = "Stream read error";
const std::string kInvalid = "Bitmap image is not valid";

class BrokenFiles : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenFiles, RaiseTheLoadersFailure) {
    PixelBuffer.fill(0x33);
    RecordingReporter ui;
    try {
        Load(ui, GetParam().file);
        FAIL() << "no failure raised";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.Message(), GetParam().message);
    }
    EXPECT_TRUE(ui.events.empty());
    EXPECT_TRUE(std::all_of(PixelBuffer.begin(), PixelBuffer.end(), [](std::uint8_t b) { return b == 0x33; }));
}

INSTANTIATE_TEST_SUITE_P(
    Loader, BrokenFiles,
    ::testing::Values(
        Broken{"TenBytes", std::vector<std::uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, kRead},
        Broken{"OneByte", std::vector<std::uint8_t>{'B'}, kRead},
        Broken{"TextFile", BytesOf("This is a plain text file, not a picture.\n"), kInvalid},
        Broken{"EndsInsideTheHeaderSize", Truncated(MakeSpec(40, false, 4, 4), 16), kRead},
        Broken{"EndsInsideTheInfoHeader", Truncated(MakeSpec(40, false, 4, 4), 40), kRead},
        Broken{"EndsInsideTheCoreHeader", Truncated(MakeSpec(12, false, 4, 4), 20), kRead},
        Broken{"EndsInsideTheColourTable", Truncated(MakeSpec(40, false, 4, 4), 14 + 40 + 100), kRead},
        Broken{"EndsBeforeTheLastRow", Truncated(MakeSpec(40, false, 4, 4), 14 + 40 + 1024 + 4 * 3), kRead},
        Broken{"EndsInsideTheLastRow", Truncated(MakeSpec(40, true, 8, 4), 14 + 40 + 1024 + 8 * 3 + 5), kRead},
        Broken{"TwoPlanes", Bytes(With([](BmpSpec& s) { s.planes = 2; })), kInvalid},
        Broken{"NoPlanes", Bytes(With([](BmpSpec& s) { s.planes = 0; })), kInvalid},
        Broken{"NegativeWidth", Bytes(With([](BmpSpec& s) { s.rawWidth = -4; })), kInvalid},
        Broken{"SmallestHeight",
               Bytes(With([](BmpSpec& s) { s.rawHeight = std::numeric_limits<std::int32_t>::min(); })), kInvalid},
        Broken{"ColourCount257", Bytes(With([](BmpSpec& s) { s.rawClrUsed = 257; })), kInvalid},
        Broken{"ColourCountAllOnes", Bytes(With([](BmpSpec& s) { s.rawClrUsed = 0xFFFFFFFF; })), kInvalid},
        Broken{"PixelsInsideTheHeaders", Bytes(With([](BmpSpec& s) { s.rawOffBits = 20; })), kInvalid},
        Broken{"PixelOffsetZero", Bytes(With([](BmpSpec& s) { s.rawOffBits = 0; })), kInvalid},
        Broken{"PixelsPastTheEnd", Bytes(With([](BmpSpec& s) { s.rawOffBits = 5000; })), kRead},
        Broken{"PixelOffsetAllOnes", Bytes(With([](BmpSpec& s) { s.rawOffBits = 0xFFFFFFFF; })), kRead},
        Broken{"HugeWidthAndHeight", Bytes(With([](BmpSpec& s) {
                   s.rawWidth = 0x7FFFFFFF;
                   s.rawHeight = 0x7FFFFFFF;
               })),
               kRead},
        Broken{"HugeTopDown", Bytes(With([](BmpSpec& s) { s.rawHeight = -0x7FFFFFFF; })), kRead}),
    [](const auto& info) { return std::string(info.param.name); });

// Wrong magic and size fields that lie: the magic is checked, the file size field is not.
TEST(Intake, FileSizeFieldIsIgnored) {
    BmpSpec layout = MakeSpec(40, false, 5, 3);
    auto file = MakeBmp(layout);
    Put32(file, 2, 0xFFFFFFFF);
    RecordingReporter ui;
    ASSERT_TRUE(Load(ui, file));
    ExpectPixels(layout);
}

class IntakeFiles : public TempDirTest {};

TEST_F(IntakeFiles, ReadsThePictureNamedBySourceFileName) {
    BmpSpec layout = MakeSpec(40, false, 33, 9);
    WriteFile(dir / "logo.bmp", MakeBmp(layout));
    SourceFileName = (dir / "logo.bmp").string();
    RecordingReporter ui;
    ASSERT_TRUE(LoadSourceImage(ui));
    ExpectPixels(layout);
}

TEST_F(IntakeFiles, PictureAtAFarOffsetInALargeFile) {
    // Pixels behind 100 KiB of other data: beyond what is read at once.
    BmpSpec layout = MakeSpec(40, true, 320, 200);
    auto file = MakeBmp(layout);
    const std::size_t offBits = 14 + 40 + 1024;
    file.insert(file.begin() + offBits, 100 * 1024, 0xEE);
    Put32(file, 10, offBits + 100 * 1024);
    WriteFile(dir / "far.bmp", file);
    SourceFileName = (dir / "far.bmp").string();
    RecordingReporter ui;
    ASSERT_TRUE(LoadSourceImage(ui));
    ExpectPixels(layout);
}

TEST_F(IntakeFiles, SourcesThatCannotBeOpened) {
    std::filesystem::create_directory(dir / "folder.bmp");
    for (const std::string& path : {std::string(), (dir / "missing.bmp").string(), (dir / "folder.bmp").string()}) {
        SourceFileName = path;
        RecordingReporter ui;
        try {
            LoadSourceImage(ui);
            ADD_FAILURE() << "no failure for '" << path << "'";
        } catch (const EFOpenError& failure) {
            EXPECT_EQ(failure.Message(), "Cannot open file " + path);
        }
        EXPECT_TRUE(ui.events.empty());
    }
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
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(WithFullStop(message), shown) << message;
    }
}

} // namespace
} // namespace dotforge::testing
