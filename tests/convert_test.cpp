#include "core/convert.h"
#include "core/errors.h"
#include "core/state.h"
#include "support/bmp_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace dotforge::testing {
namespace {

class Convert : public TempDirTest {
protected:
    // Writes the source, runs the command, and returns what the user saw.
    std::vector<std::string> Run(std::int32_t module, std::int32_t format) {
        RecordingReporter ui;
        ConvertCommand(ui, module, format);
        return ui.events;
    }
    void UseSource(const std::vector<std::uint8_t>& bytes, const std::string& name = "source.bmp") {
        SourceFileName = (dir / name).string();
        WriteFile(SourceFileName, bytes);
    }
    void UseTarget(const std::string& name = "target.lcm") { TargetFileName = (dir / name).string(); }
};

const std::vector<std::vector<std::uint8_t>> kThreeByTwo = {{1, 2, 3}, {4, 5, 6}};

TEST_F(Convert, ColourBinaryIsTheIndicesWithoutRowPadding) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    UseTarget();
    EXPECT_EQ(Run(0, 2), Success());
    EXPECT_EQ(ReadFile(TargetFileName), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

// The six module and format combinations of one small picture, byte for byte; -1 (no item selected) means
// the monochrome module and the Asm listing.
TEST_F(Convert, EveryModuleAndFormat) {
    UseSource(MakeBmpFromRows({{0x00, 0xFF}, {0x0A, 0xFF}}));
    UseTarget();
    struct Case {
        std::int32_t module, format;
        std::string bytes;
    };
    const std::string colourC = "const unsigned char PIC[4]={ /* 2 x 2 */ \r\n\r\n       0x00,0xFF,0x0A,0xFF};  ";
    const std::string colourAsm = "PIC    ; 2 x 2 (size: 4) \r\n\r\n       db 00h,FFh,0Ah,FFh";
    const std::string monoC = "const unsigned char PIC[2]={ /* 2 x 2 */ \r\n\r\n       0x03,0x00};  ";
    const std::string monoAsm = "PIC    ; 2 x 2 (size: 2) \r\n\r\n       db 03h,00h";
    for (const Case& c :
         {Case{0, 0, colourC}, Case{0, 1, colourAsm}, Case{0, 2, std::string("\x00\xFF\x0A\xFF", 4)}, Case{1, 0, monoC},
          Case{1, 1, monoAsm}, Case{1, 2, std::string("\x03\x00", 2)}, Case{-1, -1, monoAsm}, Case{0, -1, colourAsm},
          Case{-1, 2, std::string("\x03\x00", 2)}, Case{7, 5, monoAsm}}) {
        EXPECT_EQ(Run(c.module, c.format), Success());
        EXPECT_EQ(Text(ReadFile(TargetFileName)), c.bytes) << "module " << c.module << ", format " << c.format;
    }
}

TEST_F(Convert, MonochromeBinaryWorkedExample) {
    BmpSpec layout;
    layout.width = 3;
    layout.height = 10;
    layout.pixel = [](int x, int y) -> std::uint8_t {
        return x == 0 ? 0 : x == 1 ? (y == 0 ? 7 : 255) : (y == 9 ? 254 : 255);
    };
    UseSource(MakeBmp(layout));
    UseTarget();
    EXPECT_EQ(Run(1, 2), Success());
    EXPECT_EQ(ReadFile(TargetFileName), (std::vector<std::uint8_t>{0xFF, 0x01, 0x00, 0x03, 0x00, 0x02}));
}

TEST_F(Convert, LargestPictureSizes) {
    BmpSpec layout;
    layout.width = 320;
    layout.height = 200;
    UseSource(MakeBmp(layout));
    UseTarget();
    EXPECT_EQ(Run(0, 2), Success());
    EXPECT_EQ(std::filesystem::file_size(TargetFileName), 64000u);
    EXPECT_EQ(Run(1, 2), Success());
    EXPECT_EQ(std::filesystem::file_size(TargetFileName), 8000u);
    EXPECT_EQ(Run(0, 0), Success());
    EXPECT_EQ(std::filesystem::file_size(TargetFileName), 49u + 2 + 9 * 4000 + 5 * 64000 + 3);
}

TEST_F(Convert, ZeroSizedPictureGivesEmptyData) {
    BmpSpec layout;
    layout.width = 0;
    layout.height = 4;
    UseSource(MakeBmp(layout));
    UseTarget();
    EXPECT_EQ(Run(0, 2), Success());
    EXPECT_EQ(std::filesystem::file_size(TargetFileName), 0u);
    EXPECT_EQ(Run(1, 1), Success());
    EXPECT_EQ(Text(ReadFile(TargetFileName)), "PIC    ; 0 x 4 (size: 0) \r\n");
}

TEST_F(Convert, ExistingTargetIsReplaced) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    UseTarget();
    WriteFile(TargetFileName, std::vector<std::uint8_t>(5000, 'x'));
    EXPECT_EQ(Run(0, 2), Success());
    EXPECT_EQ(ReadFile(TargetFileName), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Convert, TargetNamingTheSourceItself) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    TargetFileName = SourceFileName;
    EXPECT_EQ(Run(0, 2), Success());
    EXPECT_EQ(ReadFile(TargetFileName), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

// A refused or unreadable source never creates or changes the target.
TEST_F(Convert, RefusedOrUnreadableSourceLeavesTheTarget) {
    BmpSpec tooWide;
    tooWide.width = 321;
    BmpSpec deep;
    deep.bitCount = 24;
    const std::vector<std::uint8_t> existing = {'k', 'e', 'e', 'p', '\r', '\n', 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> source;
        std::vector<std::string> events;
        std::string failure;
    };
    for (const Case& c :
         {Case{"too wide", MakeBmp(tooWide), Error(Message::TooLarge), ""},
          Case{"24-bit", MakeBmp(deep), Error(Message::NotEightBit), ""},
          Case{"empty", {}, Error(Message::NotEightBit), ""}, Case{"short", {'B', 'M', 1}, {}, "Stream read error"},
          Case{"text",
               {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!'},
               {},
               "Bitmap image is not valid"}}) {
        for (const bool targetExists : {true, false}) {
            UseSource(c.source);
            UseTarget();
            std::filesystem::remove(TargetFileName);
            if (targetExists) {
                WriteFile(TargetFileName, existing);
            }
            RecordingReporter ui;
            std::string failure;
            try {
                ConvertCommand(ui, 0, 2);
            } catch (const Exception& e) {
                failure = e.Message();
            }
            EXPECT_EQ(ui.events, c.events) << c.name;
            EXPECT_EQ(failure, c.failure) << c.name;
            EXPECT_EQ(std::filesystem::exists(TargetFileName), targetExists) << c.name;
            if (targetExists) {
                EXPECT_EQ(ReadFile(TargetFileName), existing) << c.name;
            }
        }
    }
}

TEST_F(Convert, MissingSourceRaisesOpenFailure) {
    SourceFileName = (dir / "gone.bmp").string();
    UseTarget();
    RecordingReporter ui;
    EXPECT_THROW(
        {
            try {
                ConvertCommand(ui, 0, 0);
            } catch (const EFOpenError& e) {
                EXPECT_EQ(e.Message(), "Cannot open file " + SourceFileName);
                throw;
            }
        },
        EFOpenError);
    EXPECT_FALSE(std::filesystem::exists(TargetFileName));
}

TEST_F(Convert, TargetsThatCannotBeOpened) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    std::filesystem::create_directory(dir / "folder");
    for (const std::string& target : {std::string(), (dir / "missing" / "t.lcm").string(), (dir / "folder").string()}) {
        TargetFileName = target;
        EXPECT_EQ(Run(0, 0), Error(Message::TargetOpenFailed)) << "'" << target << "'";
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

// A full disk is no success: the write-failure box, no beep.
TEST_F(Convert, FullDiskIsReportedForEveryFormat) {
    BmpSpec layout;
    layout.width = 320;
    layout.height = 200;
    UseSource(MakeBmp(layout));
    TargetFileName = "/dev/full";
    for (std::int32_t format : {0, 1, 2}) {
        EXPECT_EQ(Run(0, format), Error(Message::TargetWriteFailed)) << "format " << format;
    }
}

// A read-only target is refused by the system only for a user without privileges: run the command in a child
// that drops root, where root is what runs the tests.
TEST_F(Convert, ReadOnlyTargetStaysUnchanged) {
    UseSource(MakeBmpFromRows(kThreeByTwo));
    UseTarget();
    const std::vector<std::uint8_t> existing = {'o', 'l', 'd'};
    WriteFile(TargetFileName, existing);
    std::filesystem::permissions(TargetFileName, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    std::filesystem::permissions(SourceFileName, std::filesystem::perms::all);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        if (geteuid() == 0) {
            _exit(3);
        }
        RecordingReporter ui;
        ConvertCommand(ui, 0, 2);
        _exit(ui.events == Error(Message::TargetOpenFailed) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "cannot drop privileges here to make the target read-only";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the command did not report the open failure alone";
    EXPECT_EQ(ReadFile(TargetFileName), existing);
}

TEST_F(Convert, EmptyNamesBeforeAnythingWasChosen) {
    RecordingReporter ui;
    try {
        ConvertCommand(ui, 0, 0);
        FAIL() << "no failure raised";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(WithFullStop(e.Message()), "Cannot open file ");
    }
}

} // namespace
} // namespace dotforge::testing
