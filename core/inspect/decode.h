// Module data back into a picture: the inverse of the layouts in layout.h, for showing or checking what a
// module would display.
#pragma once

#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/picture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dotforge {

// The modules whose layout of a width x height picture takes exactly `size` bytes. A picture of height 0 or 1,
// or of width 0, takes as many bytes in either layout: then both fit and only the user can say which was meant.
struct SizeFit {
    bool colour = false;
    bool mono = false;

    bool Ambiguous() const { return colour && mono; }
    // The one module that fits; empty when none or both do.
    std::optional<Module> Only() const;
};
SizeFit ModuleFromSize(std::int32_t width, std::int32_t height, std::int32_t size);

struct DecodedPicture {
    // Indices in the caller's store. The colour table is a grey ramp, so that index 0 (a lit monochrome pixel)
    // shows black and 255 (unlit) white.
    Picture picture;
    // Set bits of the last monochrome page in the rows below the picture. The picture cannot hold them, so
    // laying it out again gives the same data with these bits cleared.
    std::int32_t droppedBits = 0;
};

// The picture the module shows for `data`: the 256-colour module's bytes are the indices; a monochrome pixel
// is index 0 when lit and 255 when unlit. Empty when the data's size does not fit the module's layout of its
// width and height (see ModuleFromSize). Bytes of `into` past the picture are not touched.
std::optional<DecodedPicture> DecodeModuleData(const ModuleView& data, Module module, PictureStore into);

// Whether the module takes a picture of width x height (at most its row's largest) whose layout is `size` bytes.
bool FitsModule(Module module, std::int32_t width, std::int32_t height, std::size_t size);

// A panel module's picture, as its data shows it, one or three code values a pixel, top row first, rows without
// gaps: a monochrome dot is 0 when lit and 255 when unlit (as the mono module's indices); a grey pixel is its
// level expanded to a code value (ExpandedLevel); a colour pixel is red, green and blue, each expanded alike.
// Laid out again (by colour, without options) the picture gives the data back, padding bits cleared.
struct PanelPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int channels = 1; // 1: grey (or lit and unlit), 3: red, green, blue
    std::vector<std::uint8_t> values;
    // Set bits past the last pixel of a row, in the padding to a whole byte. The picture cannot hold them, so
    // laying it out again gives the same data with these bits cleared.
    std::int32_t droppedBits = 0;
};

// The picture a panel module shows for `data`; empty when the data's size does not fit the module's layout of
// its width and height (FitsModule). Throws std::invalid_argument for the color and mono modules, whose data
// DecodeModuleData decodes.
std::optional<PanelPicture> DecodePanelData(const ModuleView& data, Module module);

// The picture as a file: a PNG of 8-bit grey (one channel: lit black, unlit white) or RGB; a BMP of 8 bits with
// the grey ramp or of 24 bits. Throws as the writers do (a PNG of no pixels is std::invalid_argument).
enum class PictureFile { Png, Bmp };
void WritePanelPicture(const PanelPicture& picture, PictureFile file, OutputStream& stream);

} // namespace dotforge
