// Source image intake: an 8-bit BMP or a palette or 8-bit greyscale PNG picture of at most 320 x 200, read into storage the caller owns.
#pragma once

#include "core/io/byte_source.h"
#include "core/outcome.h"
#include "core/picture.h"

#include <optional>
#include <string>

namespace dotforge {

struct LoadResult {
    // NotEightBit or TooLarge when the picture was refused; empty when it was accepted.
    std::optional<Outcome> refusal;
    // Accepted: the picture, its indices in the store. Refused as too large: only its width and height.
    Picture picture;

    bool Accepted() const { return !refusal; }
};

// Reads the picture's indices into `pixels`, top row first, and fills every byte past them with 255. A refused
// picture leaves `pixels` as it was. Loader failures leave as EReadError or EInvalidGraphic, `pixels` untouched.
LoadResult LoadPicture(ByteSource& source, PictureStore pixels);

// The same on the file at `path`, which is closed again before this returns. EFOpenError when it cannot be
// opened for reading or is not a regular file.
LoadResult LoadPictureFile(const std::string& path, PictureStore pixels);

} // namespace dotforge
