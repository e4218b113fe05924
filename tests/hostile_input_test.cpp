// The invariants the fuzzers check, run here on named inputs; and the proof that those checks can fail at all,
// since a check that cannot fail would let the fuzzers run for hours and find nothing.
#include "core/convert.h"
#include "core/state.h"
#include "support/bmp_writer.h"
#include "support/conversion_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace dotforge::testing {
namespace {

// ---- The invariants hold on every kind of file the seed corpus has.

struct File {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
void PrintTo(const File& c, std::ostream* os) {
    *os << c.name;
}

BmpSpec Patterned(std::uint32_t header, bool topDown, int width, int height, std::uint32_t colours = 0) {
    BmpSpec s = MakeSpec(header, topDown, width, height, colours);
    // Every index the monochrome layout treats alike, and 255, which it does not.
    s.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 31 + y * 17) % 7 == 0 ? 255 : x * 5 + y); };
    return s;
}

std::vector<std::uint8_t> Changed(BmpSpec layout, void (*change)(BmpSpec&)) {
    change(layout);
    return MakeBmp(layout);
}

std::vector<std::uint8_t> Cut(const std::vector<std::uint8_t>& file, std::size_t keep) {
    return {file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(keep, file.size()))};
}

std::vector<File> Files() {
    std::vector<File> files;
    for (const std::uint32_t header : {12u, 40u, 52u, 56u, 108u, 124u}) {
        for (const bool topDown : {false, true}) {
            if (header != 12 || !topDown) {
                files.push_back({"Header" + std::to_string(header) + (topDown ? "TopDown" : "BottomUp"),
                                 MakeBmp(Patterned(header, topDown, 17, 9, 16))});
            }
        }
    }
    const BmpSpec small = Patterned(40, false, 4, 4);
    const std::vector<File> more = {
        {"Largest", MakeBmp(Patterned(40, false, 320, 200, 1))},
        {"LargestTopDownCore", MakeBmp(Patterned(12, false, 320, 200, 1))},
        {"ZeroWidth", MakeBmp(Patterned(40, false, 0, 5, 1))},
        {"ZeroHeight", MakeBmp(Patterned(40, false, 7, 0, 1))},
        {"PartialLastPage", MakeBmp(Patterned(40, true, 3, 10, 2))},
        {"OneColour", MakeBmp(Patterned(56, false, 33, 1, 1))},
        {"TooWide", MakeBmp(Patterned(40, false, 321, 1, 1))},
        {"TooHigh", MakeBmp(Patterned(40, true, 1, 201, 1))},
        {"TwentyFourBit", Changed(small, [](BmpSpec& s) { s.bitCount = 24; })},
        {"Rle8", Changed(small, [](BmpSpec& s) { s.compression = 1; })},
        {"UnknownHeader", Changed(small, [](BmpSpec& s) { s.headerSize = 20; })},
        {"Empty", {}},
        {"CutInTheFileHeader", Cut(MakeBmp(small), 10)},
        {"CutInTheInfoHeader", Cut(MakeBmp(small), 40)},
        {"CutInTheLastRow", Cut(MakeBmp(small), 14 + 40 + 1024 + 14)},
        {"TwoPlanes", Changed(small, [](BmpSpec& s) { s.planes = 2; })},
        {"HugeSize", Changed(small, [](BmpSpec& s) { s.rawWidth = s.rawHeight = 0x7FFFFFFF; })},
        {"SmallestHeight", Changed(small, [](BmpSpec& s) { s.rawHeight = std::numeric_limits<std::int32_t>::min(); })},
        {"ColourCountAllOnes", Changed(small, [](BmpSpec& s) { s.rawClrUsed = 0xFFFFFFFF; })},
        {"PixelsInsideTheHeaders", Changed(small, [](BmpSpec& s) { s.rawOffBits = 30; })},
        {"PixelsPastTheEnd", Changed(small, [](BmpSpec& s) { s.rawOffBits = 0xFFFFFFFF; })},
        {"TextFile", {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '.', '\n', '\n'}},
    };
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

class Invariants : public ::testing::TestWithParam<File> {};

TEST_P(Invariants, HoldForTheIntake) {
    EXPECT_EQ(CheckIntake(GetParam().bytes), "");
}
TEST_P(Invariants, HoldForTheConversion) {
    EXPECT_EQ(CheckConversion(GetParam().bytes), "");
}

INSTANTIATE_TEST_SUITE_P(SeedKinds, Invariants, ::testing::ValuesIn(Files()),
                         [](const auto& info) { return info.param.name; });

TEST(SplitPathInvariants, HoldForEveryKindOfPath) {
    const std::string han = "\xE6\xBC\xA2";
    std::string longName;
    while (longName.size() < 300) {
        longName += han;
    }
    const std::string paths[] = {"",
                                 "/home/pics/logo.bmp",
                                 "C:\\pics\\a.b.bmp",
                                 "\\\\server\\share\\pic.bmp",
                                 "/pics/.bmp",
                                 "/pics/..",
                                 "C:..",
                                 ".",
                                 "/a:b/c:d.bmp",
                                 "/" + std::string(150, 'f') + "/" + longName + ".bmp",
                                 std::string(254, 'x') + han,
                                 std::string(300, '.'),
                                 "C:" + std::string(270, '/'),
                                 std::string(258, 'a') + "\x80\x80\x80\x80",
                                 std::string(259, 'a') + "\xF0\x9F\x98\x80",
                                 "/" + std::string(256, 'd') + "/" + std::string(2, 'n')};
    for (const std::string& path : paths) {
        EXPECT_EQ(CheckSplitPath(path), "") << path.size() << " bytes: " << path.substr(0, 40);
    }
}

// ---- Every input a fuzzer once stopped on, kept in regressions/TARGET/ and replayed through that target's checks.

std::vector<std::filesystem::path> RegressionFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DOTFORGE_REGRESSIONS_DIR)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class Regressions : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Regressions, HoldEveryInvariant) {
    std::ifstream in(GetParam(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string target = GetParam().parent_path().filename().string();
    if (target == "intake") {
        EXPECT_EQ(CheckIntake(bytes), "");
    } else if (target == "convert") {
        EXPECT_EQ(CheckConversion(bytes), "");
    } else if (target == "split_path") {
        EXPECT_EQ(CheckSplitPath(std::string(bytes.begin(), bytes.end())), "");
    } else {
        FAIL() << "no fuzz target is called " << target;
    }
}

INSTANTIATE_TEST_SUITE_P(Found, Regressions, ::testing::ValuesIn(RegressionFiles()), [](const auto& info) {
    std::string name = info.param.parent_path().filename().string() + "_" + info.param.stem().string();
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

// ---- The checks find what is broken.

struct BrokenListing {
    const char* name;
    std::int32_t format;
    std::string text;
};
void PrintTo(const BrokenListing& c, std::ostream* os) {
    *os << c.name;
}

class ListingCheck : public ::testing::TestWithParam<BrokenListing> {
protected:
    void SetUp() override {
        ImageWidth = 3;
        ImageHeight = 1;
    }
    const std::vector<std::uint8_t> data = {0x12, 0xAB, 0xFF};
};

TEST_F(ListingCheck, PassesTheRightListings) {
    EXPECT_EQ(checks::CheckListing(kFormatC, data,
                                   "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFF};  "),
              "");
    EXPECT_EQ(checks::CheckListing(kFormatAsm, data, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh"), "");
}

TEST_P(ListingCheck, FindsTheFault) {
    EXPECT_NE(checks::CheckListing(GetParam().format, data, GetParam().text), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ListingCheck,
    ::testing::Values(
        BrokenListing{"LineFeedsAlone", kFormatC,
                      "const unsigned char PIC[3]={ /* 3 x 1 */ \n\n       0x12,0xAB,0xFF};  "},
        BrokenListing{"CarriageReturnAlone", kFormatAsm, "PIC    ; 3 x 1 (size: 3) \r\r\n       db 12h,ABh,FFh"},
        BrokenListing{"EndOfFileMark", kFormatAsm, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh\x1A"},
        BrokenListing{"LastCommaKept", kFormatC,
                      "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFF,};  "},
        BrokenListing{"WrongValue", kFormatC,
                      "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFE};  "},
        BrokenListing{"LowerCaseDigits", kFormatAsm, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,abh,FFh"},
        BrokenListing{"ExtraLeadingZero", kFormatAsm, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,0ABh,FFh"},
        BrokenListing{"HeaderWithoutTrailingSpace", kFormatC,
                      "const unsigned char PIC[3]={ /* 3 x 1 */\r\n\r\n       0x12,0xAB,0xFF};  "},
        BrokenListing{"HeaderOrderOfTheOtherListing", kFormatAsm,
                      "PIC    ; 3 x 3 (size: 1) \r\n\r\n       db 12h,ABh,FFh"},
        BrokenListing{"ByteAfterDataSize", kFormatAsm, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh,A5h"},
        BrokenListing{"NoTrailer", kFormatC, "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutCheck, FindsAWrongByteOrSize) {
    PixelBuffer.fill(255);
    ImageWidth = 3;
    ImageHeight = 10;
    PixelBuffer[0] = 0;
    const std::vector<std::uint8_t> pixels(PixelBuffer.begin(), PixelBuffer.end());
    for (const std::int32_t module : {kColorModule, 1}) {
        ModuleData.fill(checks::kUntouched);
        LayOut(module);
        ASSERT_EQ(checks::CheckLayout(module, pixels), "");
        ModuleData[1] ^= 1;
        EXPECT_NE(checks::CheckLayout(module, pixels), "") << "module " << module;
        ModuleData[1] ^= 1;
        ++DataSize;
        EXPECT_NE(checks::CheckLayout(module, pixels), "") << "module " << module;
        --DataSize;
        ModuleData[static_cast<std::size_t>(DataSize)] ^= 0x40;
        EXPECT_NE(checks::CheckLayout(module, pixels), "") << "module " << module;
    }
}

TEST(IntakeCheck, FindsInventedOrMisplacedPixelsAndUnjustifiedEnds) {
    using End = checks::IntakeOutcome::End;
    const auto file = MakeBmp(Patterned(40, false, 3, 2));
    SpanSource source(file);
    const checks::IntakeOutcome right = checks::RunIntake(source);
    ASSERT_EQ(right.end, End::Accepted);
    ASSERT_EQ(checks::CheckIntakeOutcome(file, right), "");

    auto misplaced = right;
    std::swap(misplaced.pixels[0], misplaced.pixels[3]); // the bottom-up rows taken in file order
    auto leftover = right;
    leftover.pixels[6] = 7;
    auto invented = right;
    const auto shortFile = Cut(file, file.size() - 5);
    auto tooLarge = right;
    tooLarge.end = End::Refused;
    tooLarge.errors = {Message::TooLarge};
    tooLarge.pixels.assign(kBufferSize, checks::kUntouched);
    auto failedButChanged = right;
    failedButChanged.end = End::Failed;
    failedButChanged.failure = "Stream read error";

    EXPECT_NE(checks::CheckIntakeOutcome(file, misplaced), "");
    EXPECT_NE(checks::CheckIntakeOutcome(file, leftover), "");
    EXPECT_NE(checks::CheckIntakeOutcome(shortFile, invented), "");
    EXPECT_NE(checks::CheckIntakeOutcome(file, tooLarge), "");
    EXPECT_NE(checks::CheckIntakeOutcome(file, failedButChanged), "");
}

TEST(PathCheck, FindsCutsInsideCharactersAndLostBytes) {
    const std::string han = "\xE6\xBC\xA2";
    std::string section = "ab";
    while (section.size() < 260) {
        section += han;
    }
    // Limit 255 falls after the first byte of a character that starts at 254.
    ASSERT_FALSE(checks::InsideSequence(section, 254));
    ASSERT_TRUE(checks::InsideSequence(section, 255));
    EXPECT_EQ(checks::CheckCut("name", section.substr(0, 254), section, 255), "");
    EXPECT_NE(checks::CheckCut("name", section.substr(0, 255), section, 255), "") << "cut inside a character";
    EXPECT_NE(checks::CheckCut("name", section.substr(0, 251), section, 255), "") << "a whole character lost";
    EXPECT_NE(checks::CheckCut("name", section.substr(0, 256), section, 255), "") << "longer than the limit";
    const std::string ascii(300, 'a');
    EXPECT_EQ(checks::CheckCut("name", ascii.substr(0, 255), ascii, 255), "");
    EXPECT_NE(checks::CheckCut("name", ascii.substr(0, 254), ascii, 255), "") << "cut short between characters";
    EXPECT_NE(checks::CheckCut("name", "short", "shorter", 255), "") << "cut though it fits";

    PathParts wrongDrive{"", "\\pics\\", "logo", ".bmp"};
    EXPECT_NE(checks::CheckShortSplit("C:\\pics\\logo.bmp", wrongDrive), "");
    PathParts extensionInName{"", "/pics/", "a.b.bmp", ""};
    EXPECT_NE(checks::CheckShortSplit("/pics/a.b.bmp", extensionInName), "");
}

} // namespace
} // namespace dotforge::testing
