// The kinds of file Dotforge reads, one row each: how a file of that kind is told from its first bytes (never from
// its name), and what reads it: as palette indices (the window's and the plain conversion's intake), in colour
// (conversion by colour), and for its colours (palette files). The intakes, the palette reader, the window's drop
// list and the CLI's help all go through this table, so a new kind of picture is one row and its readers.
//
// Rows without any reader are kinds users often have at hand that Dotforge does not read; they are there so that
// a refusal can name what the file is.
#pragma once

#include "core/io/byte_source.h"
#include "core/read/load_result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dotforge {

struct ColourLoadResult; // core/prepare/colour_image.h
struct PaletteRead;      // core/prepare/colour_image.h

enum class FileKind { Bmp, Png, GimpPalette, JascPalette, Jpeg, Gif, WebP, Tiff };

// How many of a file's first bytes tell its kind: a picture's signature lies within the first 16, a text
// palette's first line within the first 64. A shorter file gives all it has.
inline constexpr std::size_t kPictureKindBytes = 16;
inline constexpr std::size_t kKindBytes = 64;

struct ReaderRow {
    FileKind kind;
    std::string_view name; // as the user calls it: "BMP", "GIMP palette"
    bool picture;          // a picture, whether read here or not, rather than a palette
    // Name patterns, as a file dialog or a drop list takes them ("*.bmp").
    std::span<const std::string_view> patterns;
    bool (*recognises)(std::span<const std::uint8_t> start); // the file's first kKindBytes bytes
    // What reads it; null where nothing does.
    LoadResult (*indexed)(ByteSource& source, PictureStore pixels);
    ColourLoadResult (*colour)(ByteSource& source);
    PaletteRead (*palette)(std::span<const std::uint8_t> bytes);

    bool ReadsPicture() const { return indexed != nullptr || colour != nullptr; }
};

std::span<const ReaderRow> Readers();

// The names of the kinds of picture Dotforge reads ("BMP", "PNG"), in the table's order: what messages and help
// say it takes.
std::vector<std::string_view> PictureKindsRead();

// The row whose kind the bytes, a file's start, are; null when none is.
const ReaderRow* KindOf(std::span<const std::uint8_t> start);
// The same for a source, from its first kPictureKindBytes bytes alone, so that telling a picture's kind reads no
// further than its headers do.
const ReaderRow* KindOf(ByteSource& source);

} // namespace dotforge
