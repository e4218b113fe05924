#include "core/write/png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace dotforge {

namespace {

// Deflate's strongest level: previews are written once and kept; the level is fixed so the bytes are too.
constexpr int kCompressionLevel = 9;

// What one write needs, reached from libpng's callbacks through its pointers. Nothing here is destroyed in a frame
// that a longjmp leaves: the Encoder lives in the caller of Encode.
struct Encoder {
    explicit Encoder(OutputStream& to) : stream(to) {}

    OutputStream& stream;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::exception_ptr streamFailure; // what the stream threw, rethrown once libpng is left
    char message[160] = {};           // libpng's own error
};

// The rows to write and how PNG is to store them.
struct Rows {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int filters = PNG_ALL_FILTERS;
    const std::uint8_t* first = nullptr;
    std::size_t stride = 0;
    const png_color* palette = nullptr; // 256 entries for a palette picture
};

// libpng's errors may not unwind as C++ exceptions through its C frames: keep the message and jump back to the
// setjmp in Encode, which returns normally; the writers throw only after that.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto& encoder = *static_cast<Encoder*>(png_get_error_ptr(png));
    if (encoder.message[0] == '\0' && message != nullptr) {
        std::strncpy(encoder.message, message, sizeof encoder.message - 1);
    }
    png_longjmp(png, 1);
}

// Nothing the writer warns about changes the bytes it writes.
void OnWarning(png_structp, png_const_charp) {}

// The stream remembers its own failures; an exception out of it (memory running out) must not pass through
// libpng, so it is kept and libpng is stopped instead.
void OnWrite(png_structp png, png_bytep data, std::size_t length) {
    auto& encoder = *static_cast<Encoder*>(png_get_io_ptr(png));
    try {
        encoder.stream.Write({data, length});
    } catch (...) {
        encoder.streamFailure = std::current_exception();
    }
    if (encoder.streamFailure) {
        png_error(png, "the output stream failed");
    }
}

// The stream has nothing to flush that Finish would not.
void OnFlush(png_structp) {}

// Runs libpng from the signature to IEND. Nothing in this frame has a destructor, so the longjmp out of a libpng
// error skips nothing. False when libpng failed.
bool Encode(Encoder& encoder, const Rows& rows) {
    if (setjmp(png_jmpbuf(encoder.png))) {
        return false;
    }
    png_structp png = encoder.png;
    png_infop info = encoder.info;
    png_set_write_fn(png, &encoder, OnWrite, OnFlush);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, rows.filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 rows.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (rows.palette != nullptr) {
        png_set_PLTE(png, info, rows.palette, 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < rows.height; ++y) {
        png_write_row(png, rows.first + static_cast<std::size_t>(y) * rows.stride);
    }
    png_write_end(png, nullptr);
    return true;
}

// Owns libpng's two structs for one write.
class PngStructs {
public:
    explicit PngStructs(Encoder& encoder) : encoder_(encoder) {
        encoder.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoder, OnError, OnWarning);
        if (encoder.png != nullptr) {
            encoder.info = png_create_info_struct(encoder.png);
        }
    }
    ~PngStructs() { png_destroy_write_struct(&encoder_.png, encoder_.info ? &encoder_.info : nullptr); }
    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;
    bool Ready() const { return encoder_.png != nullptr && encoder_.info != nullptr; }

private:
    Encoder& encoder_;
};

void Write(const Rows& rows, OutputStream& stream) {
    Encoder encoder(stream);
    {
        PngStructs structs(encoder);
        if (!structs.Ready()) {
            throw std::bad_alloc();
        }
        if (Encode(encoder, rows)) {
            return;
        }
    }
    if (encoder.streamFailure) {
        std::rethrow_exception(encoder.streamFailure);
    }
    throw std::runtime_error(std::string("libpng could not write the PNG: ") + encoder.message);
}

void CheckSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a PNG needs at least one pixel, not " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
}

} // namespace

void WritePngRgb(const RgbImage& image, OutputStream& stream) {
    CheckSize(image.width, image.height);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    if (image.rgb.size() != stride * static_cast<std::size_t>(image.height)) {
        throw std::invalid_argument("the RGB image holds " + std::to_string(image.rgb.size()) + " bytes, not " +
                                    std::to_string(stride * static_cast<std::size_t>(image.height)));
    }
    Write({image.width, image.height, PNG_COLOR_TYPE_RGB, PNG_ALL_FILTERS, image.rgb.data(), stride, nullptr}, stream);
}

void WritePngIndexed(const Picture& picture, const ColourTable& table, OutputStream& stream) {
    CheckSize(picture.width, picture.height);
    const auto stride = static_cast<std::size_t>(picture.width);
    if (picture.indices.size() < stride * static_cast<std::size_t>(picture.height)) {
        throw std::invalid_argument("the picture holds fewer indices than its width and height need");
    }
    png_color palette[256] = {};
    for (std::size_t i = 0; i < table.count && i < 256; ++i) {
        palette[i] = png_color{table.entries[i].red, table.entries[i].green, table.entries[i].blue};
    }
    // Filters only help with smooth gradients; palette indices rarely are, and PNG's own advice is none for them.
    Write({picture.width, picture.height, PNG_COLOR_TYPE_PALETTE, PNG_FILTER_NONE, picture.indices.data(), stride,
           palette},
          stream);
}

void WritePngGrey(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> values, OutputStream& stream) {
    CheckSize(width, height);
    const auto stride = static_cast<std::size_t>(width);
    if (values.size() < stride * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("the picture holds fewer values than its width and height need");
    }
    Write({width, height, PNG_COLOR_TYPE_GRAY, PNG_ALL_FILTERS, values.data(), stride, nullptr}, stream);
}

} // namespace dotforge
