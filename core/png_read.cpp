#include "core/png_read.h"

#include "core/errors.h"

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
    // Ancillary chunks (text, ICC profiles) are skipped or read into libpng's memory: keep that small.
    png_set_chunk_malloc_max(png_, 64 * 1024);
    png_set_chunk_cache_max(png_, 128);
    // A picture that is damaged anywhere is refused as a whole, never converted from what libpng patched up:
    // a CRC mismatch in any chunk, and the errors libpng would otherwise let pass (compressed data beyond
    // the last row).
    png_set_crc_action(png_, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(png_, 0);
    step(png_, info_, context);
    return true;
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
