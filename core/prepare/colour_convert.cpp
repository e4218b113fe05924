#include "core/prepare/colour_image.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

// Every step here is integer arithmetic whose result C++ defines (division truncates towards zero), so a picture
// converts to the same bytes with every compiler, at every optimisation level and on every platform.

namespace dotforge {

namespace {

constexpr std::uint8_t kLit = 0;
constexpr std::uint8_t kUnlit = 255;

bool Transparent(Rgba pixel) {
    return pixel.alpha < 128;
}

// The light of each code value, 0 (black) to 65535 (white), by the sRGB transfer curve: c / 255 / 12.92 up to
// 0.04045, ((c / 255 + 0.055) / 1.055) to the power 2.4 above, rounded to the nearest. Written out rather than
// computed, so that no floating point takes part in a conversion and every platform gives the same bytes.
constexpr std::array<std::uint16_t, 256> kLight = {
    0,     20,    40,    60,    80,    99,    119,   139,   159,   179,   199,   219,   241,   264,   288,   313,
    340,   367,   396,   427,   458,   491,   526,   562,   599,   637,   677,   718,   761,   805,   851,   898,
    947,   997,   1048,  1101,  1156,  1212,  1270,  1330,  1391,  1453,  1517,  1583,  1651,  1720,  1790,  1863,
    1937,  2013,  2090,  2170,  2250,  2333,  2418,  2504,  2592,  2681,  2773,  2866,  2961,  3058,  3157,  3258,
    3360,  3464,  3570,  3678,  3788,  3900,  4014,  4129,  4247,  4366,  4488,  4611,  4736,  4864,  4993,  5124,
    5257,  5392,  5530,  5669,  5810,  5953,  6099,  6246,  6395,  6547,  6700,  6856,  7014,  7174,  7335,  7500,
    7666,  7834,  8004,  8177,  8352,  8528,  8708,  8889,  9072,  9258,  9445,  9635,  9828,  10022, 10219, 10417,
    10619, 10822, 11028, 11235, 11446, 11658, 11873, 12090, 12309, 12530, 12754, 12980, 13209, 13440, 13673, 13909,
    14146, 14387, 14629, 14874, 15122, 15371, 15623, 15878, 16135, 16394, 16656, 16920, 17187, 17456, 17727, 18001,
    18277, 18556, 18837, 19121, 19407, 19696, 19987, 20281, 20577, 20876, 21177, 21481, 21787, 22096, 22407, 22721,
    23038, 23357, 23678, 24002, 24329, 24658, 24990, 25325, 25662, 26001, 26344, 26688, 27036, 27386, 27739, 28094,
    28452, 28813, 29176, 29542, 29911, 30282, 30656, 31033, 31412, 31794, 32179, 32567, 32957, 33350, 33745, 34143,
    34544, 34948, 35355, 35764, 36176, 36591, 37008, 37429, 37852, 38278, 38706, 39138, 39572, 40009, 40449, 40891,
    41337, 41785, 42236, 42690, 43147, 43606, 44069, 44534, 45002, 45473, 45947, 46423, 46903, 47385, 47871, 48359,
    48850, 49344, 49841, 50341, 50844, 51349, 51858, 52369, 52884, 53401, 53921, 54445, 54971, 55500, 56032, 56567,
    57105, 57646, 58190, 58737, 59287, 59840, 60396, 60955, 61517, 62082, 62650, 63221, 63795, 64372, 64952, 65535,
};

constexpr bool RisesStrictly(const std::array<std::uint16_t, 256>& values) {
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] <= values[i - 1]) {
            return false;
        }
    }
    return true;
}
// Every code value has its own light, so comparing lights orders greys as comparing codes does.
static_assert(kLight[0] == 0 && kLight[255] == 65535 && RisesStrictly(kLight));

// For each 256th of the range of light, the first code value whose light reaches it: where the search for a
// light's code starts, at most 13 codes short of it (near black, where codes lie closest in light), instead of a
// search through the whole table for every channel of every pixel.
constexpr std::array<std::uint8_t, 256> kFirstCodeOf = [] {
    std::array<std::uint8_t, 256> first{};
    std::size_t code = 0;
    for (std::size_t part = 0; part < first.size(); ++part) {
        while (kLight[code] < part * 256) {
            ++code;
        }
        first[part] = static_cast<std::uint8_t>(code);
    }
    return first;
}();

} // namespace

std::uint8_t CodeOfLight(int light) {
    if (light <= 0) {
        return 0;
    }
    if (light >= kLight[255]) {
        return 255;
    }
    std::size_t above = kFirstCodeOf[static_cast<std::size_t>(light) >> 8];
    while (kLight[above] < light) {
        ++above;
    }
    // The light of `above` is the first to reach `light`, so the one below falls short of it.
    const int below = kLight[above - 1];
    return static_cast<std::uint8_t>(light - below <= kLight[above] - light ? above - 1 : above);
}

namespace {

// The scale in which a tone is compared and its error carried on. Code values are the picture's numbers as
// stored; light is what the eye averages over neighbouring pixels, so error carried in light keeps the tone that
// is seen from a distance, where code values make dithered mid-greys look far lighter than their source.
struct CodeScale {
    static constexpr int kWhite = 255;
    // How far a wanted colour with its error may reach in a channel whose palette colours lie from `darkest` to
    // `lightest`: black to white, whatever the palette.
    static std::pair<int, int> Reach(int, int) { return {0, kWhite}; }
    static int Clamp(int value, std::pair<int, int>) { return std::clamp(value, 0, kWhite); }
    static int Of(int code) { return code; }
    static int Code(int value) { return value; }
    static int LumaOf(Rgba pixel) { return Luma(pixel); }
};
struct LightScale {
    static constexpr int kWhite = 65535;
    // Beside a dark tone the error is large (a dark grey shown white hands on nearly a whole white), so keeping
    // the wanted colour within black..white would drop much of the darkness and lighten every dark area. Half the
    // palette's own span beyond its darkest and lightest colours leaves that darkness its due, and still stops a
    // run of colours out of the palette's reach from piling up error.
    static std::pair<int, int> Reach(int darkest, int lightest) {
        return {darkest - (lightest - darkest) / 2, lightest + (lightest - darkest) / 2};
    }
    static int Clamp(int value, std::pair<int, int> reach) { return std::clamp(value, reach.first, reach.second); }
    static int Of(int code) { return kLight[static_cast<std::size_t>(code)]; }
    static int Code(int value) { return CodeOfLight(value); }
    // The luma's weights on the channels' light; a grey's is its own light.
    static int LumaOf(Rgba pixel) {
        return (299 * Of(pixel.red) + 587 * Of(pixel.green) + 114 * Of(pixel.blue) + 500) / 1000;
    }
};

// The store holds at most 320 x 200 indices; anything else is a caller's mistake, never a picture to cut.
void CheckFitsStore(const ColourImage& image) {
    if (image.width < 0 || image.width > kMaxWidth || image.height < 0 || image.height > kMaxHeight) {
        throw std::invalid_argument("a picture of " + std::to_string(image.width) + " x " +
                                    std::to_string(image.height) + " pixels is outside 320 x 200");
    }
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        throw std::invalid_argument("a picture's pixels do not match its size");
    }
}

// The picture over the first width x height bytes of the store; the rest is 255, as intake leaves it.
Picture InStore(const ColourImage& image, PictureStore store, const ColourTable& colours) {
    const std::size_t used = image.pixels.size();
    std::memset(store.data() + used, kUnlit, store.size() - used);
    return {image.width, image.height, {store.data(), used}, colours};
}

// One neighbour's share of a pixel's error, `weight` / `divisor` of it.
struct Share {
    int dx;
    int dy;
    int weight;
};

struct Kernel {
    std::array<Share, 6> shares;
    int count;
    int divisor;
    // Floyd-Steinberg hands on all of the error: the last share takes what truncating the others left over.
    // Atkinson hands on six eighths by design and drops the rest, as it is known to.
    bool conserves;
};

constexpr Kernel kFloydSteinberg = {{{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}}, 4, 16, true};
constexpr Kernel kAtkinson = {{{{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}}, 6, 8, false};

// The kernel for a row worked right to left: every share as far to the other side.
constexpr Kernel Mirrored(Kernel kernel) {
    for (Share& share : kernel.shares) {
        share.dx = -share.dx;
    }
    return kernel;
}
template <const Kernel& K> constexpr Kernel kMirrored = Mirrored(K);

// The error still to come for the next three rows, `channels` values a pixel, with two pixels of margin on each
// side so that shares falling off the left or right edge land somewhere harmless and are never read.
class ErrorRows {
public:
    ErrorRows(std::int32_t width, int channels)
        : stride_(static_cast<std::size_t>(width + 2 * kMargin) * static_cast<std::size_t>(channels)),
          channels_(static_cast<std::size_t>(channels)), values_(3 * stride_, 0) {}

    // The error gathered so far for pixel x of the current row.
    int* At(std::int32_t x, int dy = 0) {
        const std::size_t row = (first_ + static_cast<std::size_t>(dy)) % 3;
        return values_.data() + row * stride_ + static_cast<std::size_t>(x + kMargin) * channels_;
    }

    // Hands `error` (one value a channel) on from pixel x of the current row. Shares below the last row are
    // added to rows that are never read.
    void Spread(const Kernel& kernel, std::int32_t x, const int* error) {
        for (std::size_t c = 0; c < channels_; ++c) {
            int handedOn = 0;
            for (int i = 0; i < kernel.count; ++i) {
                const Share& share = kernel.shares[static_cast<std::size_t>(i)];
                const bool last = i == kernel.count - 1;
                const int portion =
                    kernel.conserves && last ? error[c] - handedOn : error[c] * share.weight / kernel.divisor;
                handedOn += portion;
                At(x + share.dx, share.dy)[c] += portion;
            }
        }
    }

    // Moves on to the next row: the row two below starts empty.
    void NextRow() {
        std::fill_n(values_.begin() + static_cast<std::ptrdiff_t>(first_ * stride_), stride_, 0);
        first_ = (first_ + 1) % 3;
    }

private:
    static constexpr std::int32_t kMargin = 2;
    std::size_t stride_;
    std::size_t channels_;
    std::vector<int> values_;
    std::size_t first_ = 0;
};

// Bayer's recursive matrix of side N (a power of two), [y][x]: every value 0 to N*N - 1 once. The matrix of side
// 2n is the one of side n four times over, times four, plus 0, 2, 3 and 1 in its four quarters; so the lowest bits
// of x and y weigh most.
template <int N> constexpr std::array<std::array<int, N>, N> BayerMatrix() {
    constexpr int kTwo[2][2] = {{0, 2}, {3, 1}};
    std::array<std::array<int, N>, N> m{};
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            int value = 0;
            for (int bit = 1; bit < N; bit *= 2) {
                value = value * 4 + kTwo[(y & bit) != 0][(x & bit) != 0];
            }
            m[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = value;
        }
    }
    return m;
}

constexpr auto kBayer4 = BayerMatrix<4>();
constexpr auto kBayer8 = BayerMatrix<8>();
static_assert(kBayer4[0] == std::array<int, 4>{0, 8, 2, 10} && kBayer4[3] == std::array<int, 4>{15, 7, 13, 5});

// Cell m of an N x N matrix stands for the level (2m + 1) * white / (2 N N): the levels lie evenly over black to
// white with half a step at each end, so a uniform grey g leaves round(g N N / white) of every N x N cells unlit
// and keeps its tone within half a step. The threshold moves every level by as much as it lies away from 128.
// Compared multiplied through by 2 N N, in whole numbers.
template <typename Scale, std::size_t N, typename Rows>
void OrderedDither(const ColourImage& image, int threshold, const std::array<std::array<int, N>, N>& matrix,
                   Rows& rows) {
    constexpr int kCells2 = static_cast<int>(2 * N * N);
    const int shift = kCells2 * (Scale::Of(threshold) - Scale::Of(128));
    // Held apart from the image: the indices written could otherwise be its fields, to be read again each pixel.
    const std::size_t width = static_cast<std::size_t>(image.width);
    const std::size_t height = static_cast<std::size_t>(image.height);
    const Rgba* pixel = image.pixels.data();
    for (std::size_t y = 0; y < height; ++y) {
        const auto& row = matrix[y % N];
        std::uint8_t* out = rows.Row(y);
        for (std::size_t x = 0; x < width; ++x, ++out, ++pixel) {
            const int level = (2 * row[x % N] + 1) * Scale::kWhite + shift;
            *out = !Transparent(*pixel) && kCells2 * Scale::LumaOf(*pixel) < level ? kLit : kUnlit;
        }
        rows.Done(y);
    }
}

// Each row worked left to right, or with `serpentine` every other one right to left with the kernel mirrored: a
// flat grey then no longer lines its dots up into the diagonal "worms" that one direction makes. The direction
// and the kernel are known when the row's loop is compiled, so that the shares stay constants.
template <typename Work> void InRowOrder(std::int32_t height, bool serpentine, const Work& work) {
    for (std::int32_t y = 0; y < height; ++y) {
        if (serpentine && y % 2 == 1) {
            work(y, std::integral_constant<int, -1>{});
        } else {
            work(y, std::integral_constant<int, 1>{});
        }
    }
}

// Error diffusion of the luma against the threshold. A transparent pixel is unlit and hands nothing on; the error
// that reached it is dropped.
template <typename Scale, const Kernel& K, typename Rows>
void DiffuseMono(const ColourImage& image, int threshold, bool serpentine, Rows& rows) {
    const int decision = Scale::Of(threshold);
    // Held apart from the image: the indices written could otherwise be its fields, to be read again each pixel.
    const std::int32_t width = image.width;
    const Rgba* pixels = image.pixels.data();
    ErrorRows errors(width, 1);
    InRowOrder(image.height, serpentine, [&](std::int32_t y, auto step) {
        const Kernel& kernel = step > 0 ? K : kMirrored<K>;
        const std::size_t first = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::uint8_t* row = rows.Row(static_cast<std::size_t>(y));
        for (std::int32_t i = 0; i < width; ++i) {
            const std::int32_t x = step > 0 ? i : width - 1 - i;
            const Rgba pixel = pixels[first + static_cast<std::size_t>(x)];
            if (Transparent(pixel)) {
                row[x] = kUnlit;
                continue;
            }
            const int value = Scale::LumaOf(pixel) + *errors.At(x);
            const bool lit = value < decision;
            row[x] = lit ? kLit : kUnlit;
            const int error = value - (lit ? 0 : Scale::kWhite);
            errors.Spread(kernel, x, &error);
        }
        rows.Done(static_cast<std::size_t>(y));
        errors.NextRow();
    });
}

// Where the conversions put each row of their output: rows.Row(y) is where row y goes (width values a pixel's
// channels), and rows.Done(y) is called once it is whole. The whole picture's rows one after another in one block:
struct InBlock {
    std::uint8_t* out;
    std::size_t stride;
    std::uint8_t* Row(std::size_t y) const { return out + y * stride; }
    void Done(std::size_t) const {}
};

template <typename Scale, typename Rows>
void ConvertMono(const ColourImage& image, const MonoOptions& options, Rows& rows) {
    switch (options.dither) {
    case Dither::None: {
        const int level = Scale::Of(options.threshold);
        const std::size_t width = static_cast<std::size_t>(image.width);
        const Rgba* pixel = image.pixels.data();
        for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
            std::uint8_t* out = rows.Row(y);
            for (std::size_t x = 0; x < width; ++x, ++pixel) {
                out[x] = !Transparent(*pixel) && Scale::LumaOf(*pixel) < level ? kLit : kUnlit;
            }
            rows.Done(y);
        }
        break;
    }
    case Dither::FloydSteinberg:
        DiffuseMono<Scale, kFloydSteinberg>(image, options.threshold, options.serpentine, rows);
        break;
    case Dither::Atkinson:
        DiffuseMono<Scale, kAtkinson>(image, options.threshold, options.serpentine, rows);
        break;
    case Dither::Bayer4:
        OrderedDither<Scale>(image, options.threshold, kBayer4, rows);
        break;
    case Dither::Bayer8:
        OrderedDither<Scale>(image, options.threshold, kBayer8, rows);
        break;
    }
}

// The nearest palette colour by squared RGB distance, ties to the lowest index. The colours are sorted along the
// channel in which they spread widest; the search starts where the wanted colour would stand in that order and
// walks outwards both ways, each way stopping once the distance along that channel alone exceeds the best found.
// For a palette spread over the whole cube, most searches stop long before they have seen every colour.
class NearestColour {
public:
    explicit NearestColour(const ColourTable& palette) {
        std::array<int, 3> lowest = {255, 255, 255};
        std::array<int, 3> highest = {0, 0, 0};
        for (std::size_t i = 0; i < palette.count; ++i) {
            const auto channels = Channels(palette.entries[i]);
            for (std::size_t c = 0; c < 3; ++c) {
                lowest[c] = std::min(lowest[c], channels[c]);
                highest[c] = std::max(highest[c], channels[c]);
            }
        }
        for (std::size_t c = 1; c < 3; ++c) {
            if (highest[c] - lowest[c] > highest[axis_] - lowest[axis_]) {
                axis_ = c;
            }
        }
        for (std::size_t i = 0; i < palette.count; ++i) {
            const auto channels = Channels(palette.entries[i]);
            entries_.push_back({channels, static_cast<std::uint8_t>(i)});
        }
        std::stable_sort(entries_.begin(), entries_.end(),
                         [&](const Entry& a, const Entry& b) { return a.channels[axis_] < b.channels[axis_]; });
    }

    std::uint8_t Find(const std::array<int, 3>& wanted) const {
        const auto key = wanted[axis_];
        const auto start =
            static_cast<std::ptrdiff_t>(std::lower_bound(entries_.begin(), entries_.end(), key,
                                                         [&](const Entry& e, int k) { return e.channels[axis_] < k; }) -
                                        entries_.begin());
        int best = std::numeric_limits<int>::max();
        std::uint8_t bestIndex = 255;
        const auto consider = [&](const Entry& e) {
            const int along = e.channels[axis_] - key;
            if (along * along > best) {
                return false;
            }
            const int distance = Distance(e.channels, wanted);
            if (distance < best || (distance == best && e.index < bestIndex)) {
                best = distance;
                bestIndex = e.index;
            }
            return true;
        };
        const auto size = static_cast<std::ptrdiff_t>(entries_.size());
        for (std::ptrdiff_t i = start; i < size && consider(entries_[static_cast<std::size_t>(i)]); ++i) {
        }
        for (std::ptrdiff_t i = start - 1; i >= 0 && consider(entries_[static_cast<std::size_t>(i)]); --i) {
        }
        return bestIndex;
    }

    static std::array<int, 3> Channels(Rgb colour) { return {colour.red, colour.green, colour.blue}; }

    static int Distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
        int sum = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            sum += (a[c] - b[c]) * (a[c] - b[c]);
        }
        return sum;
    }

private:
    struct Entry {
        std::array<int, 3> channels;
        std::uint8_t index;
    };
    std::size_t axis_ = 0;
    std::vector<Entry> entries_;
};

// Error diffusion on each channel, in the scale's units. The wanted colour is clamped to the scale's reach before
// the search, and the error is taken from the clamped colour, so that a run of colours outside the palette's range
// cannot pile up error without bound and smear it far across the picture. The nearest colour is looked for by
// code values, the wanted light taken back to the code nearest it.
template <typename Scale>
void DiffusePalette(const ColourImage& image, const ColourTable& palette, const NearestColour& nearest,
                    const PaletteOptions& options, std::uint8_t* out) {
    std::array<std::pair<int, int>, 3> reach{};
    for (std::size_t c = 0; c < 3; ++c) {
        int darkest = Scale::kWhite;
        int lightest = 0;
        for (std::size_t i = 0; i < palette.count; ++i) {
            const int value = Scale::Of(NearestColour::Channels(palette.entries[i])[c]);
            darkest = std::min(darkest, value);
            lightest = std::max(lightest, value);
        }
        reach[c] = Scale::Reach(darkest, lightest);
    }
    const std::int32_t width = image.width;
    const Rgba* pixels = image.pixels.data();
    const std::uint8_t transparentIndex = options.transparentIndex;
    ErrorRows errors(width, 3);
    InRowOrder(image.height, options.serpentine, [&](std::int32_t y, auto step) {
        const Kernel& kernel = step > 0 ? kFloydSteinberg : kMirrored<kFloydSteinberg>;
        const std::size_t first = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::uint8_t* row = out + first;
        for (std::int32_t i = 0; i < width; ++i) {
            const std::int32_t x = step > 0 ? i : width - 1 - i;
            const Rgba pixel = pixels[first + static_cast<std::size_t>(x)];
            if (Transparent(pixel)) {
                row[x] = transparentIndex;
                continue;
            }
            const int* gathered = errors.At(x);
            const auto source = NearestColour::Channels({pixel.red, pixel.green, pixel.blue});
            std::array<int, 3> wanted{};
            std::array<int, 3> code{};
            for (std::size_t c = 0; c < 3; ++c) {
                wanted[c] = Scale::Clamp(Scale::Of(source[c]) + gathered[c], reach[c]);
                code[c] = Scale::Code(wanted[c]);
            }
            const std::uint8_t index = nearest.Find(code);
            row[x] = index;
            const auto chosen = NearestColour::Channels(palette.entries[index]);
            std::array<int, 3> error{};
            for (std::size_t c = 0; c < 3; ++c) {
                error[c] = wanted[c] - Scale::Of(chosen[c]);
            }
            errors.Spread(kernel, x, error.data());
        }
        errors.NextRow();
    });
}

// ---- the panel modules: levels of grey or of each colour channel ----

// A level's code value: its bits repeated down to the lowest bit, so that the lowest level is black, the highest
// white, and dropping the low bits of a level's code gives the level again.
constexpr int ExpandLevel(int level, int bits) {
    if (bits >= 8) {
        return level;
    }
    int code = 0;
    for (int shift = 8 - bits; shift > -bits; shift -= bits) {
        code |= shift >= 0 ? level << shift : level >> -shift;
    }
    return code;
}
static_assert(ExpandLevel(31, 5) == 255 && ExpandLevel(16, 5) == 132 && ExpandLevel(1, 2) == 85 &&
              ExpandLevel(5, 3) == 182 && ExpandLevel(1, 1) == 255);

// The levels of one channel in a scale's units, and the one nearest a wanted value.
template <typename Scale> class Levels {
public:
    explicit Levels(int bits) : bits_(bits), count_(1 << bits) {
        for (int q = 0; q < count_; ++q) {
            value_[static_cast<std::size_t>(q)] = Scale::Of(ExpandLevel(q, bits));
        }
    }

    int Count() const { return count_; }
    int Value(int level) const { return value_[static_cast<std::size_t>(level)]; }

    // The level nearest `wanted` (within the scale's range), the darker of two as near.
    int Nearest(int wanted) const {
        const int guess = Scale::Code(std::clamp(wanted, 0, Scale::kWhite)) >> (8 - bits_);
        int best = guess;
        for (int q = std::max(guess - 1, 0); q <= std::min(guess + 1, count_ - 1); ++q) {
            if (std::abs(Value(q) - wanted) < std::abs(Value(best) - wanted) ||
                (std::abs(Value(q) - wanted) == std::abs(Value(best) - wanted) && q < best)) {
                best = q;
            }
        }
        return best;
    }

    // The level at or below `value` (within the scale's range): the start of the step it lies in.
    int Below(int value) const {
        int q = Nearest(value);
        while (q > 0 && Value(q) > value) {
            --q;
        }
        while (q + 1 < count_ && Value(q + 1) <= value) {
            ++q;
        }
        return q;
    }

private:
    int bits_;
    int count_;
    std::array<int, 256> value_{};
};

// Over the background in proportion to alpha, in code values: the usual "over".
inline std::uint8_t Over(std::uint8_t value, std::uint8_t background, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((value * alpha + background * (255 - alpha) + 127) / 255);
}
inline Rgba Composited(Rgba pixel, Rgb background) {
    if (pixel.alpha == 255) {
        return pixel;
    }
    return {Over(pixel.red, background.red, pixel.alpha), Over(pixel.green, background.green, pixel.alpha),
            Over(pixel.blue, background.blue, pixel.alpha), 255};
}

// What a panel's grey or colour pixel starts from, channel by channel in the scale's units: the brightness
// (inverted when asked) or the three colours, over the background.
template <typename Scale> struct ChannelsOf {
    int count;
    bool invert;
    Rgb background;

    void operator()(Rgba pixel, int* values) const {
        const Rgba shown = Composited(pixel, background);
        if (count == 1) {
            const int luma = Scale::LumaOf(shown);
            values[0] = invert ? Scale::kWhite - luma : luma;
        } else {
            values[0] = Scale::Of(shown.red);
            values[1] = Scale::Of(shown.green);
            values[2] = Scale::Of(shown.blue);
        }
    }
};

template <typename Scale>
void ReduceLevels(const ColourImage& image, const Packing& packing, bool grey, const PanelOptions& options,
                  const PanelRows& rows) {
    const int count = grey ? 1 : 3;
    std::array<Levels<Scale>, 3> levels{Levels<Scale>(packing.channelBits[0]),
                                        Levels<Scale>(grey ? 8 : packing.channelBits[1]),
                                        Levels<Scale>(grey ? 8 : packing.channelBits[2])};
    const ChannelsOf<Scale> channelsOf{count, options.invert, options.background};
    const std::size_t width = static_cast<std::size_t>(image.width);
    const auto channels = static_cast<std::size_t>(count);
    std::vector<std::uint8_t> row(width * channels);
    const Rgba* pixels = image.pixels.data();

    if (options.dither == Dither::None) {
        // Low bits dropped from the code values, as the panels' data sheets do.
        std::array<int, 3> shifts{};
        for (std::size_t c = 0; c < channels; ++c) {
            shifts[c] = 8 - packing.channelBits[c];
        }
        const ChannelsOf<CodeScale> codes{count, options.invert, options.background};
        for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
            std::uint8_t* out = row.data();
            for (std::size_t x = 0; x < width; ++x, ++pixels) {
                int values[3];
                codes(*pixels, values);
                for (std::size_t c = 0; c < channels; ++c) {
                    *out++ = static_cast<std::uint8_t>(values[c] >> shifts[c]);
                }
            }
            rows(y, row.data());
        }
        return;
    }

    if (!RowOf(options.dither).diffuses) {
        // Ordered: within the step a value lies in, the next level up where it lies further than the cell's part.
        const bool eight = options.dither == Dither::Bayer8;
        const int side = eight ? 8 : 4;
        const int cells2 = 2 * side * side;
        for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
            std::uint8_t* out = row.data();
            for (std::size_t x = 0; x < width; ++x, ++pixels) {
                const int cell = eight ? kBayer8[y % 8][x % 8] : kBayer4[y % 4][x % 4];
                int values[3];
                channelsOf(*pixels, values);
                for (std::size_t c = 0; c < channels; ++c) {
                    const Levels<Scale>& steps = levels[c];
                    const int q = steps.Below(values[c]);
                    const bool up = q + 1 < steps.Count() && (values[c] - steps.Value(q)) * cells2 >=
                                                                 (2 * cell + 1) * (steps.Value(q + 1) - steps.Value(q));
                    *out++ = static_cast<std::uint8_t>(up ? q + 1 : q);
                }
            }
            rows(y, row.data());
        }
        return;
    }

    // Error diffusion: each channel's error handed on within the scale's range.
    const Kernel& forward = options.dither == Dither::Atkinson ? kAtkinson : kFloydSteinberg;
    const Kernel& backward = options.dither == Dither::Atkinson ? kMirrored<kAtkinson> : kMirrored<kFloydSteinberg>;
    ErrorRows errors(image.width, count);
    InRowOrder(image.height, options.serpentine, [&](std::int32_t y, auto step) {
        const Kernel& kernel = step > 0 ? forward : backward;
        const std::size_t first = static_cast<std::size_t>(y) * width;
        for (std::int32_t i = 0; i < image.width; ++i) {
            const std::int32_t x = step > 0 ? i : image.width - 1 - i;
            int values[3];
            channelsOf(pixels[first + static_cast<std::size_t>(x)], values);
            const int* gathered = errors.At(x);
            int error[3];
            std::uint8_t* out = row.data() + static_cast<std::size_t>(x) * channels;
            for (std::size_t c = 0; c < channels; ++c) {
                const int wanted = std::clamp(values[c] + gathered[c], 0, Scale::kWhite);
                const int q = levels[c].Nearest(wanted);
                out[c] = static_cast<std::uint8_t>(q);
                error[c] = wanted - levels[c].Value(q);
            }
            errors.Spread(kernel, x, error);
        }
        rows(static_cast<std::size_t>(y), row.data());
        errors.NextRow();
    });
}

// Hands each row of lit (0) and unlit (255) dots on, inverted where asked but never where transparent.
struct MonoRowsOut {
    const ColourImage& image;
    bool invert;
    const PanelRows& rows;
    std::vector<std::uint8_t> row;

    std::uint8_t* Row(std::size_t) { return row.data(); }
    void Done(std::size_t y) {
        if (invert) {
            const Rgba* pixels = image.pixels.data() + y * static_cast<std::size_t>(image.width);
            for (std::size_t x = 0; x < row.size(); ++x) {
                if (!Transparent(pixels[x])) {
                    row[x] = row[x] == kLit ? kUnlit : kLit;
                }
            }
        }
        rows(y, row.data());
    }
};

} // namespace

std::uint8_t ExpandedLevel(int level, int bits) {
    return static_cast<std::uint8_t>(ExpandLevel(level, bits));
}

void ReducePanel(const ColourImage& image, Module module, const PanelOptions& options, const PanelRows& rows) {
    const ModuleRow& row = RowOf(module);
    if (row.Indexed()) {
        throw std::invalid_argument("the color and mono modules are laid out from palette indices");
    }
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        throw std::invalid_argument("a picture's pixels do not match its size");
    }
    if (row.kind == PixelKind::MonoRows) {
        MonoOptions mono;
        mono.threshold = options.threshold;
        mono.dither = options.dither;
        mono.linear = options.linear;
        mono.serpentine = options.serpentine;
        MonoRowsOut out{image, options.invert, rows, std::vector<std::uint8_t>(static_cast<std::size_t>(image.width))};
        if (options.linear) {
            ConvertMono<LightScale>(image, mono, out);
        } else {
            ConvertMono<CodeScale>(image, mono, out);
        }
        return;
    }
    const bool grey = row.kind == PixelKind::Grey;
    if (options.linear) {
        ReduceLevels<LightScale>(image, row.packing, grey, options, rows);
    } else {
        ReduceLevels<CodeScale>(image, row.packing, grey, options, rows);
    }
}

std::uint16_t Light(std::uint8_t code) {
    return kLight[code];
}

std::uint8_t Luma(Rgba pixel) {
    return static_cast<std::uint8_t>((299 * pixel.red + 587 * pixel.green + 114 * pixel.blue + 500) / 1000);
}

Picture ToMonoIndices(const ColourImage& image, const MonoOptions& options, PictureStore store) {
    CheckFitsStore(image);
    if (options.threshold < 1 || options.threshold > 255) {
        throw std::invalid_argument("the threshold must be 1 to 255, not " + std::to_string(options.threshold));
    }
    InBlock rows{store.data(), static_cast<std::size_t>(image.width)};
    if (options.linear) {
        ConvertMono<LightScale>(image, options, rows);
    } else {
        ConvertMono<CodeScale>(image, options, rows);
    }
    if (options.invert) {
        // What the picture shows is swapped, never its transparent parts: an icon on a clear background keeps the
        // background dark.
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            if (!Transparent(image.pixels[i])) {
                store[i] = store[i] == kLit ? kUnlit : kLit;
            }
        }
    }
    // Every index the layout can tell apart stands for the colour it shows: 255 unlit (white), the rest lit.
    ColourTable colours;
    colours.count = 256;
    colours.entries.fill(Rgb{0, 0, 0});
    colours.entries[kUnlit] = Rgb{255, 255, 255};
    return InStore(image, store, colours);
}

Picture ToPaletteIndices(const ColourImage& image, const ColourTable& palette, const PaletteOptions& options,
                         PictureStore store) {
    CheckFitsStore(image);
    if (palette.count < 1 || palette.count > palette.entries.size()) {
        throw std::invalid_argument("a palette must have 1 to 256 colours, not " + std::to_string(palette.count));
    }
    if (!RowOf(options.dither).palette) {
        throw std::invalid_argument("a palette is dithered by Floyd-Steinberg or not at all");
    }
    const NearestColour nearest(palette);
    std::uint8_t* out = store.data();
    if (options.dither == Dither::None) {
        for (const Rgba pixel : image.pixels) {
            *out++ = Transparent(pixel) ? options.transparentIndex
                                        : nearest.Find(NearestColour::Channels({pixel.red, pixel.green, pixel.blue}));
        }
    } else if (options.linear) {
        DiffusePalette<LightScale>(image, palette, nearest, options, out);
    } else {
        DiffusePalette<CodeScale>(image, palette, nearest, options, out);
    }
    return InStore(image, store, palette);
}

void InvertMono(std::span<std::uint8_t> indices) {
    for (std::uint8_t& index : indices) {
        index = index == kUnlit ? kLit : kUnlit;
    }
}

} // namespace dotforge
