// A small BMP writer for tests, fuzz seeds and benchmarks: every header variant the reader knows, both row
// orders, short colour tables, and fields that can be set to lies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dotforge::testing {

struct BmpLayout {
    std::int32_t width = 1;
    std::int32_t height = 1; // rows; written negated when topDown
    bool topDown = false;
    std::uint32_t headerSize = 40; // 12 (core header), or 40 and longer (info header and its extensions)
    std::uint16_t bitCount = 8;
    std::uint16_t planes = 1;
    std::uint32_t compression = 0;
    std::uint32_t colours = 0;   // colour count field; 0 means the full table of 2^bitCount entries
    std::uint8_t colourSeed = 0; // varies the colour table's contents, never the indices
    // Palette index of the pixel in column x of row y, row 0 the top row. Default: a pattern.
    std::function<std::uint8_t(int x, int y)> pixel;

    // Beyond 8 bits a pixel, the stored value of the pixel in column x of row y, little-endian in 2, 3 or 4 bytes
    // (24 bits: blue in the low byte, then green and red). Without it, and at 1 or 4 bits without `pixel`, the
    // rows hold a filler pattern.
    std::function<std::uint32_t(int x, int y)> value;
    // Bit-field masks, red, green, blue and perhaps alpha: inside the header from 52 bytes on (alpha only from
    // 56), behind a shorter one.
    std::vector<std::uint32_t> masks;
    // The colour table as red, green, blue, in place of the seeded pattern: this many entries.
    std::vector<std::array<std::uint8_t, 3>> table;
    // The pixel data exactly as given (the runs of a run-length form), in place of the rows.
    std::optional<std::vector<std::uint8_t>> rawPixels;

    // Raw overrides of header fields, written as given after everything else.
    std::optional<std::int64_t> rawWidth;
    std::optional<std::int64_t> rawHeight;
    std::optional<std::uint32_t> rawOffBits;
    std::optional<std::uint32_t> rawClrUsed;
};

// A picture of the given header size, row order, size and colour count, with the default pattern.
inline BmpLayout MakeLayout(std::uint32_t header, bool topDown, int width, int height, std::uint32_t colours = 0) {
    BmpLayout s;
    s.headerSize = header;
    s.topDown = topDown;
    s.width = width;
    s.height = height;
    s.colours = colours;
    return s;
}

// The default pixel pattern, distinct per position.
inline std::uint8_t Pattern(int x, int y) {
    return static_cast<std::uint8_t>(x * 7 + y * 13 + 1);
}

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

inline std::vector<std::uint8_t> MakeBmp(const BmpLayout& layout) {
    const bool core = layout.headerSize == 12;
    const std::size_t entry = core ? 3 : 4;
    std::size_t tableEntries = 0;
    if (!layout.table.empty()) {
        tableEntries = layout.table.size();
    } else if (layout.bitCount <= 8) {
        tableEntries = layout.colours != 0 ? layout.colours : (1u << layout.bitCount);
    } else {
        tableEntries = layout.colours;
    }
    const bool masksInHeader = layout.headerSize >= 52;
    const std::size_t masksBehind = masksInHeader ? 0 : layout.masks.size() * 4;
    const std::size_t tableStart = 14 + layout.headerSize + masksBehind;
    const std::size_t offBits = tableStart + tableEntries * entry;
    const std::size_t stride = (static_cast<std::size_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
    const std::size_t rows = static_cast<std::size_t>(layout.height);
    const std::size_t pixelBytes = layout.rawPixels ? layout.rawPixels->size() : stride * rows;
    std::vector<std::uint8_t> b(offBits + pixelBytes, 0);

    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offBits));
    Put32(b, 14, layout.headerSize);
    const std::int64_t height = layout.topDown ? -static_cast<std::int64_t>(layout.height) : layout.height;
    if (core) {
        Put16(b, 18, static_cast<std::uint32_t>(layout.width));
        Put16(b, 20, static_cast<std::uint32_t>(height));
        Put16(b, 22, layout.planes);
        Put16(b, 24, layout.bitCount);
    } else {
        Put32(b, 18, static_cast<std::uint32_t>(layout.width));
        Put32(b, 22, static_cast<std::uint32_t>(height));
        Put16(b, 26, layout.planes);
        Put16(b, 28, layout.bitCount);
        Put32(b, 30, layout.compression);
        Put32(b, 34, static_cast<std::uint32_t>(pixelBytes));
        Put32(b, 38, 2835);
        Put32(b, 42, 2835);
        Put32(b, 46, layout.colours);
    }
    for (std::size_t i = 0; i < layout.masks.size(); ++i) {
        if (!masksInHeader) {
            Put32(b, 14 + layout.headerSize + i * 4, layout.masks[i]);
        } else if (i < 3 || layout.headerSize >= 56) {
            Put32(b, 14 + 40 + i * 4, layout.masks[i]);
        }
    }
    for (std::size_t i = 0; i < tableEntries; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Stored blue, green, red.
            b[tableStart + i * entry + c] = layout.table.empty()
                                                ? static_cast<std::uint8_t>(i * (c + 1) + layout.colourSeed * 31)
                                                : layout.table[i][2 - c];
        }
    }
    if (layout.rawPixels) {
        std::copy(layout.rawPixels->begin(), layout.rawPixels->end(), b.begin() + static_cast<std::ptrdiff_t>(offBits));
    } else if (layout.bitCount == 8 || (layout.bitCount < 8 && layout.pixel) || (layout.bitCount > 8 && layout.value)) {
        const auto pixel = layout.pixel ? layout.pixel : Pattern;
        const std::size_t bits = layout.bitCount;
        for (std::size_t y = 0; y < rows; ++y) {
            const std::size_t stored = layout.topDown ? y : rows - 1 - y;
            std::uint8_t* row = b.data() + offBits + stored * stride;
            for (std::int32_t x = 0; x < layout.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(x);
                if (bits > 8) {
                    const std::uint32_t v = layout.value(x, static_cast<int>(y));
                    for (std::size_t i = 0; i < bits / 8; ++i) {
                        row[at * bits / 8 + i] = static_cast<std::uint8_t>(v >> (8 * i));
                    }
                } else {
                    // Packed from the top bits of each byte down.
                    const std::uint8_t index = pixel(x, static_cast<int>(y));
                    const std::size_t bit = at * bits;
                    row[bit / 8] |= static_cast<std::uint8_t>((index & ((1u << bits) - 1)) << (8 - bits - bit % 8));
                }
            }
        }
    } else {
        for (std::size_t i = offBits; i < b.size(); ++i) {
            b[i] = static_cast<std::uint8_t>(i * 37);
        }
    }

    if (layout.rawWidth) {
        core ? Put16(b, 18, static_cast<std::uint32_t>(*layout.rawWidth))
             : Put32(b, 18, static_cast<std::uint32_t>(*layout.rawWidth));
    }
    if (layout.rawHeight) {
        core ? Put16(b, 20, static_cast<std::uint32_t>(*layout.rawHeight))
             : Put32(b, 22, static_cast<std::uint32_t>(*layout.rawHeight));
    }
    if (layout.rawOffBits) {
        Put32(b, 10, *layout.rawOffBits);
    }
    if (layout.rawClrUsed && !core) {
        Put32(b, 46, *layout.rawClrUsed);
    }
    return b;
}

// An 8-bit picture whose rows (top first) hold the given indices.
inline std::vector<std::uint8_t> MakeBmpFromRows(const std::vector<std::vector<std::uint8_t>>& rows,
                                                 BmpLayout layout = {}) {
    layout.height = static_cast<std::int32_t>(rows.size());
    layout.width = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    layout.pixel = [rows](int x, int y) { return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]; };
    return MakeBmp(layout);
}

} // namespace dotforge::testing
