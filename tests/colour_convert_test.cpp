// Conversion by colour: the luma, the threshold and each way of dithering against it, in code values and in light,
// the nearest palette colour with and without dithering, transparency, and swapping lit and unlit.
#include "core/prepare/colour_image.h"
#include "core/prepare/prepare.h"
#include "support/colour_images.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace dotforge::testing {
namespace {

Rgba Grey(int level) {
    const auto g = static_cast<std::uint8_t>(level);
    return {g, g, g, 255};
}

ColourImage Uniform(std::int32_t width, std::int32_t height, Rgba colour) {
    return Image(width, height, [&](int, int) { return colour; });
}

// Every colour of a fixed sequence (a linear congruential generator, so the same on every run).
class Colours {
public:
    explicit Colours(std::uint32_t seed) : state_(seed) {}
    std::uint8_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state_ >> 24);
    }
    Rgba NextColour() { return {Next(), Next(), Next(), 255}; }

private:
    std::uint32_t state_;
};

double LitShare(const Picture& picture) {
    const auto lit =
        std::count_if(picture.indices.begin(), picture.indices.end(), [](std::uint8_t i) { return i == 0; });
    return static_cast<double>(lit) / static_cast<double>(picture.indices.size());
}

std::string Name(Dither dither) {
    return std::string(RowOf(dither).cliName);
}

// The light of a code value, 0 to 1, by the sRGB transfer curve: the reference for the table the conversion uses.
double LightOf(double code) {
    const double v = code / 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double SeenLight(const Picture& picture) {
    return 1 - LitShare(picture);
}

std::vector<std::uint8_t> Bytes(const Picture& picture) {
    return {picture.indices.begin(), picture.indices.end()};
}

class ColourConvert : public ::testing::Test {
protected:
    PictureStore Store() { return PictureStore{stores.Pixels()}; }
    Picture Mono(const ColourImage& image, Dither dither, int threshold = 128) {
        return ToMonoIndices(image, {threshold, dither}, Store());
    }
    Picture Mono(const ColourImage& image, const MonoOptions& options) {
        return ToMonoIndices(image, options, Store());
    }
    Stores stores;
};

// ---- luma and the threshold -------------------------------------------------------------------------------

TEST(Luma, WeighsTheChannelsAndRoundsHalfUp) {
    struct Case {
        Rgba pixel;
        int luma;
    };
    const Case cases[] = {
        {{255, 0, 0, 255}, 76},  // 76245 + 500 = 76745
        {{0, 255, 0, 255}, 150}, // 149685 + 500
        {{0, 0, 255, 255}, 29},  // 29070 + 500
        {{1, 0, 0, 255}, 0},     // 799 rounds down
        {{2, 0, 0, 255}, 1},     // 1098
        {{0, 0, 5, 255}, 1},     // 570 + 500 = 1070
        {{0, 0, 4, 0}, 0},       // 456 + 500; alpha does not count
        {{10, 20, 30, 255}, 18}, // 2990 + 11740 + 3420 + 500 = 18650
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Luma(c.pixel), c.luma) << int(c.pixel.red) << " " << int(c.pixel.green) << " " << int(c.pixel.blue);
    }
    for (int g = 0; g < 256; ++g) {
        EXPECT_EQ(Luma(Grey(g)), g); // the weights add up to 1000
    }
}

TEST_F(ColourConvert, WithoutDitherALevelBelowTheThresholdIsLit) {
    // One row of every grey level.
    const ColourImage ramp = Image(256, 1, [](int x, int) { return Grey(x); });
    for (const int threshold : {1, 2, 100, 128, 254, 255}) {
        const Picture picture = Mono(ramp, Dither::None, threshold);
        for (int g = 0; g < 256; ++g) {
            ASSERT_EQ(picture.At(g, 0), g < threshold ? 0 : 255) << "grey " << g << ", threshold " << threshold;
        }
    }
}

TEST_F(ColourConvert, MonoPictureLiesInTheStoreWithItsColours) {
    stores.Pixels().fill(7);
    const Picture picture = Mono(Image(5, 3, [](int x, int y) { return Grey(x * 60 + y); }), Dither::None);
    ASSERT_EQ(picture.width, 5);
    ASSERT_EQ(picture.height, 3);
    ASSERT_EQ(picture.indices.data(), stores.Pixels().data());
    ASSERT_EQ(picture.indices.size(), 15u);
    EXPECT_TRUE(
        std::all_of(stores.Pixels().begin() + 15, stores.Pixels().end(), [](std::uint8_t b) { return b == 255; }));
    // The table shows lit as black and unlit (255) as white, as the monochrome layout tells them apart.
    ASSERT_EQ(picture.colours.count, 256u);
    EXPECT_EQ(picture.colours.entries[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.colours.entries[254], (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.colours.entries[255], (Rgb{255, 255, 255}));
}

TEST_F(ColourConvert, RefusesWhatTheStoreCannotHoldAndThresholdsOutOfRange) {
    const ColourImage small = Uniform(2, 2, Grey(0));
    EXPECT_THROW(Mono(small, Dither::None, 0), std::invalid_argument);
    EXPECT_THROW(Mono(small, Dither::None, 256), std::invalid_argument);
    EXPECT_THROW(Mono(Uniform(321, 1, Grey(0)), Dither::None), std::invalid_argument);
    EXPECT_THROW(Mono(Uniform(1, 201, Grey(0)), Dither::None), std::invalid_argument);
    ColourImage lying = small;
    lying.width = 3; // six pixels claimed, four held
    EXPECT_THROW(Mono(lying, Dither::FloydSteinberg), std::invalid_argument);
    ColourTable empty;
    EXPECT_THROW(ToPaletteIndices(small, empty, {}, Store()), std::invalid_argument);
    ColourTable one;
    one.count = 1;
    // A palette takes exactly the ditherings whose row says they serve it.
    for (const DitherRow& row : Dithers()) {
        if (row.palette) {
            EXPECT_NO_THROW(ToPaletteIndices(small, one, {row.dither, 255}, Store())) << row.cliName;
        } else {
            EXPECT_THROW(ToPaletteIndices(small, one, {row.dither, 255}, Store()), std::invalid_argument)
                << row.cliName;
        }
    }
}

// ---- transparency -----------------------------------------------------------------------------------------

TEST_F(ColourConvert, EveryModeLeavesTransparentPixelsUnlit) {
    for (const DitherRow& row : Dithers()) {
        SCOPED_TRACE(row.cliName);
        const Picture clear = Mono(Uniform(16, 16, {0, 0, 0, 127}), row.dither);
        EXPECT_TRUE(std::all_of(clear.indices.begin(), clear.indices.end(), [](std::uint8_t i) { return i == 255; }));
        const Picture opaque = Mono(Uniform(16, 16, {0, 0, 0, 128}), row.dither);
        EXPECT_TRUE(std::all_of(opaque.indices.begin(), opaque.indices.end(), [](std::uint8_t i) { return i == 0; }));
    }
}

TEST_F(ColourConvert, InvertSwapsWhatThePictureShowsAndLeavesTransparentPixelsUnlit) {
    // A white icon (with a grey edge) on a clear background, for a module that lights what the picture shows
    // dark: inverted, the icon is lit and the background stays unlit, whatever colour its clear pixels hold.
    const ColourImage icon = Image(12, 10, [](int x, int y) {
        const bool inside = x >= 3 && x < 9 && y >= 2 && y < 8;
        const bool edge = inside && (x == 3 || y == 2);
        return inside ? (edge ? Grey(90) : Grey(255)) : Rgba{static_cast<std::uint8_t>(x * 20), 0, 0, 100};
    });
    for (const DitherRow& row : Dithers()) {
        for (const bool linear : {false, true}) {
            SCOPED_TRACE(Name(row.dither) + (linear ? " in light" : ""));
            MonoOptions options{128, row.dither};
            options.linear = linear;
            const std::vector<std::uint8_t> plain = Bytes(Mono(icon, options));
            options.invert = true;
            const Picture inverted = Mono(icon, options);
            for (int y = 0; y < icon.height; ++y) {
                for (int x = 0; x < icon.width; ++x) {
                    const std::uint8_t shown = plain[static_cast<std::size_t>(y * icon.width + x)];
                    const std::uint8_t swapped = shown == 0 ? 255 : 0;
                    ASSERT_EQ(inverted.At(x, y), icon.At(x, y).alpha < 128 ? 255 : swapped) << x << ", " << y;
                }
            }
            EXPECT_EQ(inverted.At(6, 5), 0); // the icon's white middle is lit
        }
    }
}

TEST_F(ColourConvert, TransparentPixelsNeitherTakeNorPassOnError) {
    // Grey 120 is lit and hands 52 (7/16 of 120) to the right. Were the transparent white pixel in the middle
    // to take it, it would pass 22 on and the last pixel would see 142 and stay unlit.
    const ColourImage row = Image(3, 1, [](int x, int) { return x == 1 ? Rgba{255, 255, 255, 0} : Grey(120); });
    const Picture picture = Mono(row, Dither::FloydSteinberg);
    EXPECT_EQ(std::vector<std::uint8_t>(picture.indices.begin(), picture.indices.end()),
              (std::vector<std::uint8_t>{0, 255, 0}));
    // A transparent black pixel whose error were taken from its colour (0, shown unlit: -255) would hand -31 on.
    // Atkinson: 140 is unlit and hands -14 on, so the last sees 126 and is lit; with -31 from the left the middle
    // would be lit and the last unlit.
    const ColourImage dark = Image(3, 1, [](int x, int) { return x == 0 ? Rgba{0, 0, 0, 0} : Grey(140); });
    const Picture atkinson = Mono(dark, Dither::Atkinson);
    EXPECT_EQ(std::vector<std::uint8_t>(atkinson.indices.begin(), atkinson.indices.end()),
              (std::vector<std::uint8_t>{255, 255, 0}));
}

// ---- dithering ----------------------------------------------------------------------------------------------

TEST_F(ColourConvert, FloydSteinbergHandsOnTheErrorAsSixteenths) {
    // Worked by hand, threshold 128. Row 0: 100 is lit (error 100: 43 right, 31 below, 8 below right, the 18 for
    // below left falls off the edge); 143 is unlit (error -112: -49 right, -21 below left, -35 below, -7 below
    // right); 51 is lit (error 51: 9 below left, 15 below). Row 1 has gathered 110, 82 and 108 from above. 110 is
    // lit and hands 48 right, so the middle sees 130: unlit, and hands -54 right: the last sees 54, lit.
    const ColourImage image = Image(3, 2, [](int, int) { return Grey(100); });
    const Picture picture = Mono(image, Dither::FloydSteinberg);
    EXPECT_EQ(std::vector<std::uint8_t>(picture.indices.begin(), picture.indices.end()),
              (std::vector<std::uint8_t>{0, 255, 0, 0, 255, 0}));

    // No error is lost to truncation: grey 15 hands on 6, 2 and 4 (7, 3 and 5 sixteenths, truncated) and the
    // remaining 3 below right, not 15 / 16 = 0. With its two other neighbours transparent, that pixel gets only
    // those 3: 125 becomes 128, unlit.
    const Rgba clear{0, 0, 0, 0};
    const ColourImage corner{2, 2, {Grey(15), clear, clear, Grey(125)}};
    const Picture remainder = Mono(corner, Dither::FloydSteinberg);
    EXPECT_EQ(std::vector<std::uint8_t>(remainder.indices.begin(), remainder.indices.end()),
              (std::vector<std::uint8_t>{0, 255, 255, 255}));
}

TEST_F(ColourConvert, ErrorDiffusionAndOrderedDitherKeepTheTone) {
    // A uniform grey g lights (255 - g) / 255 of the pixels, every level, on a small picture (where the error lost
    // at the edges weighs most) and on the largest.
    for (const Dither dither : {Dither::FloydSteinberg, Dither::Bayer4, Dither::Bayer8}) {
        for (const auto& [width, height] : {std::pair{64, 64}, std::pair{320, 200}}) {
            for (int g = 0; g < 256; ++g) {
                const Picture picture = Mono(Uniform(width, height, Grey(g)), dither);
                const double wanted = (255.0 - g) / 255.0;
                ASSERT_NEAR(LitShare(picture), wanted, 0.04)
                    << Name(dither) << ", grey " << g << ", " << width << " x " << height;
            }
        }
    }
}

TEST_F(ColourConvert, AtkinsonKeepsMidTonesAndRunsSolidTowardsTheEnds) {
    // It hands on only six eighths of the error, so the error a pixel gathers settles near four times its own:
    // a grey below about 32 never reaches the threshold and stays solid black, one above about 224 solid white.
    // In between it stretches the contrast away from the middle; the middle greys keep their tone.
    for (int g = 0; g < 256; ++g) {
        const double share = LitShare(Mono(Uniform(64, 64, Grey(g)), Dither::Atkinson));
        if (g <= 32) {
            ASSERT_EQ(share, 1.0) << "grey " << g;
        } else if (g >= 224) {
            ASSERT_EQ(share, 0.0) << "grey " << g;
        } else if (g >= 100 && g <= 156) {
            ASSERT_NEAR(share, (255.0 - g) / 255.0, 0.04) << "grey " << g;
        }
    }
}

TEST_F(ColourConvert, OrderedDitherSpreadsTheLitPixelsOverEachTile) {
    // Grey 128 on Bayer's 4 x 4 tile {0 8 2 10, 12 4 14 6, 3 11 1 9, 15 7 13 5} lights the cells from 8 up:
    // a chessboard.
    const Picture picture = Mono(Uniform(8, 8, Grey(128)), Dither::Bayer4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(picture.At(x, y), (x + y) % 2 == 1 ? 0 : 255) << x << ", " << y;
        }
    }
    // The threshold moves every level by its distance from 128: on the 8 x 8 tile, 32 up lights the cells from 24
    // up (40 of 64), 32 down those from 40 up (24 of 64).
    EXPECT_EQ(LitShare(Mono(Uniform(8, 8, Grey(128)), Dither::Bayer8, 160)), 40.0 / 64);
    EXPECT_EQ(LitShare(Mono(Uniform(8, 8, Grey(128)), Dither::Bayer8, 96)), 24.0 / 64);
}

// ---- in light ----------------------------------------------------------------------------------------------

TEST(Light, FollowsTheSrgbCurve) {
    for (int c = 0; c < 256; ++c) {
        ASSERT_NEAR(Light(static_cast<std::uint8_t>(c)), 65535 * LightOf(c), 0.5) << c;
    }
}

TEST(Light, TakenBackToTheNearestCode) {
    // Against the obvious search through every code, for every light and a little beyond both ends.
    for (int light = -300; light <= 65535 + 300; ++light) {
        int best = 0;
        for (int c = 1; c < 256; ++c) {
            if (std::abs(Light(static_cast<std::uint8_t>(c)) - light) <
                std::abs(Light(static_cast<std::uint8_t>(best)) - light)) {
                best = c;
            }
        }
        ASSERT_EQ(CodeOfLight(light), best) << light;
    }
}

TEST_F(ColourConvert, InLightAGreyKeepsItsSideOfTheThresholdAndAColourWeighsByItsLight) {
    const ColourImage ramp = Image(256, 1, [](int x, int) { return Grey(x); });
    for (const int threshold : {1, 2, 100, 128, 254, 255}) {
        MonoOptions options{threshold, Dither::None};
        options.linear = true;
        const Picture picture = Mono(ramp, options);
        for (int g = 0; g < 256; ++g) {
            ASSERT_EQ(picture.At(g, 0), g < threshold ? 0 : 255) << "grey " << g << ", threshold " << threshold;
        }
    }
    // Threshold 128 stands for the light 0.216. Red's luma is 76 in code values, but its light 0.299: lit in code
    // values, unlit in light. Blue's light is 0.114 and stays lit; a grey of 120 (0.188) too.
    struct Case {
        Rgba pixel;
        bool litInCode;
        bool litInLight;
    };
    for (const Case& c : {Case{{255, 0, 0, 255}, true, false}, Case{{0, 0, 255, 255}, true, true},
                          Case{{120, 120, 120, 255}, true, true}, Case{{0, 255, 0, 255}, false, false}}) {
        const ColourImage one = Uniform(1, 1, c.pixel);
        MonoOptions options{128, Dither::None};
        EXPECT_EQ(Mono(one, options).At(0, 0) == 0, c.litInCode) << int(c.pixel.red) << " " << int(c.pixel.blue);
        options.linear = true;
        EXPECT_EQ(Mono(one, options).At(0, 0) == 0, c.litInLight) << int(c.pixel.red) << " " << int(c.pixel.blue);
    }
}

TEST_F(ColourConvert, InLightTheDitheringKeepsTheToneTheEyeSees) {
    // Seen from a distance the eye averages the light of the pixels: a uniform grey g should leave the share
    // LightOf(g) of them unlit (white). Bayer's 4 x 4 matrix has 16 levels, so half a step is all it can promise.
    struct Case {
        Dither dither;
        bool serpentine;
        double within;
    };
    for (const Case& c : {Case{Dither::FloydSteinberg, false, 0.02}, Case{Dither::FloydSteinberg, true, 0.02},
                          Case{Dither::Bayer8, false, 0.02}, Case{Dither::Bayer4, false, 1.0 / 32}}) {
        for (const auto& [width, height] : {std::pair{64, 64}, std::pair{320, 200}}) {
            for (int g = 0; g < 256; ++g) {
                MonoOptions options{128, c.dither};
                options.linear = true;
                options.serpentine = c.serpentine;
                ASSERT_NEAR(SeenLight(Mono(Uniform(width, height, Grey(g)), options)), LightOf(g), c.within)
                    << Name(c.dither) << (c.serpentine ? " serpentine" : "") << ", grey " << g << ", " << width << " x "
                    << height;
            }
        }
    }
    // In code values, by contrast, a dark grey of 85 looks much lighter than it is: a third of its pixels are
    // white, the light of a grey of about 156.
    const double seen = SeenLight(Mono(Uniform(64, 64, Grey(85)), Dither::FloydSteinberg));
    EXPECT_NEAR(seen, 1.0 / 3, 0.01);
    EXPECT_GT(seen, LightOf(150));
}

// ---- serpentine -------------------------------------------------------------------------------------------------

TEST_F(ColourConvert, SerpentineChangesNothingInAPictureOnePixelWide) {
    Colours random(5);
    const ColourImage column = Image(1, 200, [&](int, int y) {
        Rgba c = random.NextColour();
        c.alpha = y % 7 == 0 ? 0 : 255;
        return c;
    });
    const ColourTable palette = [] {
        ColourTable table;
        table.count = 3;
        table.entries[0] = {0, 0, 0};
        table.entries[1] = {255, 128, 0};
        table.entries[2] = {255, 255, 255};
        return table;
    }();
    for (const DitherRow& row : Dithers()) {
        for (const bool linear : {false, true}) {
            SCOPED_TRACE(Name(row.dither) + (linear ? " in light" : ""));
            MonoOptions mono{128, row.dither};
            mono.linear = linear;
            const std::vector<std::uint8_t> straight = Bytes(Mono(column, mono));
            mono.serpentine = true;
            EXPECT_EQ(Bytes(Mono(column, mono)), straight);
            if (row.palette) {
                PaletteOptions options{row.dither, 9};
                options.linear = linear;
                const std::vector<std::uint8_t> straightPalette =
                    Bytes(ToPaletteIndices(column, palette, options, Store()));
                options.serpentine = true;
                EXPECT_EQ(Bytes(ToPaletteIndices(column, palette, options, Store())), straightPalette);
            }
        }
    }
}

TEST_F(ColourConvert, SerpentineWorksEveryOtherRowRightToLeftWithTheKernelMirrored) {
    // Under a clear first row nothing is handed down, so the second row, worked right to left, gives what the same
    // row mirrored gives worked left to right, mirrored back.
    Colours random(3);
    std::vector<Rgba> row;
    for (int x = 0; x < 97; ++x) {
        row.push_back(random.NextColour());
    }
    const ColourImage twoRows = Image(97, 2, [&](int x, int y) { return y == 0 ? Rgba{0, 0, 0, 0} : row[x]; });
    const ColourImage mirrored = Image(97, 1, [&](int x, int) { return row[96 - static_cast<std::size_t>(x)]; });
    ColourTable palette;
    palette.count = 4;
    palette.entries[1] = {255, 0, 0};
    palette.entries[2] = {0, 200, 255};
    palette.entries[3] = {255, 255, 255};
    for (const DitherRow& dithering : Dithers()) {
        if (!dithering.diffuses) {
            continue;
        }
        for (const bool linear : {false, true}) {
            SCOPED_TRACE(Name(dithering.dither) + (linear ? " in light" : ""));
            MonoOptions mono{128, dithering.dither};
            mono.linear = linear;
            std::vector<std::uint8_t> expected = Bytes(Mono(mirrored, mono));
            std::reverse(expected.begin(), expected.end());
            mono.serpentine = true;
            const std::vector<std::uint8_t> serpentine = Bytes(Mono(twoRows, mono));
            EXPECT_EQ(std::vector<std::uint8_t>(serpentine.begin() + 97, serpentine.end()), expected);
            if (dithering.palette) {
                PaletteOptions options{dithering.dither, 7};
                options.linear = linear;
                std::vector<std::uint8_t> expectedPalette =
                    Bytes(ToPaletteIndices(mirrored, palette, options, Store()));
                std::reverse(expectedPalette.begin(), expectedPalette.end());
                options.serpentine = true;
                const std::vector<std::uint8_t> got = Bytes(ToPaletteIndices(twoRows, palette, options, Store()));
                EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 97, got.end()), expectedPalette);
            }
        }
    }
    // Under rows that hand error down it still changes the pattern, and keeps the tone.
    for (const int g : {40, 128, 215}) {
        MonoOptions options{128, Dither::FloydSteinberg};
        const std::vector<std::uint8_t> straight = Bytes(Mono(Uniform(64, 64, Grey(g)), options));
        options.serpentine = true;
        const Picture serpentine = Mono(Uniform(64, 64, Grey(g)), options);
        EXPECT_NE(Bytes(serpentine), straight) << "grey " << g;
        EXPECT_NEAR(LitShare(serpentine), (255.0 - g) / 255.0, 0.04) << "grey " << g;
    }
}

TEST_F(ColourConvert, EveryModeGivesTheSameBytesWhateverTheStoreHeld) {
    Colours random(7);
    const ColourImage image = Image(97, 61, [&](int x, int y) {
        Rgba c = random.NextColour();
        c.alpha = (x * y) % 11 == 0 ? 40 : 255;
        return c;
    });
    for (const DitherRow& row : Dithers()) {
        for (const bool linear : {false, true}) {
            SCOPED_TRACE(Name(row.dither) + (linear ? " in light" : ""));
            MonoOptions options{100, row.dither};
            options.linear = linear;
            options.serpentine = row.diffuses;
            stores.Pixels().fill(0);
            const Picture first = Mono(image, options);
            const std::vector<std::uint8_t> once(first.indices.begin(), first.indices.end());
            stores.Pixels().fill(0xA5);
            const Picture second = Mono(image, options);
            EXPECT_EQ(std::vector<std::uint8_t>(second.indices.begin(), second.indices.end()), once);
            EXPECT_TRUE(std::all_of(once.begin(), once.end(), [](std::uint8_t i) { return i == 0 || i == 255; }));
        }
    }
}

// ---- to a palette -----------------------------------------------------------------------------------------

ColourTable Palette(const std::vector<Rgb>& colours) {
    ColourTable table;
    std::copy(colours.begin(), colours.end(), table.entries.begin());
    table.count = colours.size();
    return table;
}

// The obvious search: every colour, the first of the nearest.
std::uint8_t Nearest(const ColourTable& palette, Rgba pixel) {
    int best = std::numeric_limits<int>::max();
    std::uint8_t index = 0;
    for (std::size_t i = 0; i < palette.count; ++i) {
        const Rgb& c = palette.entries[i];
        const int dr = c.red - pixel.red;
        const int dg = c.green - pixel.green;
        const int db = c.blue - pixel.blue;
        if (dr * dr + dg * dg + db * db < best) {
            best = dr * dr + dg * dg + db * db;
            index = static_cast<std::uint8_t>(i);
        }
    }
    return index;
}

TEST_F(ColourConvert, NearestColourAndTiesToTheLowestIndex) {
    const ColourTable palette = Palette({{255, 255, 255}, {100, 0, 0}, {0, 100, 0}, {0, 0, 0}, {100, 0, 0}});
    struct Case {
        Rgba pixel;
        std::uint8_t index;
    };
    const Case cases[] = {
        {{250, 240, 255, 255}, 0}, // white
        {{90, 10, 0, 255}, 1},     // the red, whose twin at 4 comes later
        {{50, 50, 0, 255}, 1},     // 5000 from red and from green, 5000 from black too: red is first
        {{10, 60, 0, 255}, 2},     // green: 1700, black: 3700
        {{40, 40, 40, 255}, 3},    // black: 4800, red and green 6800
        {{49, 49, 0, 255}, 3},     // black: 4802, red 5002
    };
    std::vector<Rgba> pixels;
    for (const Case& c : cases) {
        pixels.push_back(c.pixel);
    }
    const ColourImage image{static_cast<std::int32_t>(pixels.size()), 1, pixels};
    stores.Pixels().fill(9);
    const Picture picture = ToPaletteIndices(image, palette, {}, Store());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(picture.indices[i], cases[i].index) << "case " << i;
    }
    EXPECT_EQ(picture.colours.count, palette.count);
    EXPECT_TRUE(std::equal(palette.entries.begin(), palette.entries.end(), picture.colours.entries.begin()));
    EXPECT_TRUE(std::all_of(stores.Pixels().begin() + static_cast<std::ptrdiff_t>(std::size(cases)),
                            stores.Pixels().end(), [](std::uint8_t b) { return b == 255; }));
}

TEST_F(ColourConvert, NearestColourAgreesWithTheObviousSearch) {
    // Palettes of every shape the search must not be misled by: narrow along one channel, all on one channel's
    // value, duplicates, a single colour, 256 colours; against a grid through the whole cube and random colours.
    Colours random(11);
    std::vector<std::pair<std::string, ColourTable>> palettes;
    std::vector<Rgb> full;
    for (int i = 0; i < 256; ++i) {
        full.push_back({random.Next(), random.Next(), random.Next()});
    }
    full[200] = full[3]; // a twin, later
    palettes.emplace_back("random256", Palette(full));
    std::vector<Rgb> sameRed;
    for (int i = 0; i < 40; ++i) {
        sameRed.push_back({128, random.Next(), static_cast<std::uint8_t>(random.Next() / 8)});
    }
    palettes.emplace_back("oneRed", Palette(sameRed));
    std::vector<Rgb> greys;
    for (int i = 0; i < 16; ++i) {
        const auto g = static_cast<std::uint8_t>(i * 17);
        greys.push_back({g, g, g});
        greys.push_back({g, g, g});
    }
    palettes.emplace_back("twinGreys", Palette(greys));
    palettes.emplace_back("single", Palette({{30, 200, 90}}));

    std::vector<Rgba> pixels;
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                pixels.push_back(
                    {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255});
            }
        }
    }
    while (pixels.size() < 320 * 200) {
        pixels.push_back(random.NextColour());
    }
    const ColourImage image{320, 200, pixels};
    for (const auto& [name, palette] : palettes) {
        const Picture picture = ToPaletteIndices(image, palette, {}, Store());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_EQ(picture.indices[i], Nearest(palette, pixels[i]))
                << name << ": " << int(pixels[i].red) << " " << int(pixels[i].green) << " " << int(pixels[i].blue);
        }
    }
}

TEST_F(ColourConvert, PaletteDitherKeepsTheMeanColour) {
    // The eight corners of the colour cube mix to any colour: the mean of a dithered area is the colour asked for.
    std::vector<Rgb> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back({static_cast<std::uint8_t>(i & 1 ? 255 : 0), static_cast<std::uint8_t>(i & 2 ? 255 : 0),
                           static_cast<std::uint8_t>(i & 4 ? 255 : 0)});
    }
    const ColourTable palette = Palette(corners);
    for (const Rgba colour :
         {Rgba{200, 100, 50, 255}, Rgba{10, 128, 245, 255}, Rgba{128, 128, 128, 255}, Rgba{1, 254, 90, 255}}) {
        const Picture picture = ToPaletteIndices(Uniform(64, 64, colour), palette, {Dither::FloydSteinberg}, Store());
        double sums[3] = {0, 0, 0};
        for (const std::uint8_t index : picture.indices) {
            ASSERT_LT(index, 8);
            sums[0] += corners[index].red;
            sums[1] += corners[index].green;
            sums[2] += corners[index].blue;
        }
        const double n = static_cast<double>(picture.indices.size());
        EXPECT_NEAR(sums[0] / n, colour.red, 0.04 * 255);
        EXPECT_NEAR(sums[1] / n, colour.green, 0.04 * 255);
        EXPECT_NEAR(sums[2] / n, colour.blue, 0.04 * 255);
    }
    // In light, with either direction of the rows, the mean light is the colour's light.
    for (const bool serpentine : {false, true}) {
        for (const Rgba colour : {Rgba{200, 100, 50, 255}, Rgba{85, 85, 85, 255}, Rgba{1, 254, 90, 255}}) {
            PaletteOptions options{Dither::FloydSteinberg};
            options.linear = true;
            options.serpentine = serpentine;
            const Picture picture = ToPaletteIndices(Uniform(64, 64, colour), palette, options, Store());
            double sums[3] = {0, 0, 0};
            for (const std::uint8_t index : picture.indices) {
                sums[0] += LightOf(corners[index].red);
                sums[1] += LightOf(corners[index].green);
                sums[2] += LightOf(corners[index].blue);
            }
            const double n = static_cast<double>(picture.indices.size());
            EXPECT_NEAR(sums[0] / n, LightOf(colour.red), 0.02) << serpentine;
            EXPECT_NEAR(sums[1] / n, LightOf(colour.green), 0.02) << serpentine;
            EXPECT_NEAR(sums[2] / n, LightOf(colour.blue), 0.02) << serpentine;
        }
    }
    // Without dithering the same area is one colour.
    const Picture plain = ToPaletteIndices(Uniform(8, 8, {200, 100, 50, 255}), palette, {}, Store());
    EXPECT_TRUE(std::all_of(plain.indices.begin(), plain.indices.end(), [](std::uint8_t i) { return i == 1; }));
}

TEST_F(ColourConvert, PaletteDitherStaysBoundedOutsideThePalettesRange) {
    // White, which no mix of a dark palette reaches: each pixel takes the brightest colour and is 195 short. Were
    // that error carried on without the clamp, it would grow without bound and pour far into the black beside
    // it; clamped, it smears a pixel or two past the step at most.
    const ColourTable palette = Palette({{0, 0, 0}, {60, 60, 60}});
    const ColourImage image = Image(40, 10, [](int x, int) { return x < 20 ? Grey(255) : Grey(0); });
    // In light too, in either direction, where the error a dark palette leaves is far larger beside its range.
    for (const auto& [linear, serpentine] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        PaletteOptions options{Dither::FloydSteinberg};
        options.linear = linear;
        options.serpentine = serpentine;
        const Picture picture = ToPaletteIndices(image, palette, options, Store());
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (x < 20 || x >= 22) {
                    ASSERT_EQ(picture.At(x, y), x < 20 ? 1 : 0)
                        << x << ", " << y << (linear ? ", in light" : "") << (serpentine ? ", serpentine" : "");
                }
            }
        }
    }
}

TEST_F(ColourConvert, TransparentPixelsTakeTheTransparentIndex) {
    const ColourTable palette = Palette({{0, 0, 0}, {255, 255, 255}});
    const ColourImage image = Image(6, 4, [](int x, int y) { return x == y ? Rgba{0, 0, 0, 127} : Grey(128); });
    for (const Dither dither : {Dither::None, Dither::FloydSteinberg}) {
        const Picture picture = ToPaletteIndices(image, palette, {dither, 42}, Store());
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                if (x == y) {
                    EXPECT_EQ(picture.At(x, y), 42) << Name(dither) << " " << x << ", " << y;
                } else {
                    EXPECT_LT(picture.At(x, y), 2) << Name(dither) << " " << x << ", " << y;
                }
            }
        }
    }
}

// ---- which dithering serves which module ---------------------------------------------------------------------

TEST(DitherTable, ARequestIsRefusedExactlyWhereTheDitheringDoesNotServeTheModule) {
    for (const DitherRow& row : Dithers()) {
        for (const Module module : {Module::Mono, Module::Colour}) {
            ColourRequest request;
            request.dither = row.dither;
            if (module == Module::Colour) {
                request.palette = ColourTable{};
            }
            EXPECT_EQ(RequestProblem(request, module).empty(), row.Serves(module))
                << row.cliName << ", " << RowOf(module).cliName << ": " << RequestProblem(request, module);
            // Serpentine, and in the 256-colour module light, are for a dithering that diffuses error.
            request.serpentine = true;
            EXPECT_EQ(RequestProblem(request, module).empty(), row.Serves(module) && row.diffuses)
                << row.cliName << ", " << RowOf(module).cliName << ", serpentine";
            request.serpentine = false;
            request.linear = true;
            EXPECT_EQ(RequestProblem(request, module).empty(),
                      row.Serves(module) && (module == Module::Mono || row.diffuses))
                << row.cliName << ", " << RowOf(module).cliName << ", in light";
        }
    }
    // In the monochrome module, light is for conversion by colour, which the threshold alone asks for too.
    ColourRequest request;
    request.linear = true;
    EXPECT_FALSE(RequestProblem(request, Module::Mono).empty());
    request.threshold = 100;
    EXPECT_EQ(RequestProblem(request, Module::Mono), "");
}

// ---- inverting ----------------------------------------------------------------------------------------------

TEST(InvertMono, SwapsLitAndUnlit) {
    std::vector<std::uint8_t> indices = {0, 1, 128, 254, 255, 255, 0};
    InvertMono(indices);
    EXPECT_EQ(indices, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 255}));
    InvertMono(indices);
    EXPECT_EQ(indices, (std::vector<std::uint8_t>{0, 0, 0, 0, 255, 255, 0}));
}

} // namespace
} // namespace dotforge::testing
