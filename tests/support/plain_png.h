// libpng's own reading of a palette or greyscale PNG, as plainly as it reads indices: what the PNG intake is
// held to by its fuzz target, and what it is measured against in the benchmarks.
#pragma once

#include "core/picture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dotforge::testing {

struct PlainPicture {
    png_uint_32 width = 0, height = 0;
    int colourType = 0;
    std::array<png_color, 256> palette{};
    int paletteSize = 0;
    std::array<std::uint8_t, kBufferSize> indices{};
};

struct Input {
    const std::vector<std::uint8_t>* file;
    std::size_t at;
};

// The file decoded the plain way, with libpng's full reader to its end: small depths unpacked to a byte a pixel,
// the interlaced passes put together, nothing else changed, so each byte is the palette index or the grey
// value. False when libpng refuses the file or the picture does not fit the buffer. Nothing with a destructor
// lives between setjmp and longjmp.
inline bool DecodePlainly(const std::vector<std::uint8_t>& file, PlainPicture& out) {
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    static std::array<png_bytep, kMaxHeight> rows;
    Input input{&file, 0};
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, [](png_structp p, png_bytep data, std::size_t length) {
        auto& in = *static_cast<Input*>(png_get_io_ptr(p));
        if (in.file->size() - in.at < length) {
            png_error(p, "read past the end");
        }
        std::memcpy(data, in.file->data() + in.at, length);
        in.at += length;
    });
    png_read_info(png, info);
    int bitDepth = 0, interlace = 0;
    png_get_IHDR(png, info, &out.width, &out.height, &bitDepth, &out.colourType, &interlace, nullptr, nullptr);
    if (out.width > kMaxWidth || out.height > kMaxHeight || bitDepth > 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != out.width) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (png_uint_32 y = 0; y < out.height; ++y) {
        rows[y] = out.indices.data() + static_cast<std::size_t>(y) * out.width;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_colorp palette = nullptr;
    if (png_get_PLTE(png, info, &palette, &out.paletteSize) == PNG_INFO_PLTE) {
        std::copy(palette, palette + std::min(out.paletteSize, 256), out.palette.begin());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Whether the picture is the one libpng's plain reading gives for the file: its size, its indices, and for a
// palette picture its colours.
inline bool SameAsPlain(const std::vector<std::uint8_t>& file, const Picture& p) {
    static PlainPicture plain;
    if (!DecodePlainly(file, plain) || plain.width != static_cast<png_uint_32>(p.width) ||
        plain.height != static_cast<png_uint_32>(p.height) ||
        !std::equal(p.indices.begin(), p.indices.end(), plain.indices.begin())) {
        return false;
    }
    if (plain.colourType != PNG_COLOR_TYPE_PALETTE) {
        return true;
    }
    if (p.colours.count != static_cast<std::size_t>(plain.paletteSize)) {
        return false;
    }
    for (std::size_t i = 0; i < p.colours.count; ++i) {
        const png_color& c = plain.palette[i];
        if (p.colours.entries[i] != Rgb{c.red, c.green, c.blue}) {
            return false;
        }
    }
    return true;
}

} // namespace dotforge::testing
