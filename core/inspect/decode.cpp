/*
 * Finds which module layouts match a byte count and turns module data back into picture indices.
 * DecodeModuleData asks ModuleFromSize first, and its later reads rely on that check of dimensions
 * and size. Colour bytes are copied unchanged, while monochrome pages are unpacked bit by bit into
 * one index per pixel.
 */
#include "core/inspect/decode.h"

#include "core/write/layout.h"

#include <bit>
#include <cstring>

namespace dotforge {

namespace {

bool WithinLimits(std::int32_t width, std::int32_t height) {
    return width >= 0 && height >= 0 && width <= kMaxWidth && height <= kMaxHeight;
}

} // namespace

std::optional<Module> SizeFit::Only() const {
    // Equal flags mean that both modules fit or neither does; once they differ, colour alone
    // settles the answer.
    if (colour == mono) {
        return std::nullopt;
    }
    return colour ? Module::Colour : Module::Mono;
}

SizeFit ModuleFromSize(std::int32_t width, std::int32_t height, std::int32_t size) {
    if (!WithinLimits(width, height)) {
        return {};
    }
    // A negative size wraps to a huge value here, so both comparisons below test size >= 0 first.
    const auto bytes = static_cast<std::size_t>(size);
    return {size >= 0 && LaidOutSize(Module::Colour, width, height) == bytes,
            size >= 0 && LaidOutSize(Module::Mono, width, height) == bytes};
}

std::optional<DecodedPicture> DecodeModuleData(const ModuleView& data, Module module, PictureStore into) {
    const SizeFit fit = ModuleFromSize(data.width, data.height, data.Size());
    // Only the requested module has to fit, so a size that suits both layouts is accepted.
    if (!(module == Module::Colour ? fit.colour : fit.mono)) {
        return std::nullopt;
    }
    const std::size_t width = static_cast<std::size_t>(data.width);
    const std::size_t pixels = width * static_cast<std::size_t>(data.height);
    DecodedPicture decoded;
    decoded.picture = {data.width, data.height, {into.data(), pixels}, GreyRamp()};
    if (module == Module::Colour) {
        // With no pixels the pointers may be null, which memcpy does not allow even for a length
        // of zero.
        if (pixels > 0) {
            std::memcpy(into.data(), data.bytes.data(), pixels);
        }
        return decoded;
    }
    for (std::int32_t y = 0; y < data.height; ++y) {
        // A page holds eight rows, one byte per column, lowest bit on top: row 13 at width 100
        // reads from byte 100 with bit 5, mask 0x20.
        const std::uint8_t* page = data.bytes.data() + static_cast<std::size_t>(y / 8) * width;
        std::uint8_t* row = into.data() + static_cast<std::size_t>(y) * width;
        const unsigned bit = 1u << (y % 8);
        for (std::size_t x = 0; x < width; ++x) {
            row[x] = (page[x] & bit) != 0 ? 0 : 255;
        }
    }
    // The rows of the last page below the picture: bits height % 8 to 7, when that page is partial.
    if (data.height % 8 != 0) {
        // For height 13 the shift by 5 gives 0x1FE0, cut to 0xE0: bits 5 to 7 lie below the
        // picture.
        const auto below = static_cast<std::uint8_t>(0xFFu << (data.height % 8));
        const std::uint8_t* last = data.bytes.data() + static_cast<std::size_t>(data.height / 8) * width;
        for (std::size_t x = 0; x < width; ++x) {
            decoded.droppedBits += std::popcount(static_cast<unsigned>(last[x] & below));
        }
    }
    return decoded;
}

} // namespace dotforge
