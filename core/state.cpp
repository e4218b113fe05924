/*
 * Defines the convert command's shared state, zero or empty at start, with both buffers in static
 * storage.
 */
#include "core/state.h"

namespace dotforge {

std::string SourceFileName;
std::string TargetFileName;
std::array<std::uint8_t, kBufferSize> PixelBuffer{};
std::array<std::uint8_t, kBufferSize> ModuleData{};
std::int32_t ImageWidth = 0;
std::int32_t ImageHeight = 0;
std::int32_t DataSize = 0;
std::int32_t PageCount = 0;

} // namespace dotforge
