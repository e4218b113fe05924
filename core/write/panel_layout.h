// Laying a picture out for a panel module: rows from the top, each padded to whole bytes, in the packing the
// module's row of the table names (monochrome dots, grey levels or colour channels).
#pragma once

#include "core/kinds.h"
#include "core/prepare/colour_image.h"

#include <cstdint>
#include <vector>

namespace dotforge {

// One row of ReducePanel's values packed for the module into RowBytes(module, width) bytes at `out`: a lit dot is a
// 1 bit; several pixels a byte have the leftmost in the highest bits (the lowest for mono-rows-lsb), and the bits
// past the last pixel are 0; a 16-bit pixel goes low byte first (high byte first for rgb565be).
void PackPanelRow(Module module, const std::uint8_t* values, std::int32_t width, std::uint8_t* out);

// The inverse: the values of a row of `width` pixels from its packed bytes, as PackPanelRow takes them.
void UnpackPanelRow(Module module, const std::uint8_t* packed, std::int32_t width, std::uint8_t* values);

// The module's data for the image: ReducePanel's rows packed one after another, LaidOutSize(module, width, height)
// bytes. The only memory taken besides the result is a row or two.
std::vector<std::uint8_t> LayOutPanel(const ColourImage& image, Module module, const PanelOptions& options);

} // namespace dotforge
