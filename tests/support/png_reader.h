// Reading a PNG back in the tests, with libpng's own simplified reader, as a viewer would.
#pragma once

#include "support/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace dotforge::testing {

struct DecodedRgb {
    int width = 0, height = 0, colourType = -1, bitDepth = 0;
    std::vector<std::uint8_t> rgb;
};

// libpng's own reader, as a viewer would read the file: any PNG as 8-bit RGB, with the header's colour type
// and depth as stored.
inline DecodedRgb ReadRgbPng(const std::vector<std::uint8_t>& file) {
    DecodedRgb out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << image.message;
        return out;
    }
    const PngChunk ihdr = FindChunk(file, "IHDR");
    out.bitDepth = file[ihdr.at + 8 + 8];
    out.colourType = file[ihdr.at + 8 + 9];
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << image.message;
    }
    return out;
}

} // namespace dotforge::testing
