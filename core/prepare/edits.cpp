#include "core/prepare/colour_image.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace dotforge {

namespace {

template <typename Cell> void CheckShape(std::int32_t width, std::int32_t height, const std::vector<Cell>& cells) {
    if (width < 0 || height < 0 || cells.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels does not hold " + std::to_string(cells.size()));
    }
}

// Rotation and mirroring move cells and never look into them: one body for colours and for indices. `Cells` names
// the grid's member that holds them.
template <typename Grid, auto Cells> Grid Rotated(const Grid& grid, Rotation rotation) {
    CheckShape(grid.width, grid.height, grid.*Cells);
    if (rotation == Rotation::None) {
        return grid;
    }
    const std::size_t w = static_cast<std::size_t>(grid.width);
    const std::size_t h = static_cast<std::size_t>(grid.height);
    const bool quarter = rotation != Rotation::Half;
    Grid turned;
    turned.width = quarter ? grid.height : grid.width;
    turned.height = quarter ? grid.width : grid.height;
    auto& into = turned.*Cells;
    into.resize((grid.*Cells).size());
    const std::size_t turnedWidth = static_cast<std::size_t>(turned.width);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            // Where the cell at (x, y) lands: a clockwise quarter turn sends the left column to the top row.
            std::size_t tx = 0;
            std::size_t ty = 0;
            switch (rotation) {
            case Rotation::Clockwise90:
                tx = h - 1 - y;
                ty = x;
                break;
            case Rotation::Half:
                tx = w - 1 - x;
                ty = h - 1 - y;
                break;
            case Rotation::Clockwise270:
                tx = y;
                ty = w - 1 - x;
                break;
            case Rotation::None:
                break;
            }
            into[ty * turnedWidth + tx] = (grid.*Cells)[y * w + x];
        }
    }
    return turned;
}

template <typename Grid, auto Cells> Grid Flipped(const Grid& grid, Mirror mirror) {
    CheckShape(grid.width, grid.height, grid.*Cells);
    if (mirror == Mirror::None) {
        return grid;
    }
    const std::size_t w = static_cast<std::size_t>(grid.width);
    const std::size_t h = static_cast<std::size_t>(grid.height);
    Grid flipped = grid;
    auto& into = flipped.*Cells;
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t from = mirror == Mirror::Horizontal ? y * w + (w - 1 - x) : (h - 1 - y) * w + x;
            into[y * w + x] = (grid.*Cells)[from];
        }
    }
    return flipped;
}

// Where one side of the picture falls on the other side's pixels. Along a side of `from` source pixels scaled to
// `to` new ones, both are put on a common grid of from * to steps: source pixel i covers steps [i to, (i + 1) to),
// new pixel j covers [j from, (j + 1) from). A new pixel therefore covers `from` steps in all, and each source
// pixel it touches weighs the steps the two share: whole numbers, so the mean below is exact.
struct Coverage {
    std::int32_t first = 0;            // the first source pixel a new pixel touches
    std::vector<std::int64_t> weights; // the steps it shares with first, first + 1, ...
};

std::vector<Coverage> Covering(std::int32_t from, std::int32_t to) {
    std::vector<Coverage> cover(static_cast<std::size_t>(to));
    const std::int64_t f = from;
    const std::int64_t t = to;
    for (std::int64_t j = 0; j < t; ++j) {
        const std::int64_t begin = j * f;
        const std::int64_t end = begin + f;
        Coverage& c = cover[static_cast<std::size_t>(j)];
        c.first = static_cast<std::int32_t>(begin / t);
        for (std::int64_t i = c.first; i * t < end; ++i) {
            c.weights.push_back(std::min(end, (i + 1) * t) - std::max(begin, i * t));
        }
    }
    return cover;
}

// The size the picture is scaled to: the longer side, relative to the box, fills the box exactly, and the other
// keeps the ratio, rounded to the nearest whole pixel (halves up) and never below one.
std::pair<std::int32_t, std::int32_t> FittedSize(std::int64_t w, std::int64_t h, std::int64_t width,
                                                 std::int64_t height) {
    if (w * height >= h * width) { // the width is what limits
        return {static_cast<std::int32_t>(width),
                static_cast<std::int32_t>(std::max<std::int64_t>(1, (2 * h * width + w) / (2 * w)))};
    }
    return {static_cast<std::int32_t>(std::max<std::int64_t>(1, (2 * w * height + h) / (2 * h))),
            static_cast<std::int32_t>(height)};
}

} // namespace

ColourImage FitWithin(const ColourImage& image, std::int32_t width, std::int32_t height) {
    CheckShape(image.width, image.height, image.pixels);
    if (width < 1 || height < 1) {
        throw std::invalid_argument("a picture cannot be fitted within " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels");
    }
    if (image.width <= width && image.height <= height) {
        return image;
    }
    if (image.width == 0 || image.height == 0) {
        // No pixels to average and no ratio to keep: only the sides are brought within the box.
        ColourImage empty;
        empty.width = std::min(image.width, width);
        empty.height = std::min(image.height, height);
        return empty;
    }
    const auto [newWidth, newHeight] = FittedSize(image.width, image.height, width, height);
    const std::vector<Coverage> columns = Covering(image.width, newWidth);
    const std::vector<Coverage> rows = Covering(image.height, newHeight);

    ColourImage fitted;
    fitted.width = newWidth;
    fitted.height = newHeight;
    fitted.pixels.resize(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight));
    // A new pixel covers image.width x image.height steps of the common grid; its channels are the weighted sums
    // divided by that, rounded half up. A sum is at most 255 times the source's pixel count: far inside 64 bits.
    const std::int64_t area = static_cast<std::int64_t>(image.width) * image.height;
    std::vector<std::array<std::int64_t, 4>> sums(static_cast<std::size_t>(newWidth));
    for (std::int32_t ny = 0; ny < newHeight; ++ny) {
        sums.assign(sums.size(), {});
        const Coverage& rowCover = rows[static_cast<std::size_t>(ny)];
        for (std::size_t r = 0; r < rowCover.weights.size(); ++r) {
            const std::int32_t y = rowCover.first + static_cast<std::int32_t>(r);
            // The source row's pixels summed across, one sum per new column, then weighed by the row's share.
            for (std::int32_t nx = 0; nx < newWidth; ++nx) {
                const Coverage& columnCover = columns[static_cast<std::size_t>(nx)];
                std::array<std::int64_t, 4> across{};
                for (std::size_t k = 0; k < columnCover.weights.size(); ++k) {
                    const Rgba p = image.At(columnCover.first + static_cast<std::int32_t>(k), y);
                    const std::int64_t weight = columnCover.weights[k];
                    across[0] += weight * p.red;
                    across[1] += weight * p.green;
                    across[2] += weight * p.blue;
                    across[3] += weight * p.alpha;
                }
                auto& sum = sums[static_cast<std::size_t>(nx)];
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += across[c] * rowCover.weights[r];
                }
            }
        }
        for (std::int32_t nx = 0; nx < newWidth; ++nx) {
            const auto& sum = sums[static_cast<std::size_t>(nx)];
            const auto mean = [&](std::size_t c) {
                return static_cast<std::uint8_t>((2 * sum[c] + area) / (2 * area));
            };
            fitted.pixels[static_cast<std::size_t>(ny) * static_cast<std::size_t>(newWidth) +
                          static_cast<std::size_t>(nx)] = Rgba{mean(0), mean(1), mean(2), mean(3)};
        }
    }
    return fitted;
}

ColourImage Rotate(const ColourImage& image, Rotation rotation) {
    return Rotated<ColourImage, &ColourImage::pixels>(image, rotation);
}

ColourImage Flip(const ColourImage& image, Mirror mirror) {
    return Flipped<ColourImage, &ColourImage::pixels>(image, mirror);
}

IndexGrid Rotate(const IndexGrid& grid, Rotation rotation) {
    return Rotated<IndexGrid, &IndexGrid::indices>(grid, rotation);
}

IndexGrid Flip(const IndexGrid& grid, Mirror mirror) {
    return Flipped<IndexGrid, &IndexGrid::indices>(grid, mirror);
}

} // namespace dotforge
