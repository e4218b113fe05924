#include "core/read/png.h"

#include "core/read/png_read.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace dotforge {

namespace {

// What one decode found. The rows are decoded into `scratch` first and copied into the caller's store only once
// the whole file has been read, so that a file that fails on its last byte leaves the store as it was.
struct Decoder {
    bool accepted = false; // palette or 8-bit grey
    bool palette = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ColourTable colours;
    std::uint8_t scratch[kBufferSize];
};

// From the signature to IEND, under PngRead's error handling: nothing in this frame has a destructor.
void Decode(png_structp png, png_infop info, void* context) {
    Decoder& decoder = *static_cast<Decoder*>(context);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    decoder.palette = colourType == PNG_COLOR_TYPE_PALETTE;
    decoder.accepted = decoder.palette ? depth <= 8 : colourType == PNG_COLOR_TYPE_GRAY && depth == 8;
    decoder.width = static_cast<std::int32_t>(width);
    decoder.height = static_cast<std::int32_t>(height);
    if (!decoder.accepted || width > static_cast<png_uint_32>(kMaxWidth) ||
        height > static_cast<png_uint_32>(kMaxHeight)) {
        return;
    }

    // One index a byte, as stored: no palette expansion, no gamma, and the passes of an interlaced picture
    // put together by libpng.
    png_set_packing(png);
    png_set_interlace_handling(png);
    if (decoder.palette) {
        png_colorp entries = nullptr;
        int count = 0;
        // A palette picture without PLTE fails in png_read_info already; the count is at most 256 there.
        if (png_get_PLTE(png, info, &entries, &count) == PNG_INFO_PLTE) {
            decoder.colours.count = static_cast<std::size_t>(std::clamp(count, 0, 256));
            for (std::size_t i = 0; i < decoder.colours.count; ++i) {
                decoder.colours.entries[i] = Rgb{entries[i].red, entries[i].green, entries[i].blue};
            }
        }
    } else {
        // The grey value is the index; the table says which grey each one stands for.
        decoder.colours = GreyRamp();
    }
    // The rest of the file up to IEND too: compressed data beyond the last row, a damaged chunk after the pixels
    // and a file that ends before IEND fail here.
    PngRead::ReadImage(png, info, decoder.scratch, width);
}

} // namespace

bool StartsWithPngSignature(ByteSource& source) {
    if (source.Size() < kPngSignature.size()) {
        return false;
    }
    const auto bytes = source.Read(0, kPngSignature.size());
    return std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

bool StartsWithValidPngHeader(ByteSource& source) {
    // The signature, then IHDR's length, type, 13 bytes of data and CRC (PNG, section 11.2.2).
    constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
    if (!StartsWithPngSignature(source) || source.Size() < kHeaderEnd) {
        return false;
    }
    const auto bytes = source.Read(0, kHeaderEnd);
    const auto big32 = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
               bytes[at + 3];
    };
    const std::uint8_t* type = bytes.data() + 12;
    if (big32(8) != 13 || std::memcmp(type, "IHDR", 4) != 0 || crc32(crc32(0, nullptr, 0), type, 4 + 13) != big32(29)) {
        return false;
    }
    const std::uint32_t width = big32(16);
    const std::uint32_t height = big32(20);
    const int depth = bytes[24];
    const int colourType = bytes[25];
    bool depthFits = false;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case PNG_COLOR_TYPE_PALETTE:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        depthFits = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    return width >= 1 && width <= PNG_UINT_31_MAX && height >= 1 && height <= PNG_UINT_31_MAX && depthFits &&
           bytes[26] == PNG_COMPRESSION_TYPE_BASE && bytes[27] == PNG_FILTER_TYPE_BASE &&
           (bytes[28] == PNG_INTERLACE_NONE || bytes[28] == PNG_INTERLACE_ADAM7);
}

LoadResult LoadPng(ByteSource& source, PictureStore pixels) {
    // On the stack, like the file reader's window: the scratch rows cost no allocation per picture.
    Decoder decoder;
    LoadResult result;
    PngRead(source).Run(Decode, &decoder);
    Picture& picture = result.picture;
    if (!decoder.accepted) {
        result.refusal = Outcome::NotEightBit;
        return result;
    }
    picture.width = decoder.width;
    picture.height = decoder.height;
    if (picture.width > kMaxWidth || picture.height > kMaxHeight) {
        result.refusal = Outcome::TooLarge;
        return result;
    }
    picture.colours = decoder.colours;
    const std::size_t used = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    std::memcpy(pixels.data(), decoder.scratch, used);
    std::memset(pixels.data() + used, 255, pixels.size() - used);
    picture.indices = {pixels.data(), used};
    return result;
}

} // namespace dotforge
