/*
 * Checks how a picture's indices become module data: monochrome packs eight rows into each byte,
 * page after page, while the 256-colour layout copies the indices row by row. The tests generate a
 * picture from a function of x and y, lay it out into a pre-filled store, and hold the returned
 * view against bytes worked by hand, a formula or the reference implementation. What remains of
 * the store's fill then tells whether the layout cleared the space past its data or left it alone.
 */
#include "core/kinds.h"
#include "core/write/layout.h"
#include "core/picture.h"
#include "support/reference.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace dotforge::testing {
namespace {

// A store for the module data, its bytes set to a value no layout writes on its own.
struct Store {
    // With a fill of 0, a rest the layout had cleared would look the same as one it never touched.
    explicit Store(std::uint8_t fill = 0xAA) : bytes(kBufferSize, fill) {}
    PictureStore Span() { return PictureStore{bytes.data(), kBufferSize}; }
    // `from` may equal the store's size, where the empty range gives true, but must not exceed it.
    bool RestIs(std::size_t from, std::uint8_t value) const {
        return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                           [value](std::uint8_t b) { return b == value; });
    }
    std::vector<std::uint8_t> bytes;
};

// Copies the viewed bytes into a vector, which compares by content and which GoogleTest can print
// on a mismatch.
std::vector<std::uint8_t> Bytes(const ModuleView& view) {
    return {view.bytes.begin(), view.bytes.end()};
}

// ---- Worked monochrome examples, which pin the layout and the reference alike.

struct WorkedPages {
    const char* name;
    // At least one row, all of the same length: the width is taken from the first.
    std::vector<std::vector<std::uint8_t>> rows; // indices, top row first
    // One byte per column within a page. Row y sits in bit y % 8 of page y / 8, set for any index
    // but 255.
    std::vector<std::uint8_t> pages;
};
void PrintTo(const WorkedPages& c, std::ostream* os) {
    *os << c.name;
}

class MonoWorked : public ::testing::TestWithParam<WorkedPages> {};

TEST_P(MonoWorked, LayoutAndReferenceGiveIt) {
    const WorkedPages& c = GetParam();
    const Indices indices(
        static_cast<std::int32_t>(c.rows[0].size()), static_cast<std::int32_t>(c.rows.size()),
        [&](int x, int y) { return c.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]; });
    Store store;
    const ModuleView view = PackMonoPages(indices.Of(), store.Span());
    EXPECT_EQ(Bytes(view), c.pages);
    EXPECT_EQ(view.width, indices.width);
    EXPECT_EQ(view.height, indices.height);
    EXPECT_TRUE(store.RestIs(c.pages.size(), 0));
    // Holding the reference to the same handworked bytes lets the wider comparisons below rely on
    // it.
    EXPECT_EQ(ReferenceMonoPages(indices.Of()), c.pages);
}

// In the first example ten rows make two pages of three bytes. Column 0 is lit throughout, giving
// 0xFF and then bits 0 and 1, 0x03; column 2 is lit in row 9 only, which is bit 1 of the second
// page, 0x02.
INSTANTIATE_TEST_SUITE_P(
    Examples, MonoWorked,
    ::testing::Values(
        // Column 0 always index 0; column 1 index 7 in row 0 only; column 2 index 254 in row 9 only.
        WorkedPages{"TwoPagesTheLastOfTwoRows",
                    {{0, 7, 255},
                     {0, 255, 255},
                     {0, 255, 255},
                     {0, 255, 255},
                     {0, 255, 255},
                     {0, 255, 255},
                     {0, 255, 255},
                     {0, 255, 255},
                     {0, 255, 255},
                     {0, 255, 254}},
                    {0xFF, 0x01, 0x00, 0x03, 0x00, 0x02}},
        WorkedPages{"NinthRowInBitZeroOfTheSecondPage",
                    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                    {0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x01}},
        // One column; row k holds an index chosen to probe bit k.
        WorkedPages{"OnlyIndex255IsUnlit", {{0}, {255}, {254}, {255}, {1}, {128}, {255}, {200}}, {0b10110101}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages round up, so 193 rows need 25 just as 200 do, and 25 * 320 gives 8000 bytes. A width of 0
// still counts two pages for nine rows but holds no data, and the whole store must then be zero.
TEST(MonoPages, PageCountsAndSizes) {
    struct Case {
        int width, height, pages, size;
    };
    for (const Case c : {Case{5, 0, 0, 0}, Case{0, 9, 2, 0}, Case{4, 1, 1, 4}, Case{4, 8, 1, 4}, Case{4, 9, 2, 8},
                         Case{128, 64, 8, 1024}, Case{320, 193, 25, 8000}, Case{320, 200, 25, 8000}}) {
        const Indices indices(c.width, c.height, [](int, int) -> std::uint8_t { return 0; });
        Store store;
        EXPECT_EQ(PagesFor(c.height), c.pages) << c.width << " x " << c.height;
        EXPECT_EQ(PackMonoPages(indices.Of(), store.Span()).Size(), c.size) << c.width << " x " << c.height;
        EXPECT_TRUE(store.RestIs(static_cast<std::size_t>(c.size), 0)) << c.width << " x " << c.height;
    }
}

TEST(MonoPages, FullPictureReadsUpToItsLastIndex) {
    const Indices indices(320, 200, [](int x, int y) -> std::uint8_t { return (x + y) % 3 == 0 ? 255 : 0; });
    Store store;
    const ModuleView view = PackMonoPages(indices.Of(), store.Span());
    // Must stop the test on failure, since the lines below index up to byte 7999.
    ASSERT_EQ(view.Size(), 8000);
    // The bottom-right pixel decides bit 7 of the last byte.
    EXPECT_EQ(view.bytes[7999] >> 7, indices.bytes[63999] != 255 ? 1 : 0);
    // The last page starts at byte 24 * 320 and covers rows 192 to 199. Columns 0 to 2 meet the
    // three phases of the pattern; in column 0, rows 192, 195 and 198 are unlit, which gives 0xB6.
    for (int column : {0, 1, 2, 319}) {
        std::uint8_t expected = 0;
        for (int k = 0; k < 8; ++k) {
            expected |= static_cast<std::uint8_t>(((column + 192 + k) % 3 != 0) << k);
        }
        EXPECT_EQ(view.bytes[static_cast<std::size_t>(24 * 320 + column)], expected) << column;
    }
    EXPECT_EQ(Bytes(view), ReferenceMonoPages(indices.Of()));
}

TEST(MonoPages, SmallerPictureAfterLargerLeavesNothingOfIt) {
    Store store;
    PackMonoPages(Indices(320, 200, [](int, int) -> std::uint8_t { return 0; }).Of(), store.Span());
    // The picture is a temporary that ends with this statement; the view stays usable because its
    // bytes lie in the store.
    const ModuleView view = PackMonoPages(Indices(2, 3, [](int, int) -> std::uint8_t { return 0; }).Of(), store.Span());
    EXPECT_EQ(Bytes(view), (std::vector<std::uint8_t>{0x07, 0x07}));
    EXPECT_TRUE(store.RestIs(2, 0));
}

// The packing works on blocks of columns; every width around a block edge and every last page of fewer rows must give
// what the reference gives, for every module. The 256-colour module leaves the store past its data alone.
TEST(Layouts, EveryWidthAndHeightMatchesTheReference) {
    // Multiples of 3 become the unlit 255, the others their low byte: (0, 1) gives 3 and so 255,
    // (1, 0) gives 5.
    const auto index = [](int x, int y) -> std::uint8_t {
        const unsigned v = static_cast<unsigned>(x * 5 + y * 3 + (x * y) % 7);
        return v % 3 == 0 ? 255 : static_cast<std::uint8_t>(v);
    };
    for (const int width : {1, 2, 15, 16, 17, 31, 32, 33, 47, 100, 303, 319, 320}) {
        for (const int height : {1, 7, 8, 9, 15, 16, 17, 100, 193, 199, 200}) {
            const Indices indices(width, height, index);
            for (const ModuleRow& module : WindowModules()) {
                // A fresh store for each module, so that bytes left by one layout cannot satisfy
                // the check of the next.
                Store store;
                const ModuleView view = LayOut(indices.Of(), module.module, store.Span());
                ASSERT_EQ(Bytes(view), ReferenceLayout(module.module, indices.Of()))
                    << module.cliName << ", " << width << " x " << height;
                ASSERT_EQ(view.bytes.data(), store.bytes.data()) << module.cliName;
                ASSERT_TRUE(store.RestIs(view.bytes.size(), module.module == Module::Mono ? 0 : 0xAA))
                    << module.cliName << ", " << width << " x " << height;
            }
        }
    }
}

TEST(ColourLayout, StraightCopyOfTheIndices) {
    // Numbers the pixels 1 to 6 in reading order, so that swapped axes or a wrong row length would
    // show.
    const Indices indices(3, 2, [](int x, int y) { return static_cast<std::uint8_t>(y * 3 + x + 1); });
    Store store;
    const ModuleView view = CopyIndices(indices.Of(), store.Span());
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(Bytes(view), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(store.bytes[6], 0xAA); // the rest is not touched and never written out
}

} // namespace
} // namespace dotforge::testing
