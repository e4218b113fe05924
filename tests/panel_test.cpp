// The panel modules: each one's packing on a picture that shows its order, the reduction to levels (dropping low
// bits, dithering, transparency over the background), the requests they refuse and the sizes they take.
#include "core/convert.h"
#include "core/errors.h"
#include "core/io/targets.h"
#include "core/kinds.h"
#include "core/prepare/colour_image.h"
#include "core/prepare/prepare.h"
#include "core/write/panel_layout.h"
#include "support/colour_images.h"
#include "support/png_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace dotforge::testing {
namespace {

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

using Bytes = std::vector<std::uint8_t>;

// 10 x 2, black at the top corners and at the bottom left, white elsewhere: the last byte of each row is partial
// for every module of fewer than 8 bits a pixel, and the order of the pixels in a byte shows.
ColourImage Corners() {
    return Image(10, 2, [](int x, int y) { return (x == 0 || (y == 0 && x == 9)) ? kBlack : kWhite; });
}

// One row of three colours whose channels each drop to a different level.
ColourImage Levels() {
    return Image(3, 1, [](int x, int) {
        const Rgba colours[] = {{0x20, 0x40, 0xC0, 255}, {0x08, 0x08, 0x18, 255}, {0x10, 0x80, 0xF0, 255}};
        return colours[x];
    });
}

ColourImage Greys() {
    return Image(3, 1, [](int x, int) {
        const std::uint8_t grey[] = {0x10, 0x80, 0xF0};
        return Rgba{grey[x], grey[x], grey[x], 255};
    });
}

struct PackingCase {
    const char* name;
    Module module;
    ColourImage (*picture)();
    Bytes bytes;
};
void PrintTo(const PackingCase& c, std::ostream* os) {
    *os << c.name;
}

class Packings : public ::testing::TestWithParam<PackingCase> {};

TEST_P(Packings, LayTheirPixelsOutInTheirOrder) {
    const PackingCase& c = GetParam();
    const ColourImage image = c.picture();
    const Bytes data = LayOutPanel(image, c.module, PanelOptions{});
    EXPECT_EQ(data, c.bytes);
    EXPECT_EQ(data.size(), LaidOutSize(c.module, image.width, image.height));
}

INSTANTIATE_TEST_SUITE_P(
    Modules, Packings,
    ::testing::Values(
        // Lit is a 1 bit; the leftmost pixel in bit 7, or bit 0; the rest of the last byte unlit.
        PackingCase{"MonoRows", Module::MonoRows, Corners, {0x80, 0x40, 0x80, 0x00}},
        PackingCase{"MonoRowsLsb", Module::MonoRowsLsb, Corners, {0x01, 0x02, 0x01, 0x00}},
        // White is the highest level; four pixels a byte from the top bits, the padding 0.
        PackingCase{"Gray2", Module::Gray2, Corners, {0x3F, 0xFF, 0xC0, 0x3F, 0xFF, 0xF0}},
        PackingCase{
            "Gray4Corners", Module::Gray4, Corners, {0x0F, 0xFF, 0xFF, 0xFF, 0xF0, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF}},
        // 0x10, 0x80 and 0xF0 drop to 1, 8 and 15: the leftmost in the high nibble.
        PackingCase{"Gray4", Module::Gray4, Greys, {0x18, 0xF0}},
        PackingCase{"Gray8", Module::Gray8, Greys, {0x10, 0x80, 0xF0}},
        // 0x20, 0x40, 0xC0 drop to 1, 2, 3 (3, 3 and 2 bits): 001 010 11.
        PackingCase{"Rgb332", Module::Rgb332, Levels, {0x2B, 0x00, 0x13}},
        // 0x08, 0x08, 0x18 drop to 1, 2, 3 (5, 6 and 5 bits): 00001 000010 00011 = 0x0843.
        PackingCase{"Rgb565", Module::Rgb565, Levels, {0x18, 0x22, 0x43, 0x08, 0x1E, 0x14}},
        PackingCase{"Rgb565Be", Module::Rgb565Be, Levels, {0x22, 0x18, 0x08, 0x43, 0x14, 0x1E}},
        PackingCase{"Rgb888", Module::Rgb888, Levels, {0x20, 0x40, 0xC0, 0x08, 0x08, 0x18, 0x10, 0x80, 0xF0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every value a row can hold comes back from its packing, for every width around a byte's edge.
TEST(PanelPacking, UnpacksToWhatWasPacked) {
    for (const ModuleRow& row : Modules()) {
        if (row.Indexed()) {
            continue;
        }
        const int channels = row.kind == PixelKind::Colour ? 3 : 1;
        for (const std::int32_t width : {1, 2, 3, 7, 8, 9, 15, 17}) {
            Bytes values(static_cast<std::size_t>(width * channels));
            for (std::size_t i = 0; i < values.size(); ++i) {
                const int bits = row.Monochrome() ? 1 : row.packing.channelBits[i % static_cast<std::size_t>(channels)];
                const int level = static_cast<int>((i * 7 + 3) % (1u << bits));
                values[i] = row.Monochrome() ? (level != 0 ? 0 : 255) : static_cast<std::uint8_t>(level);
            }
            Bytes packed(RowBytes(row.module, width), 0xAA);
            PackPanelRow(row.module, values.data(), width, packed.data());
            Bytes back(values.size(), 0x55);
            UnpackPanelRow(row.module, packed.data(), width, back.data());
            EXPECT_EQ(back, values) << row.cliName << " " << width;
        }
    }
}

// ---- transparency ----

TEST(PanelAlpha, GreyAndColourLieOverTheBackgroundInProportion) {
    // Half-transparent white over black, and over a given colour; opaque pixels keep their own colour.
    const ColourImage image = Image(3, 1, [](int x, int) {
        const Rgba pixels[] = {{255, 255, 255, 128}, {0, 0, 0, 0}, {10, 20, 30, 255}};
        return pixels[x];
    });
    EXPECT_EQ(LayOutPanel(image, Module::Rgb888, {}), (Bytes{128, 128, 128, 0, 0, 0, 10, 20, 30}));
    PanelOptions over;
    over.background = {0x20, 0x40, 0x60};
    // (255 * 128 + 0x20 * 127 + 127) / 255 = 144, and so on.
    EXPECT_EQ(LayOutPanel(image, Module::Rgb888, over), (Bytes{144, 160, 176, 0x20, 0x40, 0x60, 10, 20, 30}));
    // The grey is the luma of the pixel as it is shown.
    EXPECT_EQ(LayOutPanel(image, Module::Gray8, over), (Bytes{157, 0x3A, 18}));
}

TEST(PanelAlpha, MonochromeLeavesTransparentPixelsUnlitEvenInverted) {
    const ColourImage image = Image(3, 1, [](int x, int) {
        const Rgba pixels[] = {{0, 0, 0, 0}, {0, 0, 0, 255}, {255, 255, 255, 255}};
        return pixels[x];
    });
    EXPECT_EQ(LayOutPanel(image, Module::MonoRows, {}), (Bytes{0x40}));
    PanelOptions inverted;
    inverted.invert = true;
    EXPECT_EQ(LayOutPanel(image, Module::MonoRows, inverted), (Bytes{0x20}));
}

TEST(PanelInvert, GreyModulesInvertTheBrightness) {
    PanelOptions inverted;
    inverted.invert = true;
    // 0x10, 0x80, 0xF0 inverted are 0xEF, 0x7F, 0x0F: levels 14, 7, 0.
    EXPECT_EQ(LayOutPanel(Greys(), Module::Gray4, inverted), (Bytes{0xE7, 0x00}));
    EXPECT_EQ(LayOutPanel(Greys(), Module::Gray8, inverted), (Bytes{0xEF, 0x7F, 0x0F}));
}

// ---- dithering between levels ----

// The mean brightness the module shows for a flat grey, 0 to 1.
double ShownTone(Module module, std::uint8_t grey, Dither dither) {
    const ColourImage image = Image(64, 64, [&](int, int) { return Rgba{grey, grey, grey, 255}; });
    PanelOptions options;
    options.dither = dither;
    const ModuleRow& row = RowOf(module);
    const int channels = row.kind == PixelKind::Colour ? 3 : 1;
    double sum = 0;
    std::size_t count = 0;
    ReducePanel(image, module, options, [&](std::size_t, const std::uint8_t* values) {
        for (int i = 0; i < image.width * channels; ++i) {
            const int bits = row.Monochrome() ? 1 : row.packing.channelBits[static_cast<std::size_t>(i % channels)];
            const int code = row.Monochrome() ? (values[i] == 0 ? 0 : 255) : ExpandedLevel(values[i], bits);
            sum += code / 255.0;
            ++count;
        }
    });
    return sum / static_cast<double>(count);
}

TEST(PanelDither, KeepsTheToneOfFlatGreysAtEveryLevelCount) {
    for (const Module module : {Module::MonoRows, Module::Gray2, Module::Gray4, Module::Rgb332, Module::Rgb565}) {
        for (const Dither dither : {Dither::FloydSteinberg, Dither::Bayer4, Dither::Bayer8, Dither::Atkinson}) {
            // Atkinson drops a quarter of each error, as it is known to: the tone of mid greys only.
            const double within = dither == Dither::Atkinson ? 0.12 : 0.04;
            for (const std::uint8_t grey : {24, 70, 128, 150, 230}) {
                if (dither == Dither::Atkinson && (grey < 60 || grey > 200)) {
                    continue;
                }
                EXPECT_NEAR(ShownTone(module, grey, dither), grey / 255.0, within)
                    << RowOf(module).cliName << " " << RowOf(dither).cliName << " " << int{grey};
            }
        }
    }
}

TEST(PanelDither, WithoutDitheringDropsTheLowBits) {
    // 0x7F drops to level 1 of four (0x55), far from its tone: dropping bits is what the panels' sheets do.
    EXPECT_NEAR(ShownTone(Module::Gray2, 0x7F, Dither::None), 85 / 255.0, 1e-9);
    // A dithered flat grey mixes the two levels around it and no other.
    const ColourImage image = Image(16, 16, [](int, int) { return Rgba{0x7F, 0x7F, 0x7F, 255}; });
    PanelOptions options;
    options.dither = Dither::FloydSteinberg;
    std::set<int> seen;
    ReducePanel(image, Module::Gray2, options,
                [&](std::size_t, const std::uint8_t* values) { seen.insert(values, values + 16); });
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST(PanelDither, MonochromeRowsDitherAsTheMonoModule) {
    // The same dots as the mono module's conversion by colour, only packed in rows.
    const ColourImage image = Image(16, 8, [](int x, int y) {
        const auto v = static_cast<std::uint8_t>(x * 16 + y * 3);
        return Rgba{v, static_cast<std::uint8_t>(255 - v), 100, 255};
    });
    for (const Dither dither : {Dither::None, Dither::FloydSteinberg, Dither::Atkinson, Dither::Bayer8}) {
        std::vector<std::uint8_t> store(kBufferSize);
        MonoOptions mono;
        mono.dither = dither;
        const Picture indices = ToMonoIndices(image, mono, PictureStore(store.data(), kBufferSize));
        PanelOptions options;
        options.dither = dither;
        const Bytes rows = LayOutPanel(image, Module::MonoRows, options);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const bool lit = (rows[static_cast<std::size_t>(y * 2 + x / 8)] >> (7 - x % 8) & 1) != 0;
                EXPECT_EQ(lit, indices.At(x, y) != 255) << RowOf(dither).cliName << " " << x << "," << y;
            }
        }
    }
}

// ---- requests ----

struct RequestCase {
    const char* name;
    Module module;
    ColourRequest request;
    bool refused;
};
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

ColourRequest With(const std::function<void(ColourRequest&)>& set) {
    ColourRequest request;
    set(request);
    return request;
}

class PanelRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PanelRequests, FitTheModule) {
    const RequestCase& c = GetParam();
    EXPECT_EQ(!RequestProblem(c.request, c.module).empty(), c.refused) << RequestProblem(c.request, c.module);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PanelRequests,
    ::testing::Values(
        RequestCase{"NothingAsked", Module::Rgb565, {}, false},
        RequestCase{"ThresholdForMonoRows", Module::MonoRows, With([](auto& r) { r.threshold = 90; }), false},
        RequestCase{"ThresholdForGrey", Module::Gray4, With([](auto& r) { r.threshold = 90; }), true},
        RequestCase{"InvertForGrey", Module::Gray2, With([](auto& r) { r.invert = true; }), false},
        RequestCase{"InvertForColour", Module::Rgb565, With([](auto& r) { r.invert = true; }), true},
        RequestCase{"InvertForRgb888", Module::Rgb888, With([](auto& r) { r.invert = true; }), true},
        RequestCase{"BackgroundForColour", Module::Rgb565Be, With([](auto& r) {
                        r.background = Rgb{1, 2, 3};
                    }),
                    false},
        RequestCase{"BackgroundForMonoRows", Module::MonoRowsLsb, With([](auto& r) { r.background = Rgb{}; }), true},
        RequestCase{"BackgroundForMono", Module::Mono, With([](auto& r) { r.background = Rgb{}; }), true},
        RequestCase{"BackgroundForColorModule", Module::Colour, With([](auto& r) { r.background = Rgb{}; }), true},
        RequestCase{"PaletteForPanel", Module::Rgb332, With([](auto& r) { r.palette = ColourTable{}; }), true},
        RequestCase{"EveryDitheringForGrey", Module::Gray4, With([](auto& r) { r.dither = Dither::Bayer8; }), false},
        RequestCase{"SerpentineWithoutDiffusion", Module::Gray4, With([](auto& r) { r.serpentine = true; }), true},
        RequestCase{"LinearWithoutDitheringInGrey", Module::Gray8, With([](auto& r) { r.linear = true; }), true},
        RequestCase{"LinearWithThresholdInMonoRows", Module::MonoRows, With([](auto& r) { r.linear = true; }), false},
        // The main form's modules keep their rules.
        RequestCase{"InvertForColorModule", Module::Colour, With([](auto& r) { r.invert = true; }), true},
        RequestCase{"ThresholdForMono", Module::Mono, With([](auto& r) { r.threshold = 7; }), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sizes ----

std::vector<std::uint8_t> GreyPng(std::uint32_t width, std::uint32_t height) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    layout.sample = [](int x, int y, int) { return static_cast<std::uint16_t>((x + y) & 0xFF); };
    return MakePng(layout);
}

struct SizeCase {
    const char* name;
    std::uint32_t width, height;
    Rotation rotation;
    bool accepted;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PanelSizes, ReachTheLimitAndNoFurther) {
    const SizeCase& c = GetParam();
    const std::vector<std::uint8_t> png = GreyPng(c.width, c.height);
    for (const Module module : {Module::MonoRows, Module::Gray4, Module::Rgb565}) {
        SpanSource source(png);
        ColourRequest request;
        request.rotation = c.rotation;
        const PreparedPanel prepared = PreparePanel(source, module, request);
        EXPECT_EQ(prepared.Accepted(), c.accepted) << RowOf(module).cliName;
        if (prepared.Accepted()) {
            const bool quarter = c.rotation == Rotation::Clockwise90;
            EXPECT_EQ(prepared.width, static_cast<std::int32_t>(quarter ? c.height : c.width));
            EXPECT_EQ(prepared.data.size(), LaidOutSize(module, prepared.width, prepared.height));
        } else {
            EXPECT_EQ(prepared.refusal, Outcome::TooLarge);
            EXPECT_EQ(prepared.width,
                      static_cast<std::int32_t>(c.rotation == Rotation::Clockwise90 ? c.height : c.width));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, PanelSizes,
                         ::testing::Values(SizeCase{"OnePixel", 1, 1, Rotation::None, true},
                                           SizeCase{"WidestRow", 4096, 1, Rotation::None, true},
                                           SizeCase{"OnePastTheWidest", 4097, 1, Rotation::None, false},
                                           SizeCase{"TallestColumn", 1, 4096, Rotation::None, true},
                                           SizeCase{"OnePastTheTallest", 2, 4097, Rotation::None, false},
                                           SizeCase{"TurnedIntoTheLimit", 4097, 3, Rotation::Clockwise90, false},
                                           SizeCase{"LargerThanTheMainFormsModules", 800, 480, Rotation::None, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelSizes, FitBringsAPictureWithinTheLimit) {
    const std::vector<std::uint8_t> png = GreyPng(5000, 10);
    SpanSource source(png);
    ColourRequest request;
    request.fit = FitBox{4096, 4096};
    const PreparedPanel prepared = PreparePanel(source, Module::Gray8, request);
    ASSERT_TRUE(prepared.Accepted());
    EXPECT_EQ(prepared.width, 4096);
}

// The main form's modules keep their 320 x 200 whatever the panels take.
TEST(PanelSizes, TheMainFormsModulesKeepTheirLimit) {
    const std::vector<std::uint8_t> png = GreyPng(321, 1);
    SpanSource source(png);
    MemoryTarget target;
    std::vector<std::uint8_t> pixels(kBufferSize), data(kBufferSize);
    EXPECT_EQ(Convert(source, Module::Mono, Format::C, target,
                      {PictureStore(pixels.data(), kBufferSize), PictureStore(data.data(), kBufferSize)}),
              Outcome::TooLarge);
}

// A picture no reader takes in colour is refused, or told damaged, never read as something else.
TEST(PanelIntake, RefusesWhatCannotBeReadInColour) {
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    SpanSource source(text);
    EXPECT_THROW(PreparePanel(source, Module::Rgb565, {}), Exception);
    std::vector<std::uint8_t> png = GreyPng(4, 4);
    png.resize(png.size() - 20);
    SpanSource cut(png);
    EXPECT_THROW(PreparePanel(cut, Module::Rgb565, {}), Exception);
}

} // namespace
} // namespace dotforge::testing
