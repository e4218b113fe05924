// Source image intake: loads the picture named by SourceFileName into PixelBuffer.
#pragma once

#include "core/byte_source.h"
#include "core/report.h"

namespace dotforge {

// True when the picture was accepted: ImageWidth, ImageHeight and PixelBuffer then hold it. False when it
// was refused (not 8 bits per pixel, or larger than 320 x 200); its error box has been shown then.
// Loader failures leave as EFOpenError, EReadError or EInvalidGraphic with PixelBuffer untouched.
bool LoadSourceImage(Reporter& ui);

// The same on bytes from any source.
bool LoadSourceImage(Reporter& ui, ByteSource& source);

} // namespace dotforge
