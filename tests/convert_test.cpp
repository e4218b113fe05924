/*
 * Runs Convert end to end on small bitmaps made by MakeBmp and MakeBmpFromRows, and checks its
 * outcome, the exceptions it raises and the bytes it leaves on disk. A test sets the source and
 * target paths first, then calls Run, then reads the target back. Runs within one test share a
 * single set of stores and the same paths, so a later run starts from what an earlier one left.
 * Several tests also list the directory, so that a stray extra file fails them.
 */
#include "core/io/byte_source.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/kinds.h"
#include "core/io/targets.h"
#include "support/bmp_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace dotforge::testing {
namespace {

// Both paths stay empty until a test sets them, and googletest builds a new fixture for each test,
// so no path or store content passes from one test to the next.
class ConvertCommand : public TempDirTest {
protected:
    // Converts the source file into the target file, as the window's button does.
    Outcome Run(Module module, Format format) {
        // The target object exists before Convert has looked at the source, so constructing it
        // must not create or truncate the file: the tests with refused sources depend on that.
        // Being local, it is destroyed before the caller reads the file back. Exceptions from
        // Convert pass straight through to the test.
        FileTarget target(targetPath);
        return Convert(sourcePath, module, format, target, stores.Work());
    }
    // Writes the file at once, so a second call with the same name replaces the source for the
    // next Run.
    void UseSource(const std::vector<std::uint8_t>& bytes, const std::string& name = "source.bmp") {
        sourcePath = (dir / name).string();
        WriteFile(sourcePath, bytes);
    }
    // Sets the path only and creates nothing, which lets a test check that a failed run left no
    // target behind.
    void UseTarget(const std::string& name = "target.lcm") { targetPath = (dir / name).string(); }

    Stores stores;
    std::string sourcePath;
    std::string targetPath;
};

const std::vector<std::vector<std::uint8_t>> kThreeByTwo = {{1, 2, 3}, {4, 5, 6}};

TEST_F(ConvertCommand, ColourBinaryIsTheIndicesWithoutRowPadding) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    UseTarget();
    // Fills the pixels with a value found neither in the picture nor in the expected 255 padding,
    // so bytes the run failed to write show up below.
    stores.Pixels().fill(0x5A);
    EXPECT_EQ(Run(Module::Colour, Format::Binary), Outcome::Converted);
    const std::vector<std::uint8_t> indices = {1, 2, 3, 4, 5, 6};
    // BMP rows are padded to a multiple of four bytes, so the source stores eight pixel bytes for
    // this 3 x 2 picture; the target must hold only six.
    EXPECT_EQ(ReadFile(targetPath), indices);
    // The workspace holds the picture, 255 past it, and the module data: the window shows them afterwards.
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), stores.Pixels().begin()));
    EXPECT_TRUE(
        std::all_of(stores.Pixels().begin() + 6, stores.Pixels().end(), [](std::uint8_t b) { return b == 255; }));
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), stores.Data().begin()));
}

// The six module and format combinations of one small picture, byte for byte, from a file and from memory.
TEST_F(ConvertCommand, EveryModuleAndFormat) {
    const auto source = MakeBmpFromRows({{0x00, 0xFF}, {0x0A, 0xFF}});
    UseSource(source);
    UseTarget();
    // In the monochrome rows a pixel other than 255 sets a bit, the top row being bit 0: column 0
    // holds 0x00 and 0x0A, giving 0x03, and column 1 is all 255, giving 0x00. The binary strings
    // carry an explicit length because a zero byte would otherwise cut them short.
    const std::map<std::pair<Module, Format>, std::string> expected = {
        {{Module::Colour, Format::C},
         "const unsigned char PIC[4]={ /* 2 x 2 */ \r\n\r\n       0x00,0xFF,0x0A,0xFF};  "},
        {{Module::Colour, Format::Asm}, "PIC    ; 2 x 2 (size: 4) \r\n\r\n       db 00h,FFh,0Ah,FFh"},
        {{Module::Colour, Format::Binary}, std::string("\x00\xFF\x0A\xFF", 4)},
        {{Module::Mono, Format::C}, "const unsigned char PIC[2]={ /* 2 x 2 */ \r\n\r\n       0x03,0x00};  "},
        {{Module::Mono, Format::Asm}, "PIC    ; 2 x 2 (size: 2) \r\n\r\n       db 03h,00h"},
        {{Module::Mono, Format::Binary}, std::string("\x03\x00", 2)},
    };
    std::size_t combinations = 0;
    for (const ModuleRow& module : WindowModules()) {
        for (const FormatRow& format : WindowFormats()) {
            ++combinations;
            // The lookup catches a combination the window offers without an expected text; the
            // count after the loops catches an expected text the window does not offer.
            const auto bytes = expected.find({module.module, format.format});
            ASSERT_NE(bytes, expected.end()) << module.cliName << ", " << format.cliName << " has no expected output";
            EXPECT_EQ(Run(module.module, format.format), Outcome::Converted);
            EXPECT_EQ(Text(ReadFile(targetPath)), bytes->second) << module.cliName << ", " << format.cliName;

            SpanSource memory(source);
            MemoryTarget collected;
            EXPECT_EQ(Convert(memory, module.module, format.format, collected, stores.Work()), Outcome::Converted);
            EXPECT_EQ(collected.Text(), bytes->second) << module.cliName << ", " << format.cliName << " from memory";
        }
    }
    EXPECT_EQ(combinations, expected.size());
}

TEST_F(ConvertCommand, MonochromeBinaryWorkedExample) {
    BmpLayout layout;
    layout.width = 3;
    layout.height = 10;
    // Column 0 is set in every row, column 1 only in row 0 and column 2 only in row 9. The values
    // 7 and 254 show that anything but 255 counts as set.
    layout.pixel = [](int x, int y) -> std::uint8_t {
        return x == 0 ? 0 : x == 1 ? (y == 0 ? 7 : 255) : (y == 9 ? 254 : 255);
    };
    UseSource(MakeBmp(layout));
    UseTarget();
    EXPECT_EQ(Run(Module::Mono, Format::Binary), Outcome::Converted);
    // Bytes run across the columns for rows 0 to 7, then again for rows 8 and 9. The first band
    // gives 0xFF, 0x01, 0x00; in the second, column 0 has bits 0 and 1 (0x03), column 1 none, and
    // column 2 only row 9, which is bit 1 (0x02).
    EXPECT_EQ(ReadFile(targetPath), (std::vector<std::uint8_t>{0xFF, 0x01, 0x00, 0x03, 0x00, 0x02}));
}

TEST_F(ConvertCommand, LargestPictureSizes) {
    BmpLayout layout;
    layout.width = 320;
    layout.height = 200;
    UseSource(MakeBmp(layout));
    UseTarget();
    struct Case {
        Module module;
        Format format;
        std::uintmax_t size;
    };
    // Monochrome packs eight rows into a byte: 320 * 200 / 8 = 8000. The C text has 49 characters
    // of heading and a line break, then 4000 lines of 16 values, each opened by a line break and
    // seven spaces (9). A value with its comma takes 5; the last has no comma, and the four
    // closing characters make that a net 3.
    for (const Case& c : {Case{Module::Colour, Format::Binary, 64000u}, Case{Module::Mono, Format::Binary, 8000u},
                          Case{Module::Colour, Format::C, 49u + 2 + 9 * 4000 + 5 * 64000 + 3}}) {
        EXPECT_EQ(Run(c.module, c.format), Outcome::Converted);
        EXPECT_EQ(std::filesystem::file_size(targetPath), c.size);
    }
}

TEST_F(ConvertCommand, ZeroSizedPictureGivesEmptyData) {
    BmpLayout layout;
    layout.width = 0;
    layout.height = 4;
    UseSource(MakeBmp(layout));
    UseTarget();
    EXPECT_EQ(Run(Module::Colour, Format::Binary), Outcome::Converted);
    EXPECT_EQ(std::filesystem::file_size(targetPath), 0u);
    EXPECT_EQ(Run(Module::Mono, Format::Asm), Outcome::Converted);
    // With no values there is no data line, so the text ends after the heading's own line break.
    EXPECT_EQ(Text(ReadFile(targetPath)), "PIC    ; 0 x 4 (size: 0) \r\n");
}

TEST_F(ConvertCommand, ExistingTargetIsReplaced) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    UseTarget();
    // Far longer than the six bytes written over it, so a target that was not truncated would keep
    // a tail of x.
    WriteFile(targetPath, std::vector<std::uint8_t>(5000, 'x'));
    EXPECT_EQ(Run(Module::Colour, Format::Binary), Outcome::Converted);
    EXPECT_EQ(ReadFile(targetPath), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"source.bmp", "target.lcm"}));
}

TEST_F(ConvertCommand, TargetNamingTheSourceItself) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    // Passes only if the pixels are read before the target is opened for writing, since opening it
    // empties the source.
    targetPath = sourcePath;
    EXPECT_EQ(Run(Module::Colour, Format::Binary), Outcome::Converted);
    EXPECT_EQ(ReadFile(targetPath), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

// A refused or unreadable source never creates or changes the target.
TEST_F(ConvertCommand, RefusedOrUnreadableSourceLeavesTheTarget) {
    BmpLayout tooWide;
    // One column more than the 320 that LargestPictureSizes converts.
    tooWide.width = 321;
    BmpLayout deep;
    deep.bitCount = 24;
    const std::vector<std::uint8_t> existing = {'k', 'e', 'e', 'p', '\r', '\n', 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> source;
        std::optional<Outcome> outcome; // none when the loader raises its failure
        std::string failure;
    };
    for (const Case& c :
         {Case{"too wide", MakeBmp(tooWide), Outcome::TooLarge, ""},
          Case{"24-bit", MakeBmp(deep), Outcome::NotEightBit, ""}, Case{"empty", {}, Outcome::NotEightBit, ""},
          Case{"short", {'B', 'M', 1}, std::nullopt, "Stream read error"},
          Case{"text",
               {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!'},
               std::nullopt,
               "Bitmap image is not valid"}}) {
        for (const bool targetExists : {true, false}) {
            UseSource(c.source);
            UseTarget();
            // Clears the target the previous pass may have left; remove does not throw when the
            // file is absent.
            std::filesystem::remove(targetPath);
            if (targetExists) {
                WriteFile(targetPath, existing);
            }
            // Stays empty when Run throws, so comparing both outcome and failure tells a returned
            // refusal from a raised one.
            std::optional<Outcome> outcome;
            std::string failure;
            try {
                outcome = Run(Module::Colour, Format::Binary);
            } catch (const Exception& e) {
                failure = e.Message();
            }
            EXPECT_EQ(outcome, c.outcome) << c.name;
            EXPECT_EQ(failure, c.failure) << c.name;
            EXPECT_EQ(std::filesystem::exists(targetPath), targetExists) << c.name;
            if (targetExists) {
                EXPECT_EQ(ReadFile(targetPath), existing) << c.name;
            }
            EXPECT_EQ(Listing(dir).size(), targetExists ? 2u : 1u) << c.name << ": something else was left";
        }
    }
}

TEST_F(ConvertCommand, MissingSourceRaisesOpenFailure) {
    sourcePath = (dir / "gone.bmp").string();
    UseTarget();
    try {
        Run(Module::Colour, Format::C);
        FAIL() << "no failure raised";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + sourcePath);
    }
    EXPECT_FALSE(std::filesystem::exists(targetPath));
}

TEST_F(ConvertCommand, TargetsThatCannotBeOpened) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    std::filesystem::create_directory(dir / "folder");
    // Three ways to fail: no name, a parent directory that does not exist, and a name that is
    // already a directory. Each comes back as an outcome, unlike a missing source, which raises.
    for (const std::string& target : {std::string(), (dir / "missing" / "t.lcm").string(), (dir / "folder").string()}) {
        targetPath = target;
        EXPECT_EQ(Run(Module::Colour, Format::C), Outcome::TargetOpenFailed) << "'" << target << "'";
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"folder", "source.bmp"}));
}

// A full disk is no success, in every format.
TEST_F(ConvertCommand, FullDiskIsReportedForEveryFormat) {
    BmpLayout layout;
    layout.width = 320;
    layout.height = 200;
    UseSource(MakeBmp(layout));
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that refuses writes, as /dev/full does";
#endif
    // This device opens normally and refuses every write for lack of space, so the failure has to
    // be noticed while writing or closing, not on opening.
    targetPath = "/dev/full";
    for (const FormatRow& format : WindowFormats()) {
        EXPECT_EQ(Run(Module::Colour, format.format), Outcome::TargetWriteFailed) << format.cliName;
    }
}

// A read-only target is refused by the system only for a user without privileges: run the command in a child
// that drops root, where root is what runs the tests.
TEST_F(ConvertCommand, ReadOnlyTargetStaysUnchanged) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    UseTarget();
    const std::vector<std::uint8_t> existing = {'o', 'l', 'd'};
    WriteFile(targetPath, existing);
    namespace fs = std::filesystem;
    fs::permissions(targetPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The child without privileges must still reach the directory and read the source. As the
    // directory is writable too, a refusal can come only from the target's own mode.
    fs::permissions(dir, fs::perms::all);
    fs::permissions(sourcePath, fs::perms::all);

#ifdef _WIN32
    // There the read-only attribute binds every user, administrators too.
    const std::optional<bool> refused = Run(Module::Colour, Format::Binary) == Outcome::TargetOpenFailed;
#else
    const std::optional<bool> refused =
        WithoutPrivileges([&] { return Run(Module::Colour, Format::Binary) == Outcome::TargetOpenFailed; });
#endif
    // An empty result means the command was not run without privileges, so the test is skipped
    // instead of failed.
    if (!refused) {
        GTEST_SKIP() << "cannot drop privileges here to make the target read-only";
    }
    EXPECT_TRUE(*refused) << "the command did not report the open failure";
    EXPECT_EQ(ReadFile(targetPath), existing);
    EXPECT_EQ(fs::status(targetPath).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"source.bmp", "target.lcm"}));
#ifdef _WIN32
    fs::permissions(targetPath, fs::perms::owner_write, fs::perm_options::add); // a read-only file is not removed
#endif
}

// The empty target alone would give TargetOpenFailed, so the exception shows that the source is
// opened first.
TEST_F(ConvertCommand, EmptyNamesBeforeAnythingWasChosen) {
    try {
        Run(Module::Colour, Format::C);
        FAIL() << "no failure raised";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(WithFullStop(e.Message()), "Cannot open file ");
    }
}

} // namespace
} // namespace dotforge::testing
