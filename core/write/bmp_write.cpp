#include "core/write/bmp_write.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace dotforge {

namespace {

// The layout of the two headers and the colour table, as Microsoft documents BITMAPFILEHEADER,
// BITMAPINFOHEADER and RGBQUAD.
constexpr std::size_t kFileHeaderSize = 14, kInfoHeaderSize = 40, kTableSize = 256 * 4;
constexpr std::size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + kTableSize;
constexpr std::int32_t kPixelsPerMetre = 2835; // 72 dots per inch

void Put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The two headers, for rows of `stride` bytes bottom-up after a table of `tableEntries` colours.
void PutHeaders(std::uint8_t* file, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                std::uint32_t tableEntries, std::uint32_t stride) {
    const std::uint32_t offset = static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize) + tableEntries * 4;
    const std::uint32_t pixelBytes = stride * height;
    file[0] = 'B';
    file[1] = 'M';
    Put32(file + 2, offset + pixelBytes); // bfSize
    Put32(file + 10, offset);             // bfOffBits
    std::uint8_t* info = file + kFileHeaderSize;
    Put32(info + 0, kInfoHeaderSize);                              // biSize
    Put32(info + 4, width);                                        // biWidth
    Put32(info + 8, height);                                       // biHeight: positive, rows bottom-up
    Put16(info + 12, 1);                                           // biPlanes
    Put16(info + 14, bits);                                        // biBitCount
    Put32(info + 16, 0);                                           // biCompression: BI_RGB
    Put32(info + 20, pixelBytes);                                  // biSizeImage
    Put32(info + 24, static_cast<std::uint32_t>(kPixelsPerMetre)); // biXPelsPerMeter
    Put32(info + 28, static_cast<std::uint32_t>(kPixelsPerMetre)); // biYPelsPerMeter
    Put32(info + 32, tableEntries);                                // biClrUsed
}

} // namespace

void WriteBmp8(const Picture& picture, OutputStream& stream) {
    WriteBmp8(picture, picture.colours, stream);
}

void WriteBmp8(const Picture& picture, const ColourTable& colours, OutputStream& stream) {
    const auto width = static_cast<std::uint32_t>(picture.width);
    const auto height = static_cast<std::uint32_t>(picture.height);
    const std::uint32_t stride = (width + 3) / 4 * 4;

    std::array<std::uint8_t, kPixelOffset> head{};
    PutHeaders(head.data(), width, height, 8, 256, stride); // the whole table, always
    std::uint8_t* table = head.data() + kFileHeaderSize + kInfoHeaderSize;
    for (std::size_t i = 0; i < colours.count && i < colours.entries.size(); ++i) {
        const Rgb& c = colours.entries[i];
        table[i * 4 + 0] = c.blue;
        table[i * 4 + 1] = c.green;
        table[i * 4 + 2] = c.red;
    }
    stream.Write(head);

    // One row at a time from a buffer of the widest row of the main form's modules, so nothing is allocated for
    // their pictures; a wider row goes out as it is, with its padding after it.
    std::array<std::uint8_t, (kMaxWidth + 3) / 4 * 4> row{};
    for (std::uint32_t y = height; y-- > 0;) {
        if (width > row.size()) {
            stream.Write(picture.indices.subspan(static_cast<std::size_t>(y) * width, width));
            stream.Write({row.data(), stride - width});
            continue;
        }
        if (width > 0) { // a picture without columns may have no indices' address at all
            std::memcpy(row.data(), picture.indices.data() + static_cast<std::size_t>(y) * width, width);
        }
        stream.Write({row.data(), stride});
    }
}

void WriteBmp24(const RgbImage& image, OutputStream& stream) {
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    if (image.width < 0 || image.height < 0 ||
        image.rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        throw std::invalid_argument("the RGB image holds " + std::to_string(image.rgb.size()) + " bytes, not " +
                                    std::to_string(image.width) + " x " + std::to_string(image.height) + " x 3");
    }
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> head{};
    PutHeaders(head.data(), width, height, 24, 0, stride);
    stream.Write(head);
    std::vector<std::uint8_t> row(stride);
    for (std::uint32_t y = height; y-- > 0;) {
        const std::uint8_t* rgb = image.rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (std::size_t x = 0; x < width; ++x, rgb += 3) {
            row[x * 3 + 0] = rgb[2];
            row[x * 3 + 1] = rgb[1];
            row[x * 3 + 2] = rgb[0];
        }
        stream.Write(row);
    }
}

} // namespace dotforge
