// Small pictures in colour for the tests, drawn pixel by pixel.
#pragma once

#include "core/prepare/colour_image.h"

#include <cstdint>
#include <functional>

namespace dotforge::testing {

inline ColourImage Image(std::int32_t width, std::int32_t height, const std::function<Rgba(int x, int y)>& pixel) {
    ColourImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(pixel(x, y));
        }
    }
    return image;
}

} // namespace dotforge::testing
