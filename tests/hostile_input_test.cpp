// The invariants the fuzzers check, run here on the named inputs the seed corpus is made of and on every input a
// fuzzer once stopped on; and the proof that those checks can fail at all, since a check that cannot fail would
// let the fuzzers run for hours and find nothing.
#include "core/io/byte_source.h"
#include "core/kinds.h"
#include "core/write/layout.h"
#include "core/inspect/listing_reader.h"
#include "core/io/split_path.h"
#include "support/bmp_writer.h"
#include "support/colour_invariants.h"
#include "support/invariants.h"
#include "support/named_inputs.h"
#include "support/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace dotforge::testing {
namespace {

// ---- The invariants hold on every named input.

class Invariants : public ::testing::TestWithParam<NamedInput> {};

// The check's answer is compared as a value instead of being tested as true or false, so a failing
// run prints what the check said next to the input's name.
TEST_P(Invariants, HoldForTheIntake) {
    EXPECT_EQ(CheckIntake(GetParam().bytes), "");
}
TEST_P(Invariants, HoldForTheConversion) {
    EXPECT_EQ(CheckConversion(GetParam().bytes), "");
}
// Each named picture with a few option sets: the last bytes choose them, so vary the last and, for light and
// serpentine rows, the third from last.
TEST_P(Invariants, HoldForConversionByColour) {
    // A copy, because GetParam() gives a const reference to the shared parameter. The copy carries
    // over from one option set to the next with nothing restored, which works because the loop
    // writes the same one or two positions again each time round.
    std::vector<std::uint8_t> bytes = GetParam().bytes;
    for (const std::uint8_t options : {0x00, 0x01, 0x23, 0x45, 0x97, 0xFF}) {
        // back() on an empty vector is undefined, so an empty input goes to the check unchanged in
        // all six rounds.
        if (!bytes.empty()) {
            bytes.back() = options;
        }
        // The size is unsigned, so without this test a two-byte input would turn size - 3 into a
        // huge index. With exactly three bytes the first one is written. Both positions get the
        // same value, so the six rounds cover six pairs of equal bytes, not the combinations.
        if (bytes.size() >= 3) {
            bytes[bytes.size() - 3] = options;
        }
        // The unary plus turns the byte into an int. Without it the stream would print 0x23 as the
        // character # instead of 35.
        EXPECT_EQ(CheckByColour(bytes), "") << "options " << +options;
    }
}

// The input's name becomes part of the test's name, so the names in the list must be unique and
// hold nothing but letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Named, Invariants, ::testing::ValuesIn(NamedPictures()),
                         [](const auto& info) { return info.param.name; });

class PathInvariants : public ::testing::TestWithParam<NamedPath> {};

TEST_P(PathInvariants, HoldForSplitPath) {
    EXPECT_EQ(CheckSplitPath(GetParam().path), "");
}

INSTANTIATE_TEST_SUITE_P(Named, PathInvariants, ::testing::ValuesIn(NamedPaths()),
                         [](const auto& info) { return info.param.name; });

class ListingInvariants : public ::testing::TestWithParam<NamedInput> {};

TEST_P(ListingInvariants, HoldForTheReader) {
    EXPECT_EQ(CheckListingText(GetParam().bytes), "");
}
// The same inputs seen from the other side: here the bytes stand for data to be written and read
// back, so a text that the reader would refuse is as good an input as a right one.
TEST_P(ListingInvariants, HoldForTheRoundTripOfTheBytesAsData) {
    EXPECT_EQ(CheckListingRoundTrip(GetParam().bytes), "");
}

// This also covers the TEST_P on the same fixture further down. GoogleTest pairs tests with
// parameters when it starts up, so it doesn't matter which of the two comes first in the file.
INSTANTIATE_TEST_SUITE_P(Named, ListingInvariants, ::testing::ValuesIn(NamedListings()),
                         [](const auto& info) { return info.param.name; });

// The formats' target takes any bytes; the listings are its seeds. Each with every format chosen in turn, and with
// a base address near the last one, which some of them run past.
TEST_P(ListingInvariants, HoldForEveryFormatsWriter) {
    std::vector<std::uint8_t> bytes = GetParam().bytes;
    // Bytes 0 and 3 to 6 are written below, so a shorter input is padded with zeros to nine bytes,
    // the same length as the head that the names test puts in front of its text. A longer input
    // keeps its length. The type is spelled out because size() and the literal 9 differ in type,
    // and std::max could not deduce one from both.
    bytes.resize(std::max<std::size_t>(bytes.size(), 9));
    for (std::size_t format = 0; format < Formats().size(); ++format) {
        for (const std::uint8_t high : {0x00, 0xFF}) {
            bytes[0] = static_cast<std::uint8_t>(format);
            // Four equal bytes, so the order in which they are put together makes no difference:
            // the address is either 0 or FFFFFFFF. Both rounds overwrite the listing's own bytes
            // in these places.
            bytes[3] = bytes[4] = bytes[5] = bytes[6] = high;
            EXPECT_EQ(CheckFormats(bytes), "") << RowOf(Formats()[format].format).cliName;
        }
    }
}

// Texts as names and attributes, taken and refused, through the same check.
TEST(FormatInvariants, HoldForNamesAndAttributes) {
    // Plain names stand beside words that a target language reserves (class, None, fn), an
    // attribute with balanced brackets, and texts that would end a statement, a line or a string
    // if they were written out as they are. Which of them are taken is not stated here; what is
    // asked is that the check holds either way.
    for (const std::string_view text : {"pic", "LOGO_2", "class", "None", "fn", "int8", "_", "__name__", "PROGMEM",
                                        "__attribute__((aligned(4)))", "x; y", "a\nb", "(\"))\")", "/* x */"}) {
        // Nine zero bytes and then the text. Byte 0 alone changes in the loop below, so the
        // formats are compared on otherwise equal input.
        std::vector<std::uint8_t> bytes(9, 0);
        bytes.insert(bytes.end(), text.begin(), text.end());
        for (std::size_t format = 0; format < Formats().size(); ++format) {
            bytes[0] = static_cast<std::uint8_t>(format);
            EXPECT_EQ(CheckFormats(bytes), "") << text;
        }
    }
}

// ---- Every input a fuzzer once stopped on, kept in regressions/TARGET/ and replayed through that target's checks.

std::vector<std::filesystem::path> RegressionFiles() {
    std::vector<std::filesystem::path> files;
    // The iterator throws when the directory does not exist, so a wrong DOTFORGE_REGRESSIONS_DIR
    // shows at once and cannot pass for an empty collection.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DOTFORGE_REGRESSIONS_DIR)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            files.push_back(entry.path());
        }
    }
    // A directory is listed in no particular order; sorting gives the tests the same order on each
    // run and machine.
    std::sort(files.begin(), files.end());
    return files;
}

class Regressions : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Regressions, HoldEveryInvariant) {
    // Binary mode matters on Windows, where text mode would turn CR LF into LF and stop at a 1A
    // byte, so the replayed input would not be the one kept.
    std::ifstream in(GetParam(), std::ios::binary);
    // The stream buffer iterators hand over raw characters and skip no white space, as the >>
    // operator would. Converting char to uint8_t keeps the byte: FF read as -1 becomes 255.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The directory directly above the file chooses the check: regressions/listing/x goes to the
    // listing checks. An input must therefore lie in a directory named exactly like one of the
    // branches below.
    const std::string target = GetParam().parent_path().filename().string();
    if (target == "intake") {
        EXPECT_EQ(CheckIntake(bytes), "");
    } else if (target == "convert") {
        EXPECT_EQ(CheckConversion(bytes), "");
    } else if (target == "listing") {
        EXPECT_EQ(CheckListingText(bytes), "");
        EXPECT_EQ(CheckListingRoundTrip(bytes), "");
    } else if (target == "formats") {
        EXPECT_EQ(CheckFormats(bytes), "");
    } else if (target == "split_path") {
        // Built from the range and not from a C string, so zero bytes inside the input stay in the
        // path.
        EXPECT_EQ(CheckSplitPath(std::string(bytes.begin(), bytes.end())), "");
    } else {
        // A file under an unknown directory fails here; without this branch it would pass with
        // nothing checked.
        FAIL() << "no fuzz target is called " << target;
    }
}

// File names may hold characters that a test name may not, so "split_path/crash-1a.bin" becomes
// "split_path_crash_1a". The target comes first, which keeps equal file names under different
// targets apart. Within one target, names must still differ after the extension is dropped and the
// other characters are replaced, since GoogleTest refuses a repeated name.
INSTANTIATE_TEST_SUITE_P(Found, Regressions, ::testing::ValuesIn(RegressionFiles()), [](const auto& info) {
    std::string name = info.param.parent_path().filename().string() + "_" + info.param.stem().string();
    for (char& c : name) {
        // isalnum is undefined for negative values, which a plain char can have for bytes of 80
        // and above, hence the cast.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

// ---- The checks find what is broken.

const std::vector<std::uint8_t> kThreeValues = {0x12, 0xAB, 0xFF};
// Three wide and one high. The view refers to the vector above and does not own the bytes, so the
// vector has to stay in front of it: globals of one file are built from top to bottom.
const ModuleView kThreeValuesData{3, 1, kThreeValues};

// The text goes over byte for byte with no zero added at the end. A literal passed in directly
// counts up to its first zero byte, so one with a zero inside would need its length given.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// One output for kThreeValuesData with one thing wrong in it, to be held to the rules of the
// format given beside it.
struct BrokenOutput {
    const char* name;
    Format format;
    std::string output;
};
// GoogleTest finds this function through the type of its argument and prints the case's name;
// otherwise a failure would show the struct as a dump of bytes.
void PrintTo(const BrokenOutput& c, std::ostream* os) {
    *os << c.name;
}

class OutputCheck : public ::testing::TestWithParam<BrokenOutput> {};

// The counterpart of FindsTheFault: a check that refused everything would pass there and fail
// here. It shares the fixture but, being a TEST_F, has no parameter, so it must not call
// GetParam().
TEST_F(OutputCheck, PassesTheRightOutputs) {
    EXPECT_EQ(checks::CheckOutput(Format::C, kThreeValuesData,
                                  Bytes("const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFF};  ")),
              "");
    EXPECT_EQ(checks::CheckOutput(Format::Asm, kThreeValuesData,
                                  Bytes("PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh")),
              "");
    EXPECT_EQ(checks::CheckOutput(Format::Binary, kThreeValuesData, kThreeValues), "");
    // The last byte of a record brings the sum of its bytes to 0 modulo 256. Here 03 + 00 + 00 +
    // 00 + 12 + AB + FF = 1BF, the low byte is BF, and 100 - BF = 41. The faulty case below ends
    // in 42.
    EXPECT_EQ(checks::CheckOutput(Format::Ihex, kThreeValuesData, Bytes(":0300000012ABFF41\r\n:00000001FF\r\n")), "");
    // The doubled backslashes leave \x12 in the output as four characters of Python source,
    // whereas the binary output above holds the byte itself.
    EXPECT_EQ(checks::CheckOutput(Format::Python, kThreeValuesData,
                                  Bytes("# 3 x 1 mono, 3 bytes\n# MicroPython: framebuf.FrameBuffer(bytearray(PIC), "
                                        "PIC_WIDTH, PIC_HEIGHT, framebuf.MONO_VLSB)\nPIC_WIDTH = 3\nPIC_HEIGHT = "
                                        "1\nPIC = (\n    b\"\\x12\\xAB\\xFF\"\n)\n")),
              "");
}

// A complaint of any kind passes, whether or not it is about the fault meant. A new case should
// therefore differ from a right output in a single respect, or another difference could hide that
// the intended one goes unnoticed.
TEST_P(OutputCheck, FindsTheFault) {
    EXPECT_NE(checks::CheckOutput(GetParam().format, kThreeValuesData, Bytes(GetParam().output)), "");
}

// Most cases are a right output from above with a small change. In HeaderOrderOfTheOtherListing
// the numbers follow the C header's order of size, width, height: 3, 3, 1 put into the Asm header
// reads "3 x 3 (size: 1)" where "3 x 1 (size: 3)" is right. In HeaderInCrLf the first line alone
// ends in CR LF, so one wrong line end must be enough.
INSTANTIATE_TEST_SUITE_P(
    Faults, OutputCheck,
    ::testing::Values(
        BrokenOutput{"LineFeedsAlone", Format::C,
                     "const unsigned char PIC[3]={ /* 3 x 1 */ \n\n       0x12,0xAB,0xFF};  "},
        BrokenOutput{"CarriageReturnAlone", Format::Asm, "PIC    ; 3 x 1 (size: 3) \r\r\n       db 12h,ABh,FFh"},
        BrokenOutput{"EndOfFileMark", Format::Asm, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh\x1A"},
        BrokenOutput{"LastCommaKept", Format::C,
                     "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFF,};  "},
        BrokenOutput{"WrongValue", Format::C,
                     "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFE};  "},
        BrokenOutput{"LowerCaseDigits", Format::Asm, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,abh,FFh"},
        BrokenOutput{"ExtraLeadingZero", Format::Asm, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,0ABh,FFh"},
        BrokenOutput{"HeaderWithoutTrailingSpace", Format::C,
                     "const unsigned char PIC[3]={ /* 3 x 1 */\r\n\r\n       0x12,0xAB,0xFF};  "},
        BrokenOutput{"HeaderOrderOfTheOtherListing", Format::Asm,
                     "PIC    ; 3 x 3 (size: 1) \r\n\r\n       db 12h,ABh,FFh"},
        BrokenOutput{"ValueAfterTheData", Format::Asm, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh,A5h"},
        BrokenOutput{"NoTrailer", Format::C, "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB,0xFF"},
        BrokenOutput{"OtherListing", Format::C, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh"},
        BrokenOutput{"BinaryByteAfterTheData", Format::Binary, std::string("\x12\xAB\xFF\xA5")},
        BrokenOutput{"BinaryShort", Format::Binary, std::string("\x12\xAB")},
        BrokenOutput{"BinaryNothing", Format::Binary, ""},
        BrokenOutput{"HeaderInCrLf", Format::Header,
                     "/* 3 x 1 mono, 3 bytes */\r\n#ifndef DOTFORGE_PIC_H\n#define DOTFORGE_PIC_H\n\n#include "
                     "<stdint.h>\n\n#define PIC_WIDTH 3\n#define PIC_HEIGHT 1\n#define PIC_SIZE 3\n\nstatic const "
                     "uint8_t PIC[3] = {\n    0x12, 0xAB, 0xFF,\n};\n\n#endif /* DOTFORGE_PIC_H */\n"},
        BrokenOutput{"IntelHexInLf", Format::Ihex, ":0300000012ABFF41\n:00000001FF\n"},
        BrokenOutput{"IntelHexWrongChecksum", Format::Ihex, ":0300000012ABFF42\r\n:00000001FF\r\n"},
        BrokenOutput{"PythonWithoutItsLastLineEnd", Format::Python,
                     "# 3 x 1 mono, 3 bytes\n# MicroPython: framebuf.FrameBuffer(bytearray(PIC), PIC_WIDTH, "
                     "PIC_HEIGHT, framebuf.MONO_VLSB)\nPIC_WIDTH = 3\nPIC_HEIGHT = 1\nPIC = (\n    "
                     "b\"\\x12\\xAB\\xFF\"\n)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListingCheck, PassesAListingAsItWasWritten) {
    const std::string_view text = "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh";
    const ListingRead read = ReadModuleData(text);
    // ASSERT and not EXPECT: were the text refused, the check would be judging an error and not
    // the listing this test is about.
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(checks::CheckListingRead(text, read), "");
}

TEST(ListingCheck, FindsAReadThatBreaksTheLimitsOrTheHeader) {
    const std::string_view text = "const unsigned char PIC[3]={ /* 3 x 1 */ 0x12,0xAB,0xFF};";
    // The starting point for the faults below. It must hold a listing, since most of the changes
    // reach into it, and it must pass the check, or the complaints that follow would prove
    // nothing.
    const ListingRead right = ReadModuleData(text);
    ASSERT_TRUE(right.Ok());
    ASSERT_EQ(checks::CheckListingRead(text, right), "");
    const std::pair<const char*, std::function<void(ListingRead&)>> faults[] = {
        {"a value dropped", [](ListingRead& r) { r.listing->bytes.pop_back(); }},
        {"a value added", [](ListingRead& r) { r.listing->bytes.push_back(0); }},
        {"width 321", [](ListingRead& r) { r.listing->width = 321; }},
        {"height 201", [](ListingRead& r) { r.listing->height = 201; }},
        {"negative width", [](ListingRead& r) { r.listing->width = -1; }},
        {"size past the store",
         [](ListingRead& r) {
             // The declared size and the data grow together, so the two still agree with each
             // other and the case is not a mere mismatch between them.
             r.listing->declaredSize = kMaxListingValues + 1;
             r.listing->bytes.resize(kMaxListingValues + 1);
         }},
        {"the other format", [](ListingRead& r) { r.listing->format = Format::Asm; }},
        {"binary", [](ListingRead& r) { r.listing->format = Format::Binary; }},
        {"an error at line 0",
         [](ListingRead& r) {
             // A refused read has an error in place of a listing, so the listing is dropped before
             // the error is set; the next two cases do the same.
             r.listing.reset();
             r.error = {0, 1, "x"};
         }},
        {"an error past the last line",
         [](ListingRead& r) {
             r.listing.reset();
             r.error = {2, 1, "x"};
         }},
        {"an error expecting nothing",
         [](ListingRead& r) {
             r.listing.reset();
             r.error = {1, 3, ""};
         }},
    };
    for (const auto& [name, change] : faults) {
        // A fresh copy for each fault, so that one change cannot be what makes the next case fail.
        ListingRead wrong = right;
        change(wrong);
        EXPECT_NE(checks::CheckListingRead(text, wrong), "") << name;
    }
}

TEST(LayoutCheck, FindsAWrongByteSizeOrHeader) {
    // Thirty pixels of index 255 with a single 0 in the first, so the data is not uniform. A
    // height of 10 is no multiple of eight, which gives the monochrome module a partly filled
    // second band.
    std::vector<std::uint8_t> indices(3 * 10, 255);
    indices[0] = 0;
    const Picture picture{3, 10, indices, {}};
    for (const ModuleRow& module : WindowModules()) {
        // The store starts out full of a known value, which lets the check tell bytes that the
        // layout wrote from those it should have left alone.
        std::vector<std::uint8_t> data(kBufferSize, checks::kUntouched);
        const ModuleView view = LayOut(picture, module.module, checks::StoreOf(data));
        // The span looks at the same memory as data, so the changes made to data below are seen
        // through both the store and the view without laying out again.
        const std::span<const std::uint8_t> store = data;
        ASSERT_EQ(checks::CheckLayout(module.module, picture, view, store), "") << module.cliName;

        data[1] ^= 1;
        EXPECT_NE(checks::CheckLayout(module.module, picture, view, store), "") << module.cliName << ": wrong byte";
        // The same XOR a second time puts the byte back, so the next fault stands alone.
        data[1] ^= 1;
        const ModuleView longer{view.width, view.height, {data.data(), view.bytes.size() + 1}};
        EXPECT_NE(checks::CheckLayout(module.module, picture, longer, store), "") << module.cliName << ": longer";
        // The data stays right and the height alone is wrong. For the monochrome module the size
        // cannot give this away: 10 and 11 rows both take two bands of eight, 3 x 2 = 6 bytes, so
        // the header has to be compared with the picture's.
        const ModuleView otherSize{view.width, view.height + 1, view.bytes};
        EXPECT_NE(checks::CheckLayout(module.module, picture, otherSize, store), "") << module.cliName << ": header";
        // The first byte after the data: index 6 for the monochrome module, 30 for the colour one.
        // An XOR with a value other than 0 is sure to change it. It is not put back, because the
        // next module starts with a new store.
        data[view.bytes.size()] ^= 0x40;
        EXPECT_NE(checks::CheckLayout(module.module, picture, view, store), "") << module.cliName << ": past the data";
    }
}

TEST(IntakeCheck, FindsInventedOrMisplacedPixelsAndUnjustifiedEnds) {
    using End = checks::IntakeOutcome::End;
    const std::vector<std::uint8_t> file = MakeBmp(named::Patterned(40, false, 3, 2));
    SpanSource source(file);
    const checks::IntakeOutcome right = checks::RunIntake(source);
    ASSERT_EQ(right.end, End::Accepted);
    ASSERT_EQ(checks::CheckIntakeOutcome(file, right), "");
    // Five bytes are missing from the end. The case that uses this file leaves the outcome as it
    // was, so what is wrong is the claim to have read pixels that are no longer there.
    const std::vector<std::uint8_t> shortFile(file.begin(), file.end() - 5);
    // Makes a refusal that is consistent in itself: the store untouched, no indices in it, a size
    // of 0. That leaves the reason as the thing to be disproved from the file.
    const auto refused = [&](Outcome outcome) {
        checks::IntakeOutcome o = right;
        o.end = End::Refused;
        o.refusal = outcome;
        o.pixels.assign(kBufferSize, checks::kUntouched);
        o.indicesAt = -1;
        o.indicesSize = 0;
        return o;
    };

    // The file is held by reference, so both vectors must outlive the table; they are locals
    // declared before it. Naming the file per case lets one outcome be judged against another file
    // than the one it came from.
    const struct {
        const char* name;
        const std::vector<std::uint8_t>& file;
        std::function<void(checks::IntakeOutcome&)> change;
    } faults[] = {
        // The bottom-up rows taken in file order.
        {"misplaced rows", file, [](checks::IntakeOutcome& o) { std::swap(o.pixels[0], o.pixels[3]); }},
        {"a leftover past the picture", file, [](checks::IntakeOutcome& o) { o.pixels[6] = 7; }},
        {"pixels the file does not hold", shortFile, [](checks::IntakeOutcome&) {}},
        {"indices elsewhere in the store", file, [](checks::IntakeOutcome& o) { o.indicesAt = 1; }},
        {"a colour not the file's", file, [](checks::IntakeOutcome& o) { o.colours[0].red ^= 1; }},
        {"a colour table cut short", file, [](checks::IntakeOutcome& o) { o.colourCount = 255; }},
        {"a loader failure that changed the store", file,
         [](checks::IntakeOutcome& o) {
             // The end changes but the pixels already loaded stay in the store, which is the
             // contradiction to be found.
             o.end = End::Failed;
             o.failure = "Stream read error";
         }},
        {"refused as too large, though it fits", file,
         [&](checks::IntakeOutcome& o) { o = refused(Outcome::TooLarge); }},
        {"refused as not 8-bit, though it is", file,
         [&](checks::IntakeOutcome& o) { o = refused(Outcome::NotEightBit); }},
    };
    for (const auto& [name, onFile, change] : faults) {
        checks::IntakeOutcome broken = right;
        change(broken);
        EXPECT_NE(checks::CheckIntakeOutcome(onFile, broken), "") << name;
    }
}

// A PNG is held to libpng's plain reading of it and to what its IHDR allows.
TEST(IntakeCheck, HoldsAPngToItsHeaderAndToLibpng) {
    using End = checks::IntakeOutcome::End;
    // Five by three pixels take indices 0 to 14 in the store. In the faults below, 4 is thus the
    // last pixel of the first row and 15 the first place past the picture.
    PngLayout layout;
    layout.width = 5;
    layout.height = 3;
    const std::vector<std::uint8_t> file = MakePng(layout);
    SpanSource source(file);
    const checks::IntakeOutcome right = checks::RunIntake(source);
    ASSERT_EQ(right.end, End::Accepted);
    ASSERT_EQ(checks::CheckIntakeOutcome(file, right), "");

    const struct {
        const char* name;
        std::function<void(checks::IntakeOutcome&)> change;
    } faults[] = {
        {"an index not the file's", [](checks::IntakeOutcome& o) { o.pixels[4] ^= 1; }},
        {"a leftover past the picture", [](checks::IntakeOutcome& o) { o.pixels[15] = 7; }},
        {"a colour not the file's", [](checks::IntakeOutcome& o) { o.colours[1].green ^= 1; }},
        {"refused as not 8-bit, though it is",
         [](checks::IntakeOutcome& o) {
             // The store and the indices are reset along with the end, as a true refusal would
             // leave them, so the reason given is what the file must contradict.
             o.end = End::Refused;
             o.refusal = Outcome::NotEightBit;
             o.pixels.assign(kBufferSize, checks::kUntouched);
             o.indicesAt = -1;
             o.indicesSize = 0;
         }},
    };
    for (const auto& [name, change] : faults) {
        checks::IntakeOutcome broken = right;
        change(broken);
        EXPECT_NE(checks::CheckIntakeOutcome(file, broken), "") << name;
    }
}

// A path with the split it should get and one that is wrong. Both are needed: the right one shows
// that the check accepts this path at all, so that the refusal of the other is due to the
// difference between them.
struct BrokenSplit {
    const char* name;
    std::string path;
    PathParts right, wrong;
};
void PrintTo(const BrokenSplit& c, std::ostream* os) {
    *os << c.name;
}

class PathCheck : public ::testing::TestWithParam<BrokenSplit> {};

TEST_P(PathCheck, PassesTheRightSplitAndFindsTheFault) {
    EXPECT_EQ(checks::CheckSplit(GetParam().path, GetParam().right), "");
    EXPECT_NE(checks::CheckSplit(GetParam().path, GetParam().wrong), "");
}

// Must stay above the strings that Han() helps to build: kAbHan and the one after it are globals
// too, and this one has to exist before they are made.
const std::string kHan = "\xE6\xBC\xA2"; // three bytes

std::string Han(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kHan;
    }
    return text;
}

// 260 bytes; a cut at 255 falls after the first byte of the character that starts at 254.
const std::string kAbHan = "ab" + Han(86);
// 1 + 200 + 1 = 202 bytes, none of them part of a longer character.
const std::string kDirectory202 = "/" + std::string(200, 'd') + "/";

// kAbHan serves four cases. Its characters start at 2, 5, 8 and so on, so a limit of 255 leaves
// 254 bytes: "ab" and 84 characters. 255 splits the next character, 251 drops one that fits, and
// 257 is whole but too long. In the last case 202 bytes of directory and 19 characters of three
// bytes make 259; the one byte left before 260 cannot hold a character, so the name ends at 19.
INSTANTIATE_TEST_SUITE_P(
    Faults, PathCheck,
    ::testing::Values(
        BrokenSplit{
            "NoDrive", "C:\\pics\\logo.bmp", {"C:", "\\pics\\", "logo", ".bmp"}, {"", "C:\\pics\\", "logo", ".bmp"}},
        BrokenSplit{"DriveWithoutColon", "/a:b/c.bmp", {"", "/a:b/", "c", ".bmp"}, {"/a", ":b/", "c", ".bmp"}},
        BrokenSplit{
            "ExtensionLeftInTheName", "/pics/a.b.bmp", {"", "/pics/", "a.b", ".bmp"}, {"", "/pics/", "a.b.bmp", ""}},
        BrokenSplit{
            "ExtensionFromTheFirstDot", "/pics/a.b.bmp", {"", "/pics/", "a.b", ".bmp"}, {"", "/pics/", "a", ".b.bmp"}},
        BrokenSplit{"DotDotAsNameAndExtension", "/pics/..", {"", "/pics/..", "", ""}, {"", "/pics/", ".", "."}},
        BrokenSplit{"DirectoryWithoutItsSeparator",
                    "/pics/logo.bmp",
                    {"", "/pics/", "logo", ".bmp"},
                    {"", "/pics/lo", "go", ".bmp"}},
        BrokenSplit{"SeparatorInTheName", "/a/b/c.bmp", {"", "/a/b/", "c", ".bmp"}, {"", "/a/", "b/c", ".bmp"}},
        BrokenSplit{
            "NameCutThoughItFits", "/pics/short.bmp", {"", "/pics/", "short", ".bmp"}, {"", "/pics/", "shor", ".bmp"}},
        BrokenSplit{"NameCutInsideACharacter",
                    kAbHan,
                    {"", "", kAbHan.substr(0, 254), ""},
                    {"", "", kAbHan.substr(0, 255), ""}},
        BrokenSplit{"NameLosesAWholeCharacter",
                    kAbHan,
                    {"", "", kAbHan.substr(0, 254), ""},
                    {"", "", kAbHan.substr(0, 251), ""}},
        BrokenSplit{
            "NameLongerThanItsLimit", kAbHan, {"", "", kAbHan.substr(0, 254), ""}, {"", "", kAbHan.substr(0, 257), ""}},
        BrokenSplit{"NameCutShortBetweenCharacters",
                    std::string(258, 'a'),
                    {"", "", std::string(255, 'a'), ""},
                    {"", "", std::string(254, 'a'), ""}},
        // The whole path is cut at 260 bytes: "/", 250 bytes, "/" and eight bytes of the name.
        BrokenSplit{"WholePathCutShort",
                    "/" + std::string(250, 'd') + "/" + std::string(100, 'n'),
                    {"", "/" + std::string(250, 'd') + "/", std::string(8, 'n'), ""},
                    {"", "/" + std::string(250, 'd') + "/", std::string(7, 'n'), ""}},
        // Byte 260 is the second of a character, which the whole path's cut must leave out entirely.
        BrokenSplit{"WholePathCutInsideACharacter",
                    kDirectory202 + Han(30),
                    {"", kDirectory202, Han(19), ""},
                    {"", kDirectory202, Han(19) + kHan.substr(0, 1), ""}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dotforge::testing
