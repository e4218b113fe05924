/*
 * Converts pixel rows between one byte per value and the packed bytes of a panel module, in both
 * directions. PackPanelRow and UnpackPanelRow choose a branch by the kind in the module's table
 * row and take depth and order from its packing, so a change to one needs its mirror in the other.
 * LayOutPanel sizes the whole result first, then packs each row that ReducePanel hands to its
 * callback straight into place.
 */
#include "core/write/panel_layout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace dotforge {

namespace {

// The dot value that packs to a 1 bit; other values pack to 0 and come back as 255.
constexpr std::uint8_t kLit = 0;

// Pixels of `bits` bits (1, 2 or 4), several to a byte.
void PackSmall(const std::uint8_t* values, std::size_t width, int bits, bool leftmostLow, bool dots,
               std::uint8_t* out) {
    const std::size_t perByte = static_cast<std::size_t>(8 / bits);
    // Rounded up to whole bytes: 10 pixels of 2 bits go 4 to a byte, so (10 + 3) / 4 = 3.
    const std::size_t bytes = (width + perByte - 1) / perByte;
    // The loop only ORs bits in, so old contents of `out` would show through; clearing also leaves
    // the padding bits 0.
    std::memset(out, 0, bytes);
    for (std::size_t x = 0; x < width; ++x) {
        // A grey value is not masked, so it must fit in `bits` bits or it spills into a
        // neighbour's.
        const unsigned value = dots ? (values[x] == kLit ? 1u : 0u) : values[x];
        const std::size_t slot = x % perByte;
        // With 2 bits, the second pixel (slot 1) shifts by 2 when the leftmost is low, otherwise
        // by 8 - 4 = 4.
        const auto shift = static_cast<unsigned>(leftmostLow ? slot * static_cast<std::size_t>(bits)
                                                             : 8 - (slot + 1) * static_cast<std::size_t>(bits));
        out[x / perByte] = static_cast<std::uint8_t>(out[x / perByte] | value << shift);
    }
}

void UnpackSmall(const std::uint8_t* packed, std::size_t width, int bits, bool leftmostLow, bool dots,
                 std::uint8_t* values) {
    const std::size_t perByte = static_cast<std::size_t>(8 / bits);
    const unsigned mask = (1u << bits) - 1;
    for (std::size_t x = 0; x < width; ++x) {
        const std::size_t slot = x % perByte;
        const auto shift = static_cast<unsigned>(leftmostLow ? slot * static_cast<std::size_t>(bits)
                                                             : 8 - (slot + 1) * static_cast<std::size_t>(bits));
        const unsigned value = (packed[x / perByte] >> shift) & mask;
        values[x] = dots ? (value != 0 ? kLit : 255) : static_cast<std::uint8_t>(value);
    }
}

} // namespace

void PackPanelRow(Module module, const std::uint8_t* values, std::int32_t width, std::uint8_t* out) {
    const ModuleRow& row = RowOf(module);
    const Packing& packing = row.packing;
    const auto count = static_cast<std::size_t>(width);
    switch (row.kind) {
    case PixelKind::MonoRows:
        PackSmall(values, count, 1, packing.leftmostLow, true, out);
        return;
    case PixelKind::Grey:
        if (packing.bitsPerPixel < 8) {
            PackSmall(values, count, packing.bitsPerPixel, packing.leftmostLow, false, out);
        } else {
            std::memcpy(out, values, count);
        }
        return;
    case PixelKind::Colour: {
        const auto& bits = packing.channelBits;
        for (std::size_t x = 0; x < count; ++x, values += 3) {
            // With channels of 5, 6 and 5 bits, red moves up 11 and green 5: the values 31, 0, 1
            // give 0xF801, stored low byte first as 01 F8. Each value must already fit its
            // channel.
            const unsigned pixel = static_cast<unsigned>(values[0]) << (bits[1] + bits[2]) |
                                   static_cast<unsigned>(values[1]) << bits[2] | values[2];
            switch (packing.bitsPerPixel) {
            case 8:
                *out++ = static_cast<std::uint8_t>(pixel);
                break;
            case 16:
                *out++ = static_cast<std::uint8_t>(packing.highByteFirst ? pixel >> 8 : pixel);
                *out++ = static_cast<std::uint8_t>(packing.highByteFirst ? pixel : pixel >> 8);
                break;
            default:
                *out++ = values[0];
                *out++ = values[1];
                *out++ = values[2];
                break;
            }
        }
        return;
    }
    case PixelKind::Index:
    case PixelKind::MonoPages:
        break;
    }
    // Index and MonoPages break out of the switch to here, before anything is written to `out`.
    throw std::invalid_argument("the color and mono modules are laid out from palette indices");
}

void UnpackPanelRow(Module module, const std::uint8_t* packed, std::int32_t width, std::uint8_t* values) {
    const ModuleRow& row = RowOf(module);
    const Packing& packing = row.packing;
    const auto count = static_cast<std::size_t>(width);
    switch (row.kind) {
    case PixelKind::MonoRows:
        UnpackSmall(packed, count, 1, packing.leftmostLow, true, values);
        return;
    case PixelKind::Grey:
        if (packing.bitsPerPixel < 8) {
            UnpackSmall(packed, count, packing.bitsPerPixel, packing.leftmostLow, false, values);
        } else {
            std::memcpy(values, packed, count);
        }
        return;
    case PixelKind::Colour: {
        const auto& bits = packing.channelBits;
        for (std::size_t x = 0; x < count; ++x, values += 3) {
            unsigned pixel = 0;
            switch (packing.bitsPerPixel) {
            case 8:
                pixel = *packed++;
                break;
            case 16:
                pixel = packing.highByteFirst ? (unsigned{packed[0]} << 8 | packed[1])
                                              : (unsigned{packed[1]} << 8 | packed[0]);
                packed += 2;
                break;
            default:
                values[0] = *packed++;
                values[1] = *packed++;
                values[2] = *packed++;
                // These bytes are the channels already, so the shifts below are skipped; the loop
                // still moves `values` on.
                continue;
            }
            // The shift binds tighter than the mask, so it comes first. Channels keep their own
            // depth: 0xF801 with 5, 6 and 5 bits gives back 31, 0, 1, not levels scaled to 255.
            values[0] = static_cast<std::uint8_t>(pixel >> (bits[1] + bits[2]) & ((1u << bits[0]) - 1));
            values[1] = static_cast<std::uint8_t>(pixel >> bits[2] & ((1u << bits[1]) - 1));
            values[2] = static_cast<std::uint8_t>(pixel & ((1u << bits[2]) - 1));
        }
        return;
    }
    case PixelKind::Index:
    case PixelKind::MonoPages:
        break;
    }
    throw std::invalid_argument("the color and mono modules are laid out from palette indices");
}

std::vector<std::uint8_t> LayOutPanel(const ColourImage& image, Module module, const PanelOptions& options) {
    const std::size_t rowBytes = RowBytes(module, image.width);
    std::vector<std::uint8_t> data(rowBytes * static_cast<std::size_t>(image.height));
    if (data.empty()) {
        return data; // no row to pack into (a picture of no columns has rows of no bytes)
    }
    // The offset comes from y, so a row's place does not depend on the order of the calls.
    ReducePanel(image, module, options, [&](std::size_t y, const std::uint8_t* values) {
        PackPanelRow(module, values, image.width, data.data() + y * rowBytes);
    });
    return data;
}

} // namespace dotforge
