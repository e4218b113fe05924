// The edits made before conversion: fitting within a size by area averaging, quarter turns and mirroring, on
// colours and on palette indices alike.
#include "core/prepare/colour_image.h"
#include "support/colour_images.h"

#include <gtest/gtest.h>

#include <tuple>

#include <functional>
#include <stdexcept>
#include <vector>

namespace dotforge::testing {
namespace {

// Every channel different, so that a channel mixed up with another shows.
Rgba Pixel(int value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(255 - value),
            static_cast<std::uint8_t>(value / 2), static_cast<std::uint8_t>(255 - value / 3)};
}

// ---- fitting ----------------------------------------------------------------------------------------------

TEST(FitWithin, HalvingTakesTheMeanOfEachTwoByTwoBlock) {
    // Values 0..15 times 16, row by row: the block at the top left holds 0, 16, 64 and 80 (mean 40).
    const ColourImage image = Image(4, 4, [](int x, int y) { return Pixel((y * 4 + x) * 16); });
    const ColourImage fitted = FitWithin(image, 2, 2);
    ASSERT_EQ(fitted.width, 2);
    ASSERT_EQ(fitted.height, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            int sums[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgba p = image.At(2 * x + dx, 2 * y + dy);
                    sums[0] += p.red;
                    sums[1] += p.green;
                    sums[2] += p.blue;
                    sums[3] += p.alpha;
                }
            }
            const Rgba mean = fitted.At(x, y);
            EXPECT_EQ(mean.red * 4, sums[0]) << x << ", " << y; // every block's sums divide by 4 here
            EXPECT_EQ(mean.green * 4, sums[1]) << x << ", " << y;
            EXPECT_EQ(mean.blue, (sums[2] + 2) / 4) << x << ", " << y;
            EXPECT_EQ(mean.alpha, (sums[3] + 2) / 4) << x << ", " << y;
        }
    }
    EXPECT_EQ(fitted.At(0, 0).red, 40);
    EXPECT_EQ(fitted.At(1, 1).red, 200); // 160, 176, 224, 240
}

TEST(FitWithin, AnUnevenRatioWeighsEachSourcePixelByTheShareItCovers) {
    // Three pixels into two: each new one covers one and a half. (0 + 90 / 2) / 1.5 = 30, (90 / 2 + 255) / 1.5 = 200.
    const ColourImage row = Image(3, 1, [](int x, int) {
        constexpr std::uint8_t kValues[] = {0, 90, 255};
        const std::uint8_t v = kValues[x];
        return Rgba{v, static_cast<std::uint8_t>(255 - v), v, 255};
    });
    const ColourImage fitted = FitWithin(row, 2, 1);
    ASSERT_EQ(fitted.width, 2);
    ASSERT_EQ(fitted.height, 1);
    EXPECT_EQ(fitted.At(0, 0), (Rgba{30, 225, 30, 255}));
    EXPECT_EQ(fitted.At(1, 0), (Rgba{200, 55, 200, 255}));

    // The same both ways at once, 3 x 3 into 2 x 2: a corner pixel weighs 1, an edge's middle 1/2, the centre 1/4,
    // out of 2.25. Top left: (0 + 45 + 45 + 45) / 2.25 = 60; bottom right: (45 + 127.5 + 127.5 + 255) / 2.25 =
    // 246.67, rounded to 247; the channels keep apart.
    const ColourImage square = Image(3, 3, [](int x, int y) {
        constexpr std::uint8_t kValues[3][3] = {{0, 90, 180}, {90, 180, 255}, {180, 255, 255}};
        return Rgba{kValues[y][x], 0, 0, static_cast<std::uint8_t>(x == 0 && y == 0 ? 0 : 255)};
    });
    const ColourImage quarters = FitWithin(square, 2, 2);
    ASSERT_EQ(quarters.width, 2);
    EXPECT_EQ(quarters.At(0, 0), (Rgba{60, 0, 0, 142})); // alpha: 255 * 1.25 / 2.25 = 141.67
    EXPECT_EQ(quarters.At(1, 1), (Rgba{247, 0, 0, 255}));
}

TEST(FitWithin, ANewPixelOverOneColourIsThatColour) {
    // Whatever the ratio, a mean of equal values is that value: nothing is lost to rounding on the way.
    const Rgba colour{201, 3, 77, 250};
    for (const auto& [width, height] : {std::pair{1000, 7}, std::pair{321, 333}, std::pair{7, 999}}) {
        const ColourImage fitted = FitWithin(Image(width, height, [&](int, int) { return colour; }), 320, 200);
        for (const Rgba& p : fitted.pixels) {
            ASSERT_EQ(p, colour) << width << " x " << height;
        }
    }
}

TEST(FitWithin, TheSideThatLimitsFillsTheBoxAndTheOtherKeepsTheRatio) {
    // The other side is rounded to the nearest pixel, halves up, and is at least 1.
    struct Case {
        std::int32_t width, height, boxWidth, boxHeight, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {640, 400, 320, 200, 320, 200}, // the same ratio
        {400, 250, 320, 200, 320, 200}, // 1.6 both
        {1000, 10, 320, 200, 320, 3},   // 3.2
        {10, 1000, 320, 200, 2, 200},   // 2.0
        {333, 200, 320, 200, 320, 192}, // 192.19
        {321, 1000, 320, 200, 64, 200}, // 64.2, the height limits although the width is over too
        {4, 3, 2, 2, 2, 2},             // 1.5 rounds up
        {5, 3, 2, 2, 2, 1},             // 1.2
        {100000, 1, 320, 200, 320, 1},  // 0.0032, at least 1
        {1, 5000, 320, 200, 1, 200},    // 0.04, at least 1
        {330, 10, 320, 200, 320, 10},   // 9.7
    };
    for (const Case& c : cases) {
        const ColourImage fitted =
            FitWithin(Image(c.width, c.height, [](int x, int y) { return Pixel(x + y); }), c.boxWidth, c.boxHeight);
        EXPECT_EQ(fitted.width, c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(fitted.height, c.expectedHeight) << c.width << " x " << c.height;
        EXPECT_EQ(fitted.pixels.size(), static_cast<std::size_t>(fitted.width) * fitted.height);
    }
}

TEST(FitWithin, NeverScalesUp) {
    for (const auto& [width, height] : {std::pair{320, 200}, std::pair{3, 2}, std::pair{320, 1}, std::pair{0, 0}}) {
        const ColourImage image = Image(width, height, [](int x, int y) { return Pixel(x * 3 + y); });
        const ColourImage fitted = FitWithin(image, 320, 200);
        EXPECT_EQ(fitted.width, width);
        EXPECT_EQ(fitted.height, height);
        EXPECT_EQ(fitted.pixels, image.pixels);
    }
}

// A picture of no pixels, one side 0, has no ratio to keep: its other side is only brought within the box (this
// once divided by zero).
TEST(FitWithin, APictureWithoutPixelsOnlyHasItsSidesCut) {
    for (const auto& [width, height, fitWidth, fitHeight] :
         {std::tuple{0, 500, 0, 200}, std::tuple{900, 0, 320, 0}, std::tuple{0, 5, 0, 5}}) {
        const ColourImage fitted = FitWithin(Image(width, height, [](int, int) { return Pixel(0); }), 320, 200);
        EXPECT_EQ(fitted.width, fitWidth);
        EXPECT_EQ(fitted.height, fitHeight);
        EXPECT_TRUE(fitted.pixels.empty());
    }
}

TEST(FitWithin, RefusesAnEmptyBoxAndPixelsThatDoNotMatchTheSize) {
    const ColourImage image = Image(4, 4, [](int x, int) { return Pixel(x); });
    EXPECT_THROW(FitWithin(image, 0, 10), std::invalid_argument);
    EXPECT_THROW(FitWithin(image, 10, -1), std::invalid_argument);
    ColourImage lying = image;
    lying.height = 400; // a fit would read rows that are not there
    EXPECT_THROW(FitWithin(lying, 2, 2), std::invalid_argument);
}

// ---- turning and mirroring ------------------------------------------------------------------------------------

// The same checks on colours and on indices: a grid of w x h with distinct cells, and its cells in order.
template <typename Grid> Grid Numbered(std::int32_t width, std::int32_t height);

template <> ColourImage Numbered<ColourImage>(std::int32_t width, std::int32_t height) {
    return Image(width, height, [&](int x, int y) { return Pixel(y * width + x); });
}

template <> IndexGrid Numbered<IndexGrid>(std::int32_t width, std::int32_t height) {
    IndexGrid grid{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        grid.indices.push_back(static_cast<std::uint8_t>(i));
    }
    return grid;
}

template <typename Grid> const auto& Cells(const Grid& grid) {
    if constexpr (std::is_same_v<Grid, ColourImage>) {
        return grid.pixels;
    } else {
        return grid.indices;
    }
}

template <typename Grid> class Turning : public ::testing::Test {};
using Grids = ::testing::Types<ColourImage, IndexGrid>;
TYPED_TEST_SUITE(Turning, Grids);

TYPED_TEST(Turning, AQuarterTurnClockwiseByHand) {
    // a b c        d a
    // d e f   ->   e b
    //              f c
    const TypeParam grid = Numbered<TypeParam>(3, 2);
    const auto& in = Cells(grid);
    const TypeParam turned = Rotate(grid, Rotation::Clockwise90);
    ASSERT_EQ(turned.width, 2);
    ASSERT_EQ(turned.height, 3);
    EXPECT_EQ(Cells(turned), (std::vector{in[3], in[0], in[4], in[1], in[5], in[2]}));
    const TypeParam back = Rotate(grid, Rotation::Clockwise270);
    ASSERT_EQ(back.width, 2);
    EXPECT_EQ(Cells(back), (std::vector{in[2], in[5], in[1], in[4], in[0], in[3]}));
}

TYPED_TEST(Turning, TurnsAndMirrorsComposeAsTheyShould) {
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1, 4}, std::pair{4, 4}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const TypeParam grid = Numbered<TypeParam>(width, height);
        TypeParam turned = grid;
        for (int i = 0; i < 4; ++i) {
            turned = Rotate(turned, Rotation::Clockwise90);
        }
        EXPECT_EQ(Cells(turned), Cells(grid));
        EXPECT_EQ(turned.width, width);
        EXPECT_EQ(Cells(Rotate(Rotate(grid, Rotation::Clockwise90), Rotation::Clockwise270)), Cells(grid));
        EXPECT_EQ(Cells(Rotate(Rotate(grid, Rotation::Clockwise90), Rotation::Clockwise90)),
                  Cells(Rotate(grid, Rotation::Half)));

        const TypeParam half = Rotate(grid, Rotation::Half);
        EXPECT_EQ(Cells(half), Cells(Flip(Flip(grid, Mirror::Horizontal), Mirror::Vertical)));
        EXPECT_EQ(half.width, width);
        EXPECT_EQ(Cells(Flip(Flip(grid, Mirror::Vertical), Mirror::Vertical)), Cells(grid));
        EXPECT_EQ(Cells(Rotate(grid, Rotation::None)), Cells(grid));
        EXPECT_EQ(Cells(Flip(grid, Mirror::None)), Cells(grid));
    }
}

TYPED_TEST(Turning, MirrorsSwapColumnsOrRows) {
    const TypeParam grid = Numbered<TypeParam>(3, 2);
    const auto& in = Cells(grid);
    EXPECT_EQ(Cells(Flip(grid, Mirror::Horizontal)), (std::vector{in[2], in[1], in[0], in[5], in[4], in[3]}));
    EXPECT_EQ(Cells(Flip(grid, Mirror::Vertical)), (std::vector{in[3], in[4], in[5], in[0], in[1], in[2]}));
}

TEST(Turning, RefusesIndicesThatDoNotMatchTheSize) {
    const IndexGrid lying{4, 4, std::vector<std::uint8_t>(10)};
    EXPECT_THROW(Rotate(lying, Rotation::Clockwise90), std::invalid_argument);
    EXPECT_THROW(Flip(lying, Mirror::Horizontal), std::invalid_argument);
}

} // namespace
} // namespace dotforge::testing
