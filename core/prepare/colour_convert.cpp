#include "core/prepare/colour_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

// Every step here is integer arithmetic whose result C++ defines (division truncates towards zero), so a picture
// converts to the same bytes with every compiler, at every optimisation level and on every platform.

namespace dotforge {

namespace {

constexpr std::uint8_t kLit = 0;
constexpr std::uint8_t kUnlit = 255;

bool Transparent(Rgba pixel) {
    return pixel.alpha < 128;
}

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

// Cell m of an N x N matrix stands for the level (2m + 1) * 255 / (2 N N): the levels lie evenly over 0 to 255
// with half a step at each end, so a uniform grey g leaves round(g N N / 255) of every N x N cells unlit and keeps
// its tone within half a step. The threshold moves every level by as much as it lies away from 128. Compared
// multiplied through by 2 N N, in whole numbers.
template <std::size_t N>
void OrderedDither(const ColourImage& image, int threshold, const std::array<std::array<int, N>, N>& matrix,
                   std::uint8_t* out) {
    constexpr int kCells2 = static_cast<int>(2 * N * N);
    for (std::int32_t y = 0; y < image.height; ++y) {
        const auto& row = matrix[static_cast<std::size_t>(y) % N];
        for (std::int32_t x = 0; x < image.width; ++x, ++out) {
            const Rgba pixel = image.At(x, y);
            const int level = (2 * row[static_cast<std::size_t>(x) % N] + 1) * 255 + kCells2 * (threshold - 128);
            *out = !Transparent(pixel) && kCells2 * Luma(pixel) < level ? kLit : kUnlit;
        }
    }
}

// Error diffusion of the luma against the threshold, rows left to right. A transparent pixel is unlit and hands
// nothing on; the error that reached it is dropped.
void DiffuseMono(const ColourImage& image, int threshold, const Kernel& kernel, std::uint8_t* out) {
    ErrorRows errors(image.width, 1);
    for (std::int32_t y = 0; y < image.height; ++y, errors.NextRow()) {
        for (std::int32_t x = 0; x < image.width; ++x, ++out) {
            const Rgba pixel = image.At(x, y);
            if (Transparent(pixel)) {
                *out = kUnlit;
                continue;
            }
            const int value = Luma(pixel) + *errors.At(x);
            const bool lit = value < threshold;
            *out = lit ? kLit : kUnlit;
            const int error = value - (lit ? 0 : 255);
            errors.Spread(kernel, x, &error);
        }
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

} // namespace

std::uint8_t Luma(Rgba pixel) {
    return static_cast<std::uint8_t>((299 * pixel.red + 587 * pixel.green + 114 * pixel.blue + 500) / 1000);
}

Picture ToMonoIndices(const ColourImage& image, const MonoOptions& options, PictureStore store) {
    CheckFitsStore(image);
    if (options.threshold < 1 || options.threshold > 255) {
        throw std::invalid_argument("the threshold must be 1 to 255, not " + std::to_string(options.threshold));
    }
    std::uint8_t* out = store.data();
    switch (options.dither) {
    case Dither::None:
        for (const Rgba pixel : image.pixels) {
            *out++ = !Transparent(pixel) && Luma(pixel) < options.threshold ? kLit : kUnlit;
        }
        break;
    case Dither::FloydSteinberg:
        DiffuseMono(image, options.threshold, kFloydSteinberg, out);
        break;
    case Dither::Atkinson:
        DiffuseMono(image, options.threshold, kAtkinson, out);
        break;
    case Dither::Bayer4:
        OrderedDither(image, options.threshold, kBayer4, out);
        break;
    case Dither::Bayer8:
        OrderedDither(image, options.threshold, kBayer8, out);
        break;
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
        return InStore(image, store, palette);
    }
    // Floyd-Steinberg on each channel. The wanted colour is clamped to 0..255 before the search, and the error is
    // taken from the clamped colour, so that a run of colours outside the palette's range cannot pile up error
    // without bound and smear it far across the picture.
    ErrorRows errors(image.width, 3);
    for (std::int32_t y = 0; y < image.height; ++y, errors.NextRow()) {
        for (std::int32_t x = 0; x < image.width; ++x, ++out) {
            const Rgba pixel = image.At(x, y);
            if (Transparent(pixel)) {
                *out = options.transparentIndex;
                continue;
            }
            const int* gathered = errors.At(x);
            const auto source = NearestColour::Channels({pixel.red, pixel.green, pixel.blue});
            std::array<int, 3> wanted{};
            for (std::size_t c = 0; c < 3; ++c) {
                wanted[c] = std::clamp(source[c] + gathered[c], 0, 255);
            }
            const std::uint8_t index = nearest.Find(wanted);
            *out = index;
            const auto chosen = NearestColour::Channels(palette.entries[index]);
            std::array<int, 3> error{};
            for (std::size_t c = 0; c < 3; ++c) {
                error[c] = wanted[c] - chosen[c];
            }
            errors.Spread(kFloydSteinberg, x, error.data());
        }
    }
    return InStore(image, store, palette);
}

void InvertMono(std::span<std::uint8_t> indices) {
    for (std::uint8_t& index : indices) {
        index = index == kUnlit ? kLit : kUnlit;
    }
}

} // namespace dotforge
