/*
 * Tells what kind of file some bytes are from their signature, and which functions read it. Each
 * row of a constant table joins a recogniser with name patterns and reader functions, null where
 * nothing reads that kind. KindOf walks the rows in order and hands back a pointer to the first
 * match, through which callers reach the readers.
 */
#include "core/read/readers.h"

#include "core/prepare/colour_image.h"
#include "core/read/forms.h"
#include "core/read/png.h"

#include <algorithm>
#include <array>

namespace dotforge {

namespace {

// The cast matters where char is signed: '\xFF' would be -1 there and never equal the byte 255.
// The size test comes first because std::equal gets no end for the bytes.
bool StartsWith(std::span<const std::uint8_t> start, std::string_view signature) {
    return start.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), start.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The signatures, as each format's documentation gives them.
bool IsBmp(std::span<const std::uint8_t> start) {
    return StartsWith(start, "BM");
}
bool IsPng(std::span<const std::uint8_t> start) {
    return start.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), start.begin());
}
bool IsJpeg(std::span<const std::uint8_t> start) {
    return StartsWith(start, "\xFF\xD8\xFF");
}
bool IsGif(std::span<const std::uint8_t> start) {
    return StartsWith(start, "GIF87a") || StartsWith(start, "GIF89a");
}
bool IsWebP(std::span<const std::uint8_t> start) {
    // RIFF starts other formats too, so the name at offset 8 decides. The offset is clamped
    // because subspan must not begin past the end: a 5-byte start leaves an empty rest, which
    // StartsWith refuses.
    return StartsWith(start, "RIFF") && StartsWith(start.subspan(std::min<std::size_t>(start.size(), 8)), "WEBP");
}
bool IsTiff(std::span<const std::uint8_t> start) {
    // The lengths are given because both signatures hold a zero byte; without them the views would
    // end after 3 and 2 characters.
    return StartsWith(start, std::string_view("II*\0", 4)) || StartsWith(start, std::string_view("MM\0*", 4));
}

constexpr std::array<std::string_view, 1> kBmpPatterns{"*.bmp"};
constexpr std::array<std::string_view, 1> kPngPatterns{"*.png"};
constexpr std::array<std::string_view, 1> kGimpPatterns{"*.gpl"};
constexpr std::array<std::string_view, 1> kJascPatterns{"*.pal"};
constexpr std::array<std::string_view, 3> kJpegPatterns{"*.jpg", "*.jpeg", "*.jfif"};
constexpr std::array<std::string_view, 1> kGifPatterns{"*.gif"};
constexpr std::array<std::string_view, 1> kWebPPatterns{"*.webp"};
constexpr std::array<std::string_view, 2> kTiffPatterns{"*.tif", "*.tiff"};

const ReaderRow kReaders[] = {
    {FileKind::Bmp, "BMP", true, kBmpPatterns, IsBmp, LoadBmp, LoadColourBmp, ReadBmpPalette},
    {FileKind::Png, "PNG", true, kPngPatterns, IsPng, LoadPng, LoadColourPng, ReadPngPalette},
    {FileKind::GimpPalette, "GIMP palette", false, kGimpPatterns, IsGimpPalette, nullptr, nullptr, ReadGimpPalette},
    {FileKind::JascPalette, "JASC palette", false, kJascPatterns, IsJascPalette, nullptr, nullptr, ReadJascPalette},
    {FileKind::Jpeg, "JPEG", true, kJpegPatterns, IsJpeg, nullptr, nullptr, nullptr},
    {FileKind::Gif, "GIF", true, kGifPatterns, IsGif, nullptr, nullptr, nullptr},
    {FileKind::WebP, "WebP", true, kWebPPatterns, IsWebP, nullptr, nullptr, nullptr},
    {FileKind::Tiff, "TIFF", true, kTiffPatterns, IsTiff, nullptr, nullptr, nullptr},
};

} // namespace

std::span<const ReaderRow> Readers() {
    return kReaders;
}

const ReaderRow* KindOf(std::span<const std::uint8_t> start) {
    start = start.first(std::min(start.size(), kKindBytes));
    for (const ReaderRow& row : kReaders) {
        if (row.recognises(start)) {
            return &row;
        }
    }
    return nullptr;
}

const ReaderRow* KindOf(ByteSource& source) {
    // The minimum is taken in 64 bits, before the narrowing, so a huge source still asks for 16
    // bytes.
    return KindOf(source.Read(0, static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), kPictureKindBytes))));
}

std::vector<std::string_view> PictureKindsRead() {
    std::vector<std::string_view> names;
    for (const ReaderRow& row : Readers()) {
        // JPEG, GIF, WebP and TIFF are pictures without a loader, so they drop out here.
        if (row.picture && row.ReadsPicture()) {
            names.push_back(row.name);
        }
    }
    return names;
}

} // namespace dotforge
