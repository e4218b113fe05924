// Pictures in colour, and what turns them into palette indices for a module: conversion by colour (a threshold,
// dithering or a palette) and the edits made before it (fit, rotate, flip). A source in true colour or grey, or an
// indexed one when its colours are asked for, is read into a ColourImage; conversion by colour then gives the
// indices that the ordinary layout takes, so every module's data still comes from one layout.
#pragma once

#include "core/io/byte_source.h"
#include "core/kinds.h"
#include "core/outcome.h"
#include "core/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dotforge {

// The largest source read in colour, checked from the header before any pixel is decoded: each side at most
// 8192, and at most 64 MiB of pixels as they are held here (four bytes a pixel, so at most 16 Mi pixels).
inline constexpr std::int32_t kMaxColourSide = 8192;
inline constexpr std::size_t kMaxColourBytes = std::size_t{64} << 20;

// One pixel: 8 bits a channel (16-bit channels keep their top byte), alpha 255 where the source has none.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool operator==(const Rgba&) const = default;
};

// `width` x `height` pixels, top row first, rows without gaps.
struct ColourImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Rgba> pixels;

    Rgba At(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// ---- intake in colour ----

struct ColourLoadResult {
    // NotEightBit for a source in a form no reader here takes (a BMP compressed as JPEG, say); TooLarge past the
    // limits above; empty when the image was read.
    std::optional<Outcome> refusal;
    ColourImage image; // refused as too large: only its width and height
    bool Accepted() const { return !refusal; }
};

// Reads any source this program takes as colours: BMP of 1, 4, 8, 16, 24 and 32 bits a pixel (uncompressed,
// bit fields, and the run-length forms of 4 and 8 bits) and PNG of every colour type and depth (told by the
// signature). Indexed pixels take their colour table's colour; an index past the table is black. Damaged or
// cut-off files raise EInvalidGraphic or EReadError, as the indexed intake does.
ColourLoadResult LoadColourImage(ByteSource& source);
// The same on the file at `path`; EFOpenError when it cannot be opened for reading or is not a regular file.
ColourLoadResult LoadColourImageFile(const std::string& path);

// Whether LoadColourImage takes the kind of picture the source's headers state, judged from the headers alone: a
// PNG with a valid signature and IHDR, of any colour type and depth, or a BMP in one of the forms above. No pixel
// is read, so a picture beyond the limits counts, and so does one whose pixels are damaged or cut short.
bool ColourIntakeTakesForm(ByteSource& source);

// The size the headers state, for a source whose form ColourIntakeTakesForm takes; empty for any other.
struct ColourForm {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool runLength = false; // a BMP of 4 or 8 bits whose indices are run-length coded
};
std::optional<ColourForm> ReadColourForm(ByteSource& source);

// ---- conversion by colour ----

// Y = (299 R + 587 G + 114 B + 500) / 1000, in whole numbers.
std::uint8_t Luma(Rgba pixel);

// The light of a code value, 0 (black) to 65535 (white), by the sRGB transfer curve, rounded to the nearest.
std::uint16_t Light(std::uint8_t code);
// The code value whose light is nearest `light`, the darker of two as near; 0 and 255 beyond the ends.
std::uint8_t CodeOfLight(int light);

struct MonoOptions {
    int threshold = 128; // 1 to 255: lit when Y < threshold
    Dither dither = Dither::None;
    // Lit and unlit swapped for every pixel the picture shows; a transparent one stays unlit.
    bool invert = false;
    // The luma and the dithering's error worked in light (Light, and Y with the same weights on the channels'
    // light), and compared against the threshold's light; a grey's own side of the threshold stays as it was.
    bool linear = false;
    // Error diffusion works every other row right to left.
    bool serpentine = false;
};

// Index 0 (lit) or 255 (unlit) for each pixel, as the monochrome layout reads them. A pixel whose alpha is
// below 128 is unlit. The image must fit the store (at most 320 x 200).
Picture ToMonoIndices(const ColourImage& image, const MonoOptions& options, PictureStore store);

struct PaletteOptions {
    Dither dither = Dither::None;        // one whose row serves the palette: None or FloydSteinberg (in RGB)
    std::uint8_t transparentIndex = 255; // for pixels whose alpha is below 128
    bool linear = false;                 // the dithering's error carried in each channel's light
    bool serpentine = false;             // error diffusion works every other row right to left
};

// The index of the nearest colour of `palette` for each pixel (squared RGB distance, ties to the lowest index).
// The picture's colour table is `palette`. The image must fit the store; `palette` has at least one colour.
Picture ToPaletteIndices(const ColourImage& image, const ColourTable& palette, const PaletteOptions& options,
                         PictureStore store);

// ---- conversion by colour for the panel modules ----

struct PanelOptions {
    int threshold = 128; // the monochrome modules: lit when the luma is below it, 1 to 255
    Dither dither = Dither::None;
    // Monochrome: lit and unlit swapped, transparent pixels still unlit; grey: the brightness inverted (white 0).
    bool invert = false;
    bool linear = false;     // the luma, the threshold and the dithering's error in light
    bool serpentine = false; // error diffusion works every other row right to left
    Rgb background;          // grey and colour: what each pixel is laid over in proportion to its alpha
};

// The values of one row of a panel module's pixels, `image.width` of them (three a pixel, red, green, blue, for
// a colour module): a monochrome dot is 0 when lit and 255 when unlit, as the mono module's indices; a grey or
// colour channel is its level, 0 to 2^bits - 1. Called for each row, top to bottom.
using PanelRows = std::function<void(std::size_t y, const std::uint8_t* values)>;

// A panel module's pixels, reduced from the picture: monochrome as the mono module converts by colour; grey as the
// luma of each pixel over the background, colour as each channel over it, both reduced to the module's levels by
// dropping the low bits or, with a dithering, to the nearest level with the error handed on (Floyd-Steinberg,
// Atkinson) or by the cell of a Bayer matrix. Every row is handed to `rows` once.
void ReducePanel(const ColourImage& image, Module module, const PanelOptions& options, const PanelRows& rows);

// The code value a level of `bits` bits stands for: its bits repeated (level 0 black, the highest level 255).
std::uint8_t ExpandedLevel(int level, int bits);

// Swaps lit and unlit in place: index 255 becomes 0, every other index 255.
void InvertMono(std::span<std::uint8_t> indices);

// ---- edits before conversion ----

// Scaled down, keeping the aspect ratio, to fit within width x height: each new pixel the mean of the source
// area it covers (a box filter). Never scaled up: an image that fits already comes back as it is.
ColourImage FitWithin(const ColourImage& image, std::int32_t width, std::int32_t height);

enum class Rotation { None, Clockwise90, Half, Clockwise270 };
enum class Mirror { None, Horizontal, Vertical };

ColourImage Rotate(const ColourImage& image, Rotation rotation);
ColourImage Flip(const ColourImage& image, Mirror mirror);

// The same on palette indices (an indexed source converted without its colours): `indices` holds width x height
// bytes, top row first; the result has the rotated size (width and height swapped for a quarter turn).
struct IndexGrid {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> indices;
};
IndexGrid Rotate(const IndexGrid& grid, Rotation rotation);
IndexGrid Flip(const IndexGrid& grid, Mirror mirror);

// ---- palette files ----

// Either the palette or why not.
struct PaletteRead {
    std::optional<ColourTable> palette;
    std::string error; // for the user; empty when a palette was read
};

// A GIMP palette (.gpl), a JASC palette (.pal), or a BMP or PNG whose colour table is used: told by content.
// At most 256 colours, at least one.
PaletteRead ReadPalette(std::span<const std::uint8_t> bytes);

} // namespace dotforge
