// Writing a picture as an 8-bit Windows BMP: the one kind of file that every viewer opens and that
// LoadPicture reads back to the same indices; and a picture in colour as a 24-bit one.
#pragma once

#include "core/inspect/preview.h"
#include "core/io/output_stream.h"
#include "core/picture.h"

namespace dotforge {

// A BITMAPFILEHEADER, a 40-byte BITMAPINFOHEADER, a colour table of all 256 entries (the picture's own, the
// entries past its count black) and the rows bottom-up, each padded to four bytes.
void WriteBmp8(const Picture& picture, OutputStream& stream);

// The same with the given colour table in place of the picture's.
void WriteBmp8(const Picture& picture, const ColourTable& colours, OutputStream& stream);

// A 24-bit BMP of the image (BITMAPFILEHEADER, a 40-byte BITMAPINFOHEADER, no colour table, the rows bottom-up
// in blue, green, red, each padded to four bytes). Throws std::invalid_argument for rgb bytes that are not
// width x height x 3.
void WriteBmp24(const RgbImage& image, OutputStream& stream);

} // namespace dotforge
