// Fuzz target: the PNG reader on arbitrary bytes behind the PNG signature. No crash, and an accepted picture of
// at most 320 x 200 whose indices and colours are those libpng's own reader gives for the file; a failure leaves
// the store as it was.
#include "core/byte_source.h"
#include "core/errors.h"
#include "core/intake.h"
#include "core/png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct PlainPicture {
    png_uint_32 width = 0, height = 0;
    int colourType = 0;
    std::array<png_color, 256> palette{};
    int paletteSize = 0;
    std::array<std::uint8_t, dotforge::kBufferSize> indices{};
};

struct Input {
    const std::vector<std::uint8_t>* file;
    std::size_t at;
};

// The file decoded the plain way, with libpng's full reader: small depths unpacked to a byte a pixel, the
// interlaced passes put together, nothing else changed, so each byte is the palette index or the grey value.
// False when libpng refuses the file or the picture does not fit the buffer. The picture is static: nothing with
// a destructor may live between setjmp and longjmp.
bool DecodePlainly(const std::vector<std::uint8_t>& file, PlainPicture& out) {
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    static std::array<png_bytep, dotforge::kMaxHeight> rows;
    Input input{&file, 0};
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, [](png_structp p, png_bytep data, std::size_t length) {
        auto& in = *static_cast<Input*>(png_get_io_ptr(p));
        if (in.file->size() - in.at < length) {
            png_error(p, "read past the end");
        }
        std::memcpy(data, in.file->data() + in.at, length);
        in.at += length;
    });
    png_read_info(png, info);
    int bitDepth = 0, interlace = 0;
    png_get_IHDR(png, info, &out.width, &out.height, &bitDepth, &out.colourType, &interlace, nullptr, nullptr);
    if (out.width > dotforge::kMaxWidth || out.height > dotforge::kMaxHeight || bitDepth > 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != out.width) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (png_uint_32 y = 0; y < out.height; ++y) {
        rows[y] = out.indices.data() + static_cast<std::size_t>(y) * out.width;
    }
    png_read_image(png, rows.data());
    png_colorp palette = nullptr;
    if (png_get_PLTE(png, info, &palette, &out.paletteSize) == PNG_INFO_PLTE) {
        std::copy(palette, palette + std::min(out.paletteSize, 256), out.palette.begin());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool SameAsPlain(const std::vector<std::uint8_t>& file, const dotforge::Picture& p) {
    static PlainPicture plain;
    if (!DecodePlainly(file, plain) || plain.width != static_cast<png_uint_32>(p.width) ||
        plain.height != static_cast<png_uint_32>(p.height) ||
        !std::equal(p.indices.begin(), p.indices.end(), plain.indices.begin())) {
        return false;
    }
    if (plain.colourType != PNG_COLOR_TYPE_PALETTE) {
        return true;
    }
    if (p.colours.count != static_cast<std::size_t>(plain.paletteSize)) {
        return false;
    }
    for (std::size_t i = 0; i < p.colours.count; ++i) {
        const png_color& c = plain.palette[i];
        if (p.colours.entries[i] != dotforge::Rgb{c.red, c.green, c.blue}) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The signature is given, so that every input reaches libpng.
    std::vector<std::uint8_t> file(dotforge::kPngSignature.begin(), dotforge::kPngSignature.end());
    file.insert(file.end(), data, data + size);
    static std::array<std::uint8_t, dotforge::kBufferSize> store;
    store.fill(0x42);
    dotforge::SpanSource source(file);
    try {
        const dotforge::LoadResult loaded = dotforge::LoadPicture(source, store);
        const dotforge::Picture& p = loaded.picture;
        if (loaded.Accepted() ? p.width > 320 || p.height > 200 || p.indices.size() != std::size_t(p.width) * p.height
                              : std::any_of(store.begin(), store.end(), [](std::uint8_t b) { return b != 0x42; })) {
            __builtin_trap();
        }
        if (loaded.Accepted() && !SameAsPlain(file, p)) {
            std::fprintf(stderr, "an accepted PNG differs from libpng's own decode\n");
            __builtin_trap();
        }
    } catch (const dotforge::Exception&) {
        if (std::any_of(store.begin(), store.end(), [](std::uint8_t b) { return b != 0x42; })) {
            __builtin_trap();
        }
    }
    return 0;
}
