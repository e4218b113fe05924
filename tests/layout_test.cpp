#include "core/convert.h"
#include "core/mono.h"
#include "core/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dotforge::testing {
namespace {

// Puts a picture into PixelBuffer the way the intake leaves it: rows without gap, 255 after them.
void SetPicture(int width, int height, std::uint8_t (*pixel)(int x, int y)) {
    PixelBuffer.fill(255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            PixelBuffer[static_cast<std::size_t>(y * width + x)] = pixel(x, y);
        }
    }
    ImageWidth = width;
    ImageHeight = height;
}

bool RestIsZero(std::size_t from) {
    return std::all_of(ModuleData.begin() + static_cast<std::ptrdiff_t>(from), ModuleData.end(),
                       [](std::uint8_t b) { return b == 0; });
}

TEST(MonoPages, WorkedExample) {
    // Column 0 always index 0; column 1 index 7 in row 0; column 2 index 254 in row 9 only.
    SetPicture(3, 10, [](int x, int y) -> std::uint8_t {
        if (x == 0) {
            return 0;
        }
        if (x == 1) {
            return y == 0 ? 7 : 255;
        }
        return y == 9 ? 254 : 255;
    });
    ModuleData.fill(0xAA);
    LayOut(1);
    EXPECT_EQ(PageCount, 2);
    EXPECT_EQ(DataSize, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(ModuleData.begin(), ModuleData.begin() + 6),
              (std::vector<std::uint8_t>{0xFF, 0x01, 0x00, 0x03, 0x00, 0x02}));
    EXPECT_TRUE(RestIsZero(6));
}

TEST(MonoPages, PageCountsAndSizes) {
    struct Case {
        int width, height, pages, size;
    };
    for (const Case c : {Case{5, 0, 0, 0}, Case{0, 9, 2, 0}, Case{4, 1, 1, 4}, Case{4, 8, 1, 4}, Case{4, 9, 2, 8},
                         Case{128, 64, 8, 1024}, Case{320, 193, 25, 8000}, Case{320, 200, 25, 8000}}) {
        SetPicture(c.width, c.height, [](int, int) -> std::uint8_t { return 0; });
        ModuleData.fill(0xAA);
        LayOut(-1); // no item selected means the monochrome module
        EXPECT_EQ(PageCount, c.pages) << c.width << " x " << c.height;
        EXPECT_EQ(DataSize, c.size) << c.width << " x " << c.height;
        EXPECT_TRUE(RestIsZero(static_cast<std::size_t>(c.size)));
    }
}

TEST(MonoPages, NinthRowLandsInBitZeroOfTheSecondPage) {
    SetPicture(3, 9, [](int, int) -> std::uint8_t { return 0; });
    LayOut(1);
    EXPECT_EQ(std::vector<std::uint8_t>(ModuleData.begin(), ModuleData.begin() + 6),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x01}));
}

TEST(MonoPages, OnlyIndex255IsUnlit) {
    // One column; row k holds an index chosen to probe bit k.
    SetPicture(1, 8, [](int, int y) -> std::uint8_t {
        constexpr std::uint8_t rows[8] = {0, 255, 254, 255, 1, 128, 255, 200};
        return rows[y];
    });
    LayOut(1);
    EXPECT_EQ(ModuleData[0], 0b10110101);
}

TEST(MonoPages, FullPictureReadsUpToTheLastByteOfTheBuffer) {
    SetPicture(320, 200, [](int x, int y) -> std::uint8_t { return (x + y) % 3 == 0 ? 255 : 0; });
    LayOut(1);
    // The bottom-right pixel decides bit 7 of the last byte written.
    EXPECT_EQ(DataSize, 8000);
    EXPECT_EQ(ModuleData[7999] >> 7, PixelBuffer[63999] != 255 ? 1 : 0);
    for (int column : {0, 1, 2, 319}) {
        std::uint8_t expected = 0;
        for (int k = 0; k < 8; ++k) {
            expected |= static_cast<std::uint8_t>(((column + 192 + k) % 3 != 0) << k);
        }
        EXPECT_EQ(ModuleData[static_cast<std::size_t>(24 * 320 + column)], expected) << column;
    }
}

TEST(MonoPages, SmallerPictureAfterLargerLeavesNothingOfIt) {
    SetPicture(320, 200, [](int, int) -> std::uint8_t { return 0; });
    LayOut(1);
    // The intake refills PixelBuffer with 255 before each picture, so rows below the new one are unlit.
    SetPicture(2, 3, [](int, int) -> std::uint8_t { return 0; });
    LayOut(1);
    EXPECT_EQ(DataSize, 2);
    EXPECT_EQ(ModuleData[0], 0x07);
    EXPECT_EQ(ModuleData[1], 0x07);
    EXPECT_TRUE(RestIsZero(2));
}

// The packing works on blocks of columns; every width around a block edge and every partial page must give
// what the column-by-column rule gives, here worked out one pixel at a time.
TEST(MonoPages, EveryWidthAndHeightMatchesThePixelRule) {
    auto index = [](int x, int y) -> std::uint8_t {
        const unsigned v = static_cast<unsigned>(x * 5 + y * 3 + (x * y) % 7);
        return v % 3 == 0 ? 255 : static_cast<std::uint8_t>(v);
    };
    for (const int width : {1, 2, 15, 16, 17, 31, 32, 33, 47, 100, 303, 319, 320}) {
        for (const int height : {1, 7, 8, 9, 15, 16, 17, 100, 193, 199, 200}) {
            SetPicture(width, height, index);
            ModuleData.fill(0xAA);
            LayOut(1);
            ASSERT_EQ(DataSize, PagesFor(height) * width);
            for (int page = 0; page < PagesFor(height); ++page) {
                for (int x = 0; x < width; ++x) {
                    unsigned expected = 0;
                    for (int k = 0; k < 8 && page * 8 + k < height; ++k) {
                        expected |= (index(x, page * 8 + k) != 255 ? 1u : 0u) << k;
                    }
                    ASSERT_EQ(ModuleData[static_cast<std::size_t>(page * width + x)], expected)
                        << width << " x " << height << ", page " << page << ", column " << x;
                }
            }
            ASSERT_TRUE(RestIsZero(static_cast<std::size_t>(DataSize))) << width << " x " << height;
        }
    }
}

TEST(ColourLayout, StraightCopyOfTheIndices) {
    SetPicture(3, 2, [](int x, int y) -> std::uint8_t { return static_cast<std::uint8_t>(y * 3 + x + 1); });
    ModuleData.fill(0xAA);
    LayOut(0);
    EXPECT_EQ(DataSize, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(ModuleData.begin(), ModuleData.begin() + 6),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ModuleData[6], 0xAA); // the rest is not touched and never written out
}

} // namespace
} // namespace dotforge::testing
