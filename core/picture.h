// The values that travel through a conversion: a picture in palette indices, and the data laid out for a
// module. Both are views: the bytes stay in storage that the caller owns, so nothing is allocated per picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace dotforge {

inline constexpr std::int32_t kMaxWidth = 320;
inline constexpr std::int32_t kMaxHeight = 200;
inline constexpr std::size_t kBufferSize = 64000; // kMaxWidth * kMaxHeight

// Room for the indices of the largest accepted picture, or for any module's data of it.
using PictureStore = std::span<std::uint8_t, kBufferSize>;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The colours a picture's indices stand for: `count` entries, at most 256. Conversion never looks at them;
// they are there for whoever shows the picture.
struct ColourTable {
    std::array<Rgb, 256> entries{};
    std::size_t count = 0;
};

// The 256 greys from black to white: the colours of a picture whose index is its grey value.
inline ColourTable GreyRamp() {
    ColourTable table;
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        table.entries[i] = {level, level, level};
    }
    table.count = table.entries.size();
    return table;
}

// Palette indices, `width` bytes per row without gaps, top row first.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> indices; // width * height bytes
    ColourTable colours;

    std::uint8_t At(std::int32_t x, std::int32_t y) const {
        return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// What a module is sent: the picture's size, which the listings name in their headers, and the bytes.
struct ModuleView {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> bytes;

    std::int32_t Size() const { return static_cast<std::int32_t>(bytes.size()); }
};

} // namespace dotforge
