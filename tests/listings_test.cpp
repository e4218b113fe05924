#include "core/listing_lines.h"
#include "core/listings.h"
#include "core/output_stream.h"
#include "core/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace dotforge::testing {
namespace {

void SetData(std::int32_t width, std::int32_t height, std::int32_t size, std::uint8_t (*value)(std::size_t)) {
    ImageWidth = width;
    ImageHeight = height;
    DataSize = size;
    ModuleData.fill(0xEE); // must never show past DataSize
    for (std::size_t i = 0; i < static_cast<std::size_t>(size); ++i) {
        ModuleData[i] = value(i);
    }
}

std::string CArray() {
    MemoryStream out;
    WriteCArray(out);
    return out.Text();
}

std::string AsmListing() {
    MemoryStream out;
    WriteAsmListing(out);
    return out.Text();
}

std::uint8_t Counting(std::size_t i) {
    return static_cast<std::uint8_t>(i);
}

TEST(Listings, ThreeBytes) {
    SetData(3, 1, 3, [](std::size_t i) { return std::uint8_t{std::array<std::uint8_t, 3>{0x12, 0xAB, 0xFF}[i]}; });
    const std::string c = CArray();
    EXPECT_EQ(c, "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n"
                 "\r\n"
                 "       0x12,0xAB,0xFF};  ");
    EXPECT_EQ(c.size(), 70u);
    const std::string assembly = AsmListing();
    EXPECT_EQ(assembly, "PIC    ; 3 x 1 (size: 3) \r\n"
                        "\r\n"
                        "       db 12h,ABh,FFh");
    EXPECT_EQ(assembly.size(), 50u);
}

TEST(Listings, SeventeenBytes) {
    SetData(17, 1, 17, Counting);
    const std::string c = CArray();
    EXPECT_EQ(c, "const unsigned char PIC[17]={ /* 17 x 1 */ \r\n"
                 "\r\n"
                 "       0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,\r\n"
                 "       0x10};  ");
    EXPECT_EQ(c.size(), 151u);
    const std::string assembly = AsmListing();
    EXPECT_EQ(assembly, "PIC    ; 17 x 1 (size: 17) \r\n"
                        "\r\n"
                        "       db 00h,01h,02h,03h,04h,05h,06h,07h,08h,09h,0Ah,0Bh,0Ch,0Dh,0Eh,0Fh\r\n"
                        "       db 10h");
    EXPECT_EQ(assembly.size(), 119u);
}

TEST(Listings, EmptyBlock) {
    SetData(0, 5, 0, Counting);
    EXPECT_EQ(CArray(), "const unsigned char PIC[0]={ /* 0 x 5 */ \r\n};  ");
    EXPECT_EQ(AsmListing(), "PIC    ; 0 x 5 (size: 0) \r\n");
}

TEST(Listings, LineBoundaries) {
    SetData(16, 2, 16, [](std::size_t) { return std::uint8_t{0xA0}; });
    std::string values;
    for (int i = 0; i < 16; ++i) {
        values += "0xA0,";
    }
    EXPECT_EQ(CArray(), "const unsigned char PIC[16]={ /* 16 x 2 */ \r\n\r\n       " + values.substr(0, 79) + "};  ");
    EXPECT_EQ(AsmListing(), "PIC    ; 16 x 2 (size: 16) \r\n\r\n       db A0h,A0h,A0h,A0h,A0h,A0h,A0h,A0h,A0h,A0h,A0h,"
                            "A0h,A0h,A0h,A0h,A0h");

    SetData(32, 1, 32, [](std::size_t) { return std::uint8_t{0x0A}; });
    const std::string c = CArray();
    const std::string line = "       0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A,0x0A";
    EXPECT_EQ(c, "const unsigned char PIC[32]={ /* 32 x 1 */ \r\n\r\n" + line + ",\r\n" + line + "};  ");
    const std::string a = AsmListing();
    const std::string dbLine = "       db 0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah,0Ah";
    EXPECT_EQ(a, "PIC    ; 32 x 1 (size: 32) \r\n\r\n" + dbLine + "\r\n" + dbLine);
}

TEST(Listings, MonochromeHeaderGivesPictureSizeAndPackedLength) {
    SetData(128, 64, 1024, Counting);
    EXPECT_EQ(CArray().substr(0, 49), "const unsigned char PIC[1024]={ /* 128 x 64 */ \r\n");
    EXPECT_EQ(AsmListing().substr(0, 33), "PIC    ; 128 x 64 (size: 1024) \r\n");
}

// The size formulas, the line ends and the character set, for lengths around every boundary and the
// largest block, with every byte value appearing.
TEST(Listings, SizesLineEndsAndCharacters) {
    for (std::int32_t n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 255, 256, 257, 1024, 8000, 63999, 64000}) {
        SetData(320, 200, n, [](std::size_t i) { return static_cast<std::uint8_t>(i * 131 + (i >> 8)); });
        const std::size_t N = static_cast<std::size_t>(n);
        const std::size_t L = (N + 15) / 16;
        const std::size_t hc = ("const unsigned char PIC[" + std::to_string(n) + "]={ /* 320 x 200 */ ").size();
        const std::size_t ha = ("PIC    ; 320 x 200 (size: " + std::to_string(n) + ") ").size();
        for (const auto& [text, expected] : {std::pair{CArray(), N > 0 ? hc + 2 + 9 * L + 5 * N + 3 : hc + 2 + 4},
                                             std::pair{AsmListing(), ha + 2 + 11 * L + 4 * N}}) {
            EXPECT_EQ(text.size(), expected) << "N = " << n;
            std::size_t lineEnds = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const char ch = text[i];
                if (ch == '\n') {
                    ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
                    ++lineEnds;
                } else if (ch == '\r') {
                    ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare carriage return at " << i;
                } else {
                    ASSERT_TRUE(ch >= ' ' && ch <= '~') << "byte " << int(ch) << " at " << i;
                }
            }
            EXPECT_EQ(lineEnds, L + 1) << "N = " << n;
        }
    }
}

// The listings as the format rule states them, one formatted value at a time, line feeds turned into CR LF.
std::string ReferenceListing(bool cArray) {
    std::string text;
    char item[64];
    auto put = [&](const char* format, auto... args) {
        std::snprintf(item, sizeof item, format, args...);
        for (const char* c = item; *c != 0; ++c) {
            text += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
        }
    };
    cArray ? put("const unsigned char PIC[%d]={ /* %d x %d */ \n", DataSize, ImageWidth, ImageHeight)
           : put("PIC    ; %d x %d (size: %d) \n", ImageWidth, ImageHeight, DataSize);
    for (std::int32_t i = 0; i < DataSize; ++i) {
        if (i % 16 == 0) {
            put(cArray ? "\n       " : "\n       db ");
        }
        const bool lastOfLine = i == DataSize - 1 || (!cArray && i % 16 == 15);
        put(cArray ? (lastOfLine ? "0x%02X" : "0x%02X,") : (lastOfLine ? "%02Xh" : "%02Xh,"), unsigned{ModuleData[i]});
    }
    if (cArray) {
        put("};  ");
    }
    return text;
}

// Whole listings byte for byte against the rule, for lengths around a line and around the writers' batches of
// lines, with every byte value at every position of a line.
TEST(Listings, MatchTheRuleByteForByte) {
    for (std::int32_t n : {0, 1, 15, 16, 17, 48, 250, 16368, 16383, 16384, 16385, 16400, 32768, 63999, 64000}) {
        SetData(320, 200, n, [](std::size_t i) { return static_cast<std::uint8_t>(i * 17 + i / 256); });
        ASSERT_EQ(CArray(), ReferenceListing(true)) << "N = " << n;
        ASSERT_EQ(AsmListing(), ReferenceListing(false)) << "N = " << n;
    }
}

// Every variant of the line formatter that this processor runs, the portable one included, on lines that
// hold every byte value in every column.
TEST(Listings, EveryLineFormatterMatchesTheRule) {
    constexpr std::size_t kLines = 17 * 16;
    std::vector<std::uint8_t> values(kLines * 16);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<std::uint8_t>(i % 16 * 16 + i / 17); // 17 is prime to 16: every value everywhere
    }
    std::string expectedC, expectedAsm;
    char item[16];
    for (std::size_t line = 0; line < kLines; ++line) {
        expectedC += "\r\n       ";
        expectedAsm += "\r\n       db ";
        for (std::size_t i = 0; i < 16; ++i) {
            const unsigned v = values[line * 16 + i];
            std::snprintf(item, sizeof item, "0x%02X,", v);
            expectedC += item;
            std::snprintf(item, sizeof item, i < 15 ? "%02Xh," : "%02Xh", v);
            expectedAsm += item;
        }
    }
    ASSERT_FALSE(UsableLinesFormatters().empty());
    EXPECT_STREQ(UsableLinesFormatters().front().name, "portable");
    for (const LinesFormatters& variant : UsableLinesFormatters()) {
        std::vector<char> out(expectedC.size() + 64, '~');
        for (const auto& [format, expected] :
             {std::pair{variant.cArray, &expectedC}, std::pair{variant.asmListing, &expectedAsm}}) {
            std::fill(out.begin(), out.end(), '~');
            char* end = format(values.data(), kLines, out.data());
            ASSERT_EQ(end - out.data(), static_cast<std::ptrdiff_t>(expected->size())) << variant.name;
            EXPECT_EQ(std::string(out.data(), end), *expected) << variant.name;
            // Nothing beyond the promised 16 bytes of slack.
            EXPECT_TRUE(std::all_of(end + 16, out.data() + out.size(), [](char c) { return c == '~'; }))
                << variant.name;
        }
    }
}

} // namespace
} // namespace dotforge::testing
