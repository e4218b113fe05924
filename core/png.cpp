#include "core/png.h"

#include "core/errors.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace dotforge {

namespace {

enum class Failure { None, Truncated, Damaged };

// Everything one decode needs, reached from libpng's callbacks through the struct's pointers. The rows are
// decoded into `scratch` first and copied into the caller's store only once the whole file has been read, so
// that a file that fails on its last byte leaves the store as it was.
struct Decoder {
    explicit Decoder(ByteSource& from) : source(from) {}

    ByteSource& source;
    std::uint64_t offset = 0;
    Failure failure = Failure::None;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool accepted = false; // palette or 8-bit grey
    bool palette = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ColourTable colours;
    std::uint8_t scratch[kBufferSize];
};

// libpng's errors may not unwind as C++ exceptions through its C frames: note the kind and jump back to the
// setjmp in Decode, which returns normally; LoadPng throws only after that.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    auto& decoder = *static_cast<Decoder*>(png_get_error_ptr(png));
    if (decoder.failure == Failure::None) {
        decoder.failure = Failure::Damaged;
    }
    png_longjmp(png, 1);
}

// Warnings are about what libpng could read past; the user sees none of them.
void OnWarning(png_structp, png_const_charp) {}

// Bounded by the source: a read past its end is a file that ends too early, not a damaged one.
void OnRead(png_structp png, png_bytep into, std::size_t length) {
    auto& decoder = *static_cast<Decoder*>(png_get_io_ptr(png));
    // The file reader serves at most its window at once; libpng asks for whole chunks of up to the
    // chunk_malloc_max set below, so take them in pieces.
    constexpr std::size_t kPiece = 4096;
    try {
        while (length > 0) {
            const std::size_t piece = std::min(length, kPiece);
            const auto bytes = decoder.source.Read(decoder.offset, piece);
            std::memcpy(into, bytes.data(), piece);
            decoder.offset += piece;
            into += piece;
            length -= piece;
        }
    } catch (const Exception&) {
        decoder.failure = Failure::Truncated;
    }
    if (decoder.failure == Failure::Truncated) {
        png_error(png, "Stream read error");
    }
}

// Runs libpng from the signature to IEND. Nothing in this frame has a destructor, so the longjmp out of a
// libpng error skips nothing; the outcome is in `decoder`. False when libpng failed.
bool Decode(Decoder& decoder) {
    if (setjmp(png_jmpbuf(decoder.png))) {
        return false;
    }
    png_structp png = decoder.png;
    png_infop info = decoder.info;
    png_set_read_fn(png, &decoder, OnRead);
    // A picture beyond 320 x 200 is refused by its header below, before a row is allocated; letting every size
    // the format can state through keeps that refusal the same for all of them, where libpng's own limit would
    // call a merely large header invalid.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Ancillary chunks (text, ICC profiles) are skipped or read into libpng's memory: keep that small.
    png_set_chunk_malloc_max(png, 64 * 1024);
    png_set_chunk_cache_max(png, 128);
    // A picture that is damaged anywhere is refused as a whole, never converted from what libpng patched up:
    // a CRC mismatch in any chunk, and the errors libpng would otherwise let pass (compressed data beyond
    // the last row).
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(png, 0);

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
        return true;
    }

    // One index a byte, as stored: no palette expansion, no gamma, and the passes of an interlaced picture
    // put together by libpng.
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width) {
        png_error(png, "unexpected row length");
    }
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
        decoder.colours.count = 256;
        for (std::size_t i = 0; i < 256; ++i) {
            const auto grey = static_cast<std::uint8_t>(i);
            decoder.colours.entries[i] = Rgb{grey, grey, grey};
        }
    }
    png_bytep rows[kMaxHeight];
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = decoder.scratch + static_cast<std::size_t>(y) * width;
    }
    png_read_image(png, rows);
    // The rest of the file up to IEND: compressed data beyond the last row, a damaged chunk after the pixels
    // and a file that ends before IEND fail here.
    png_read_end(png, nullptr);
    return true;
}

// Owns libpng's two structs for one decode.
class PngStructs {
public:
    explicit PngStructs(Decoder& decoder) : decoder_(decoder) {
        decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoder, OnError, OnWarning);
        if (decoder.png != nullptr) {
            decoder.info = png_create_info_struct(decoder.png);
        }
    }
    ~PngStructs() { png_destroy_read_struct(&decoder_.png, decoder_.info ? &decoder_.info : nullptr, nullptr); }
    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;
    bool Ready() const { return decoder_.png != nullptr && decoder_.info != nullptr; }

private:
    Decoder& decoder_;
};

} // namespace

bool StartsWithPngSignature(ByteSource& source) {
    if (source.Size() < kPngSignature.size()) {
        return false;
    }
    const auto bytes = source.Read(0, kPngSignature.size());
    return std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

LoadResult LoadPng(ByteSource& source, PictureStore pixels) {
    // On the stack, like the file reader's window: the scratch rows cost no allocation per picture.
    Decoder decoder(source);
    LoadResult result;
    {
        PngStructs structs(decoder);
        if (!structs.Ready()) {
            throw std::bad_alloc();
        }
        if (!Decode(decoder)) {
            if (decoder.failure == Failure::Truncated) {
                throw EReadError();
            }
            throw EInvalidGraphic();
        }
    }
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
