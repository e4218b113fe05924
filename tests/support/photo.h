// A photo-like picture in true colour, drawn in code so that the tests, the benchmarks and the README's
// pictures need no photo file: a lit sphere and its shadow on a floor of tiles under an evening sky, with a
// little grain. Every grey from black to white occurs, in smooth runs and sharp edges, which is what
// thresholds and dithering are judged on.
#pragma once

#include "core/inspect/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dotforge::testing {

inline RgbImage PhotoLike(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    const double horizon = height * 0.58;
    const double cx = width * 0.42, cy = height * 0.45, radius = std::min(width, height) * 0.3;
    std::uint32_t grain = 2463534242u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double r, g, b;
            if (y < horizon) { // sky: deep blue above, warm near the horizon
                const double t = y / horizon;
                r = 40 + 200 * t;
                g = 60 + 120 * t;
                b = 140 + 60 * (1 - t);
            } else { // tiles, darker far away
                const double depth = (y - horizon) / (height - horizon);
                const int u = static_cast<int>(std::floor((x - width / 2.0) / (8 + 40 * depth)));
                const int v = static_cast<int>(std::floor(6 / (depth + 0.05)));
                const double tile = ((u + v) & 1) ? 200 : 90;
                r = g = b = tile * (0.35 + 0.65 * depth);
                // The sphere's shadow, an ellipse on the floor.
                const double sx = (x - cx - radius * 0.5) / (radius * 1.1), sy = (y - height * 0.85) / (radius * 0.25);
                if (sx * sx + sy * sy < 1) {
                    r *= 0.45, g *= 0.45, b *= 0.5;
                }
            }
            const double dx = (x - cx) / radius, dy = (y - cy) / radius;
            if (dx * dx + dy * dy < 1) { // the sphere, lit from the upper left
                const double dz = std::sqrt(1 - dx * dx - dy * dy);
                const double light = std::max(0.0, (-0.5 * dx - 0.6 * dy + 0.62 * dz));
                const double shine = std::pow(std::max(0.0, light), 24) * 200;
                r = 30 + 190 * light + shine;
                g = 20 + 70 * light + shine;
                b = 20 + 40 * light + shine;
            }
            grain ^= grain << 13, grain ^= grain >> 17, grain ^= grain << 5;
            const double noise = static_cast<double>(grain % 9) - 4;
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
            image.rgb[at] = static_cast<std::uint8_t>(std::clamp(r + noise, 0.0, 255.0));
            image.rgb[at + 1] = static_cast<std::uint8_t>(std::clamp(g + noise, 0.0, 255.0));
            image.rgb[at + 2] = static_cast<std::uint8_t>(std::clamp(b + noise, 0.0, 255.0));
        }
    }
    return image;
}

} // namespace dotforge::testing
