// The picture a conversion lays out, made from a source the way the user asked: as it is (the indices it
// holds), by colour (a threshold, dithering or a palette), and with the edits made before conversion (fit,
// rotate, flip, invert). Without any of these it is exactly the ordinary intake.
#pragma once

#include "core/io/byte_source.h"
#include "core/kinds.h"
#include "core/outcome.h"
#include "core/picture.h"
#include "core/prepare/colour_image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dotforge {

struct FitBox {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct ColourRequest {
    // Conversion by colour is asked for by any of these three. The threshold is for the monochrome module, the
    // palette for the 256-colour one; each dithering serves the modules its row of Dithers() names.
    std::optional<int> threshold;
    std::optional<Dither> dither;
    std::optional<ColourTable> palette;
    std::uint8_t transparentIndex = 255;
    bool linear = false;     // the luma and the dithering's error worked in light (see MonoOptions)
    bool serpentine = false; // error diffusion alternates its direction row by row
    // Edits, in this order, for any source.
    std::optional<FitBox> fit;
    Rotation rotation = Rotation::None;
    Mirror mirror = Mirror::None;
    // Monochrome: lit and unlit swapped after everything else; by colour, a transparent pixel stays unlit. Grey
    // panel modules: the brightness inverted.
    bool invert = false;
    // The grey and colour panel modules: what a pixel is laid over in proportion to its alpha (black when empty).
    std::optional<Rgb> background;

    bool ByColour() const { return threshold || dither || palette; }
    bool Edits() const { return fit || rotation != Rotation::None || mirror != Mirror::None; }
    bool Any() const { return ByColour() || Edits() || invert; }
};

// What is wrong with a request for a module, in words for the user; empty when it makes sense.
std::string RequestProblem(const ColourRequest& request, Module module);

// A picture laid out for a panel module: always read by its colours (an indexed one through its colour table),
// edited, and at most the module's largest size.
struct PreparedPanel {
    std::optional<Outcome> refusal; // NotEightBit for a source no reader in colour takes; TooLarge past the size
    std::int32_t width = 0;         // the picture laid out, or the size refused as too large where it is known
    std::int32_t height = 0;
    std::vector<std::uint8_t> data; // LaidOutSize(module, width, height) bytes
    bool Accepted() const { return !refusal; }
};

// The options the request makes for the panel module.
PanelOptions PanelOptionsOf(const ColourRequest& request);

// The panel module's data from the whole of `source`. Loader failures leave as EReadError or EInvalidGraphic.
PreparedPanel PreparePanel(ByteSource& source, Module module, const ColourRequest& request);
// The same on the file at `path`; EFOpenError when it cannot be opened for reading.
PreparedPanel PreparePanelFile(const std::string& path, Module module, const ColourRequest& request);

struct Prepared {
    std::optional<Outcome> refusal; // as LoadPicture's; TooLarge is judged after the edits
    Picture picture;                // accepted: its indices in the store, 255 past them
    // Refused as NotEightBit, but the source is one that conversion by colour reads: the user is told how.
    bool byColourWouldRead = false;
    // Of those, a BMP whose indices are run-length coded, which saved uncompressed would be read as it is.
    bool runLength = false;
    bool Accepted() const { return !refusal; }
};

// The picture for `module` from the whole of `source`. Loader failures leave as EReadError or EInvalidGraphic.
// Reads from `source` at any offset and length, so a FileSource serves only for a request without edits or
// conversion by colour; PreparePictureFile takes care of that.
//
// An indexed source without conversion by colour keeps its indices: rotated and flipped exactly; fitted (or too
// large until the edits make it fit) by way of its colours, each new pixel then taking the index of the nearest
// colour of its own table.
Prepared PreparePicture(ByteSource& source, Module module, const ColourRequest& request, PictureStore store);

// The same on the file at `path`. Without a request it reads exactly as LoadPictureFile does, and the headers
// alone tell whether a source refused as not 8-bit would convert by colour; otherwise it reads the whole file,
// refusing as too large a file longer than any source conversion by colour can take. EFOpenError when the file
// cannot be opened for reading.
Prepared PreparePictureFile(const std::string& path, Module module, const ColourRequest& request, PictureStore store);

} // namespace dotforge
