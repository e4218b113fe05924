// Source image intake: an 8-bit BMP or a palette or 8-bit greyscale PNG picture of at most 320 x 200, read into storage the caller owns.
#pragma once

#include "core/io/byte_source.h"
#include "core/read/load_result.h"

#include <string>

namespace dotforge {

// Reads the picture's indices into `pixels`, top row first, and fills every byte past them with 255. A refused
// picture leaves `pixels` as it was. Loader failures leave as EReadError or EInvalidGraphic, `pixels` untouched.
LoadResult LoadPicture(ByteSource& source, PictureStore pixels);

// The same on the file at `path`, which is closed again before this returns. EFOpenError when it cannot be
// opened for reading or is not a regular file.
LoadResult LoadPictureFile(const std::string& path, PictureStore pixels);

} // namespace dotforge
