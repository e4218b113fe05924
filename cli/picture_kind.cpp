#include "picture_kind.h"

#include "core/errors.h"
#include "core/io/byte_source.h"

#include <algorithm>
#include <array>

namespace dotforge::cli {

namespace {

struct Signature {
    std::string_view kind;
    std::string_view start;  // the first bytes
    std::string_view then{}; // and these at `at`, where the kind has more to tell it
    std::size_t at = 0;
};

// As each format's documentation gives them: BMP "BM"; PNG its 8-byte signature; JPEG the SOI marker and the next
// marker's FF; GIF "GIF87a" or "GIF89a"; WebP a RIFF file whose form is "WEBP"; TIFF its byte order, then 42.
using namespace std::string_view_literals;
constexpr std::array<Signature, 8> kSignatures{{
    {"BMP", "BM"},
    {"PNG", "\x89PNG\r\n\x1a\n"},
    {"JPEG", "\xFF\xD8\xFF"},
    {"GIF", "GIF87a"},
    {"GIF", "GIF89a"},
    {"WebP", "RIFF", "WEBP", 8},
    {"TIFF", "II*\0"sv},
    {"TIFF", "MM\0*"sv},
}};

bool Holds(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view expected) {
    return bytes.size() >= at + expected.size() &&
           std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

} // namespace

std::string_view PictureKind(std::span<const std::uint8_t> start) {
    for (const Signature& signature : kSignatures) {
        if (Holds(start, 0, signature.start) && Holds(start, signature.at, signature.then)) {
            return signature.kind;
        }
    }
    return {};
}

std::string_view PictureKindOfFile(const std::string& path) {
    try {
        FileSource file(path);
        return PictureKind(file.Read(0, static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), 12))));
    } catch (const Exception&) {
        return {};
    }
}

bool IsReadKind(std::string_view kind) {
    return kind == "BMP" || kind == "PNG";
}

} // namespace dotforge::cli
