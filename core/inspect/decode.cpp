/*
 * Turns module data back into pixels along two paths: the colour and mono modules become indices
 * in the caller's store, the panel modules become code values in a vector the result owns, which
 * can then be written as a PNG or BMP. Each path first checks that the data's size is exactly what
 * the layout gives for its width and height, and the later reads rely on that check. Both count
 * the set bits that no pixel takes.
 */
#include "core/inspect/decode.h"

#include "core/prepare/colour_image.h"
#include "core/write/bmp_write.h"
#include "core/write/layout.h"
#include "core/write/panel_layout.h"
#include "core/write/png_write.h"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace dotforge {

namespace {

bool WithinLimits(std::int32_t width, std::int32_t height) {
    return width >= 0 && height >= 0 && width <= kMaxWidth && height <= kMaxHeight;
}

// The set bits of a packed row past its last pixel: those of the last byte that no pixel takes.
int PaddingBits(const ModuleRow& row, const std::uint8_t* packed, std::size_t rowBytes, std::int32_t width) {
    // For 10 pixels of 1 bit, `used` is 2: the pixels' mask is 0x03 when the leftmost pixel is
    // low, otherwise 0xC0, and the other six bits are padding.
    const auto used =
        static_cast<unsigned>(static_cast<std::size_t>(width) * static_cast<std::size_t>(row.packing.bitsPerPixel) % 8);
    // With `used` 0 the last byte is full; with no bytes, `packed[rowBytes - 1]` would read before
    // the row.
    if (used == 0 || rowBytes == 0) {
        return 0;
    }
    const unsigned pixels = row.packing.leftmostLow ? (1u << used) - 1 : (0xFFu << (8 - used)) & 0xFFu;
    return std::popcount(static_cast<unsigned>(packed[rowBytes - 1]) & ~pixels & 0xFFu);
}

} // namespace

bool FitsModule(Module module, std::int32_t width, std::int32_t height, std::size_t size) {
    const ModuleRow& row = RowOf(module);
    // The limits come first, so the layout's size is computed only for sides within the module's
    // row.
    return width >= 0 && height >= 0 && width <= row.maxWidth && height <= row.maxHeight &&
           LaidOutSize(module, width, height) == size;
}

std::optional<PanelPicture> DecodePanelData(const ModuleView& data, Module module) {
    const ModuleRow& row = RowOf(module);
    if (row.Indexed()) {
        throw std::invalid_argument("the " + std::string(row.cliName) + " module's data is decoded to indices");
    }
    if (!FitsModule(module, data.width, data.height, data.bytes.size())) {
        return std::nullopt;
    }
    PanelPicture picture;
    picture.width = data.width;
    picture.height = data.height;
    picture.channels = row.kind == PixelKind::Colour ? 3 : 1;
    const auto width = static_cast<std::size_t>(data.width);
    const std::size_t perRow = width * static_cast<std::size_t>(picture.channels);
    const std::size_t rowBytes = RowBytes(module, data.width);
    picture.values.resize(perRow * static_cast<std::size_t>(data.height));
    // A level of each channel's bits to its code value, once for every level.
    std::array<std::array<std::uint8_t, 256>, 3> expanded{};
    for (std::size_t c = 0; c < 3; ++c) {
        const int bits = row.kind == PixelKind::Colour ? row.packing.channelBits[c] : row.packing.channelBits[0];
        for (int level = 0; level < 256; ++level) {
            // The mask keeps the level within the channel's bits while giving every byte value an
            // entry: with 5 bits, 33 is treated as 1.
            expanded[c][static_cast<std::size_t>(level)] = ExpandedLevel(level & ((1 << bits) - 1), bits);
        }
    }
    if (rowBytes == 0) {
        return picture; // rows of no pixels: nothing to unpack
    }
    for (std::size_t y = 0; y < static_cast<std::size_t>(data.height); ++y) {
        const std::uint8_t* packed = data.bytes.data() + y * rowBytes;
        std::uint8_t* values = picture.values.data() + y * perRow;
        // The row is unpacked to raw levels, which the loop below replaces in place; monochrome
        // dots are already final values.
        UnpackPanelRow(module, packed, data.width, values);
        if (row.kind != PixelKind::MonoRows) {
            for (std::size_t i = 0; i < perRow; ++i) {
                // The remainder picks the channel's table: with three channels, value 4 is the
                // second pixel's green.
                values[i] = expanded[i % static_cast<std::size_t>(picture.channels)][values[i]];
            }
        }
        picture.droppedBits += PaddingBits(row, packed, rowBytes, data.width);
    }
    return picture;
}

void WritePanelPicture(const PanelPicture& picture, PictureFile file, OutputStream& stream) {
    if (picture.channels == 1) {
        if (file == PictureFile::Png) {
            WritePngGrey(picture.width, picture.height, picture.values, stream);
        } else {
            WriteBmp8({picture.width, picture.height, picture.values, GreyRamp()}, stream);
        }
        return;
    }
    const RgbImage image{picture.width, picture.height, picture.values};
    file == PictureFile::Png ? WritePngRgb(image, stream) : WriteBmp24(image, stream);
}

std::optional<Module> SizeFit::Only() const {
    // Equal flags mean both modules fit or neither does.
    if (colour == mono) {
        return std::nullopt;
    }
    return colour ? Module::Colour : Module::Mono;
}

SizeFit ModuleFromSize(std::int32_t width, std::int32_t height, std::int32_t size) {
    if (!WithinLimits(width, height)) {
        return {};
    }
    // A negative size wraps to a huge value here, so the `size >= 0` tests below must stay.
    const auto bytes = static_cast<std::size_t>(size);
    return {size >= 0 && LaidOutSize(Module::Colour, width, height) == bytes,
            size >= 0 && LaidOutSize(Module::Mono, width, height) == bytes};
}

std::optional<DecodedPicture> DecodeModuleData(const ModuleView& data, Module module, PictureStore into) {
    const SizeFit fit = ModuleFromSize(data.width, data.height, data.Size());
    if (!(module == Module::Colour ? fit.colour : fit.mono)) {
        return std::nullopt;
    }
    const std::size_t width = static_cast<std::size_t>(data.width);
    const std::size_t pixels = width * static_cast<std::size_t>(data.height);
    DecodedPicture decoded;
    // The picture refers to `into` rather than owning its indices, so the store must outlive it.
    decoded.picture = {data.width, data.height, {into.data(), pixels}, GreyRamp()};
    if (module == Module::Colour) {
        // An empty view may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (pixels > 0) {
            std::memcpy(into.data(), data.bytes.data(), pixels);
        }
        return decoded;
    }
    for (std::int32_t y = 0; y < data.height; ++y) {
        // A page byte holds eight rows of one column, the top row in bit 0. Row 13 at width 128
        // reads page 1, from byte 128, bit 5.
        const std::uint8_t* page = data.bytes.data() + static_cast<std::size_t>(y / 8) * width;
        std::uint8_t* row = into.data() + static_cast<std::size_t>(y) * width;
        const unsigned bit = 1u << (y % 8);
        for (std::size_t x = 0; x < width; ++x) {
            row[x] = (page[x] & bit) != 0 ? 0 : 255;
        }
    }
    // The rows of the last page below the picture: bits height % 8 to 7, when that page is partial.
    if (data.height % 8 != 0) {
        // For height 12 the last page is page 1 and the mask is 0xF0, its rows 12 to 15.
        const auto below = static_cast<std::uint8_t>(0xFFu << (data.height % 8));
        const std::uint8_t* last = data.bytes.data() + static_cast<std::size_t>(data.height / 8) * width;
        for (std::size_t x = 0; x < width; ++x) {
            decoded.droppedBits += std::popcount(static_cast<unsigned>(last[x] & below));
        }
    }
    return decoded;
}

} // namespace dotforge
