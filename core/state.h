// Program-wide working state of the convert command: the two fixed buffers, the picture's size and the
// file names the window hands over. Single-threaded by design: only the thread that runs commands touches it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dotforge {

inline constexpr std::int32_t kMaxWidth = 320;
inline constexpr std::int32_t kMaxHeight = 200;
inline constexpr std::size_t kBufferSize = 64000; // kMaxWidth * kMaxHeight

// Full paths chosen in the window (or given to the CLI); empty at start.
extern std::string SourceFileName;
extern std::string TargetFileName;

// Palette indices, ImageWidth bytes per row with no gap, top row first; 255 past the picture.
extern std::array<std::uint8_t, kBufferSize> PixelBuffer;
// Converted data; only the first DataSize bytes are meaningful and ever written out.
extern std::array<std::uint8_t, kBufferSize> ModuleData;

extern std::int32_t ImageWidth;
extern std::int32_t ImageHeight;
extern std::int32_t DataSize;
extern std::int32_t PageCount;

// Selection indices of the module and output combo boxes.
inline constexpr std::int32_t kColorModule = 0; // every other index means the monochrome module
inline constexpr std::int32_t kFormatC = 0;
inline constexpr std::int32_t kFormatAsm = 1; // also every index other than 0 and 2
inline constexpr std::int32_t kFormatBinary = 2;

} // namespace dotforge
