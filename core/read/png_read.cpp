#include "core/read/png_read.h"

#include "core/errors.h"
#include "core/read/png.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace dotforge {

PngRead::PngRead(ByteSource& source) : source_(source) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (png_ != nullptr) {
        info_ = png_create_info_struct(png_);
    }
    if (png_ == nullptr || info_ == nullptr) {
        png_destroy_read_struct(&png_, nullptr, nullptr);
        throw std::bad_alloc();
    }
}

PngRead::~PngRead() {
    png_destroy_read_struct(&png_, &info_, nullptr);
}

// libpng's errors may not unwind as C++ exceptions through its C frames: note the kind and jump back to the
// setjmp in Guarded, which returns normally; Run throws only after that.
void PngRead::OnError(png_structp png, png_const_charp) {
    auto& read = *static_cast<PngRead*>(png_get_error_ptr(png));
    if (read.failure_ == Failure::None) {
        read.failure_ = Failure::Damaged;
    }
    png_longjmp(png, 1);
}

// Warnings are about what libpng could read past; the user sees none of them.
void PngRead::OnWarning(png_structp, png_const_charp) {}

// Bounded by the source: a read past its end is a file that ends too early, not a damaged one.
void PngRead::OnRead(png_structp png, png_bytep into, std::size_t length) {
    auto& read = *static_cast<PngRead*>(png_get_io_ptr(png));
    // The file reader serves at most its window at once; libpng asks for whole chunks of up to the
    // chunk_malloc_max set below, so take them in pieces.
    constexpr std::size_t kPiece = 4096;
    try {
        while (length > 0) {
            const std::size_t piece = std::min(length, kPiece);
            const auto bytes = read.source_.Read(read.offset_, piece);
            std::memcpy(into, bytes.data(), piece);
            read.offset_ += piece;
            into += piece;
            length -= piece;
        }
    } catch (const Exception&) {
        read.failure_ = Failure::Truncated;
    }
    if (read.failure_ == Failure::Truncated) {
        png_error(png, "Stream read error");
    }
}

// Nothing in this frame has a destructor, so the longjmp out of a libpng error skips nothing. False when libpng
// failed.
bool PngRead::Guarded(void (*step)(png_structp, png_infop, void*), void* context) {
    if (setjmp(png_jmpbuf(png_))) {
        return false;
    }
    png_set_read_fn(png_, this, OnRead);
    // A picture beyond the reader's limits is refused by its header, before a row is allocated; letting every
    // size the format can state through keeps that refusal the same for all of them, where libpng's own limit
    // would call a merely large header invalid.
    png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Of the ancillary chunks only tRNS is read (the colour reader needs it); every other one, known to libpng or
    // not, is passed over with nothing but its CRC checked: no text or ICC profile is inflated, and none is kept.
    // Skipping costs a pass over the chunk's bytes, bounded by the file, so neither a chunk's length nor the
    // number of chunks needs a limit. libpng checks every chunk's stated length against the chunk_malloc_max,
    // skipped ones too, so that is lifted to what the format can state; what libpng keeps has its own small
    // limits (IHDR 13 bytes, PLTE 768, tRNS 256), and the image data is read in pieces, never whole.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png_, PNG_UINT_31_MAX);
    png_set_chunk_cache_max(png_, 128);
    // A picture that is damaged anywhere is refused as a whole, never converted from what libpng patched up:
    // a CRC mismatch in any chunk, and the errors libpng would otherwise let pass (compressed data beyond
    // the last row).
    png_set_crc_action(png_, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(png_, 0);
    step(png_, info_, context);
    return true;
}

// The image data after what libpng has read so far: the rest of the IDAT chunk it is in and the IDAT chunks right
// behind it, as far as the file holds them. The chunk headers are walked from the start, a pass bounded by the
// file. 0 when libpng is in no IDAT chunk, or the file changed under the walk (the next read then tells).
std::uint64_t PngRead::ImageDataAhead() {
    const std::uint64_t size = source_.Size();
    std::uint64_t ahead = 0;
    bool inRun = false;
    try {
        for (std::uint64_t at = kPngSignature.size(); size - at >= 8;) {
            const auto header = source_.Read(at, 8);
            const std::uint64_t length = std::uint64_t{header[0]} << 24 | std::uint64_t{header[1]} << 16 |
                                         std::uint64_t{header[2]} << 8 | header[3];
            const bool imageData = std::memcmp(header.data() + 4, "IDAT", 4) == 0;
            const std::uint64_t data = at + 8;
            const std::uint64_t end = std::min(data + length, size);
            if (inRun && !imageData) {
                break;
            }
            if (inRun) {
                ahead += end - data;
            } else if (imageData && offset_ >= data && offset_ <= end) {
                inRun = true;
                ahead += end - offset_;
            }
            at = std::min(end + 4, size); // past the CRC
        }
    } catch (const Exception&) {
    }
    return ahead;
}

void PngRead::ReadImage(png_structp png, png_infop info, png_bytep first, std::size_t stride) {
    auto& read = *static_cast<PngRead*>(png_get_io_ptr(png));
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int passes = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7 ? 7 : 1;
    // A row as stored, before the transforms: its filter byte and the samples of every channel.
    const std::uint64_t storedRow =
        1 + (std::uint64_t{width} * png_get_channels(png, info) * png_get_bit_depth(png, info) + 7) / 8;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != stride) {
        png_error(png, "unexpected row length");
    }
    // Within the call that reads the last row, libpng inflates whatever image data follows it until the zlib
    // stream ends, and only then calls any of it too much: a picture followed by gigabytes of zeros compressed
    // 1000 to 1 costs about a second for each MiB of file before it is refused. A valid file has nothing after
    // its last row's data but the stream's end: an end-of-block code, maybe a flush's empty block, the Adler-32;
    // the pictures of the tests leave at most 51 bytes, rows flushed one at a time 208. So before the last row
    // the image data left is measured in the file, and more than the last row coded at twice its size (a poor
    // encoder's codes take 9/8 of it) and 4 KiB to spare is refused as damaged, as libpng would after the
    // surplus. What libpng has read ahead (one piece of IDAT_read_size, 8 KiB) is not counted: with it, at most
    // some 13 KiB of compressed data is left to inflate after a 320-pixel row, about 15 ms on the benchmarks'
    // machine.
    constexpr std::uint64_t kRoomAfterLastRow = 4096;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (pass == passes - 1 && y == height - 1 && read.ImageDataAhead() > 2 * storedRow + kRoomAfterLastRow) {
                png_error(png, "image data goes on past the last row");
            }
            png_read_row(png, first + static_cast<std::size_t>(y) * stride, nullptr);
        }
    }
    png_read_end(png, nullptr);
}

void PngRead::Run(void (*step)(png_structp, png_infop, void*), void* context) {
    if (!Guarded(step, context)) {
        if (failure_ == Failure::Truncated) {
            throw EReadError();
        }
        throw EInvalidGraphic();
    }
}

} // namespace dotforge
