// One decode with libpng from a ByteSource, shared by the indexed and the colour PNG readers: the source as
// libpng's input, its errors kept apart from ours, the limits and the strictness that both apply. Only the
// readers include this, and it is not installed with the other headers.
#pragma once

#include "core/io/byte_source.h"

#include <png.h>

#include <cstddef>
#include <cstdint>

namespace dotforge {

// Owns libpng's two structs for one decode of `source`, which it reads from offset 0 on.
class PngRead {
public:
    // Raises std::bad_alloc when libpng cannot make its structs.
    explicit PngRead(ByteSource& source);
    ~PngRead();
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;

    // Runs `step` from the signature on, `context` passed through. libpng's errors leave `step` by a longjmp,
    // so no object in its frame or in anything it calls may have a destructor; what it builds lives in
    // `context`. A C++ exception that `step` raises itself (outside libpng's calls) passes through. When libpng
    // failed, raises EReadError for a source that ended early and EInvalidGraphic for a damaged one.
    void Run(void (*step)(png_structp png, png_infop info, void* context), void* context);

    // For a step, once png_read_info has run and the transforms are set up: updates the info, checks that a row
    // now takes `stride` bytes, reads every row (each pass of an interlaced picture) into first + y * stride,
    // and then the chunks after the image data up to IEND. A file whose image data goes on too far past the last
    // row fails as damaged before that data is inflated.
    static void ReadImage(png_structp png, png_infop info, png_bytep first, std::size_t stride);

private:
    enum class Failure { None, Truncated, Damaged };

    [[noreturn]] static void OnError(png_structp png, png_const_charp message);
    static void OnWarning(png_structp png, png_const_charp message);
    static void OnRead(png_structp png, png_bytep into, std::size_t length);
    bool Guarded(void (*step)(png_structp, png_infop, void*), void* context);
    std::uint64_t ImageDataAhead();

    ByteSource& source_;
    std::uint64_t offset_ = 0;
    Failure failure_ = Failure::None;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

} // namespace dotforge
