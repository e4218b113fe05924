// Module data back into a picture: the inverse of the layouts in layout.h, for showing or checking what a
// module would display.
#pragma once

#include "core/kinds.h"
#include "core/picture.h"

#include <cstdint>
#include <optional>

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

} // namespace dotforge
