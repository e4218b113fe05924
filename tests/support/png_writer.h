// A small PNG writer for tests and fuzz seeds, on libpng's write API: every colour type and bit depth, both
// interlace methods, and the raw chunks, so that a test can damage a chunk and fix or break its CRC.
#pragma once

#include <png.h>
#include <zlib.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dotforge::testing {

struct PngLayout {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colourType = PNG_COLOR_TYPE_PALETTE;
    int bitDepth = 8;
    bool interlaced = false;
    int paletteSize = 0; // 0: 2^bitDepth entries (at most 256)
    // Sample of channel c of the pixel in column x of row y, row 0 the top row; for a palette or grey picture
    // the index or grey value, masked to the bit depth. Default: a pattern.
    std::function<std::uint16_t(int x, int y, int c)> sample;
    // The palette's colours in place of the writer's own pattern; paletteSize, when set, still folds the indices.
    // Indices past these colours are written as they are.
    std::vector<png_color> palette;
    // A tRNS chunk: the alpha of the first palette entries, or for grey and RGB pictures the one transparent
    // colour (grey: its first value only), as samples of the bit depth.
    std::vector<std::uint8_t> paletteAlpha;
    std::vector<std::uint16_t> transparentColour;
};

// The default pattern, distinct per position and channel.
inline std::uint16_t PngPattern(int x, int y, int c) {
    return static_cast<std::uint16_t>(x * 7 + y * 13 + c * 5 + 1);
}

inline int PngChannels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The sample the writer stores at (x, y, c): the layout's value masked to the bit depth.
inline std::uint16_t PngSample(const PngLayout& layout, int x, int y, int c) {
    const auto sample = layout.sample ? layout.sample : PngPattern;
    const unsigned mask = layout.bitDepth == 16 ? 0xFFFFu : (1u << layout.bitDepth) - 1u;
    std::uint16_t value = static_cast<std::uint16_t>(sample(x, y, c) & mask);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE && layout.paletteSize > 0) {
        value = static_cast<std::uint16_t>(value % layout.paletteSize);
    }
    return value;
}

inline std::vector<std::uint8_t> MakePng(const PngLayout& layout) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, std::size_t length) {
            auto& bytes = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            bytes.insert(bytes.end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette = layout.palette;
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        const int entries = layout.paletteSize > 0 ? layout.paletteSize : std::min(256, 1 << layout.bitDepth);
        for (int i = 0; layout.palette.empty() && i < entries; ++i) {
            palette.push_back(png_color{static_cast<png_byte>(i * 3), static_cast<png_byte>(255 - i),
                                        static_cast<png_byte>(i * 7)});
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!layout.palette.empty()) {
            png_set_check_for_invalid_index(png, 0);
        }
    }
    if (!layout.paletteAlpha.empty() || !layout.transparentColour.empty()) {
        png_color_16 colour{};
        const auto& t = layout.transparentColour;
        if (!t.empty()) {
            colour.gray = t[0];
            colour.red = t[0];
            colour.green = t.size() > 1 ? t[1] : 0;
            colour.blue = t.size() > 2 ? t[2] : 0;
        }
        std::vector<png_byte> alpha(layout.paletteAlpha.begin(), layout.paletteAlpha.end());
        png_set_tRNS(png, info, alpha.empty() ? nullptr : alpha.data(), static_cast<int>(alpha.size()),
                     t.empty() ? nullptr : &colour);
    }
    png_write_info(png, info);
    // Rows of whole samples, packed to the bit depth by libpng itself; 16-bit samples big-endian, as stored.
    const int channels = PngChannels(layout.colourType);
    const std::size_t bytesPerSample = layout.bitDepth == 16 ? 2 : 1;
    if (layout.bitDepth < 8) {
        png_set_packing(png);
    }
    std::vector<std::vector<png_byte>> rows(layout.height,
                                            std::vector<png_byte>(layout.width * channels * bytesPerSample));
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const std::uint16_t v = PngSample(layout, static_cast<int>(x), static_cast<int>(y), c);
                png_byte* at = rows[y].data() + (x * channels + c) * bytesPerSample;
                if (bytesPerSample == 2) {
                    at[0] = static_cast<png_byte>(v >> 8);
                    at[1] = static_cast<png_byte>(v);
                } else {
                    at[0] = static_cast<png_byte>(v);
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A palette picture of 8 bits whose rows (top first) hold the given indices, with 256 palette entries.
inline std::vector<std::uint8_t> MakePngFromRows(const std::vector<std::vector<std::uint8_t>>& rows) {
    PngLayout layout;
    layout.height = static_cast<std::uint32_t>(rows.size());
    layout.width = rows.empty() ? 0 : static_cast<std::uint32_t>(rows[0].size());
    layout.sample = [rows](int x, int y, int) -> std::uint16_t {
        return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    return MakePng(layout);
}

// ---- Raw chunks, for damage that libpng's writer would never produce.

struct PngChunk {
    std::size_t at = 0; // offset of the length field
    std::uint32_t length = 0;
    std::string type;
};

inline std::uint32_t Big32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

inline void PutBig32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

// The chunks of a well-formed file, in order.
inline std::vector<PngChunk> PngChunks(const std::vector<std::uint8_t>& file) {
    std::vector<PngChunk> chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        PngChunk chunk{at, Big32(file, at), std::string(file.begin() + at + 4, file.begin() + at + 8)};
        chunks.push_back(chunk);
        at += 12 + chunk.length;
    }
    return chunks;
}

// The first chunk of the type; throws when there is none, so that a test never damages the wrong bytes.
inline PngChunk FindChunk(const std::vector<std::uint8_t>& file, const std::string& type) {
    for (const PngChunk& chunk : PngChunks(file)) {
        if (chunk.type == type) {
            return chunk;
        }
    }
    throw std::runtime_error("no " + type + " chunk");
}

// Recomputes the CRC of the chunk after its type or data were changed on purpose.
inline void FixCrc(std::vector<std::uint8_t>& file, const PngChunk& chunk) {
    const std::size_t crcAt = chunk.at + 8 + chunk.length;
    const uLong crc = crc32(0, file.data() + chunk.at + 4, 4 + chunk.length);
    PutBig32(file, crcAt, static_cast<std::uint32_t>(crc));
}

// The header made to state another size, its CRC made right again: the pixels that follow stay those of the
// picture that was written.
inline void ClaimSize(std::vector<std::uint8_t>& file, std::uint32_t width, std::uint32_t height) {
    const PngChunk ihdr = FindChunk(file, "IHDR");
    PutBig32(file, ihdr.at + 8, width);
    PutBig32(file, ihdr.at + 12, height);
    FixCrc(file, ihdr);
}

// A chunk with the given type and data, length and CRC included.
inline std::vector<std::uint8_t> MakeChunk(const std::string& type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk(12 + data.size());
    PutBig32(chunk, 0, static_cast<std::uint32_t>(data.size()));
    std::memcpy(chunk.data() + 4, type.data(), 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    FixCrc(chunk, PngChunk{0, static_cast<std::uint32_t>(data.size()), type});
    return chunk;
}

} // namespace dotforge::testing
