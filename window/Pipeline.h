// The window's side of the convert command: the program-wide values the window works on, and the command that runs
// the core's one conversion on them, as dotforge-cli runs it on its own storage. Single-threaded by design: only the
// thread that runs the window's handlers touches these values.
#pragma once

#include "core/convert.h"
#include "core/kinds.h"
#include "core/picture.h"

#include <array>
#include <cstdint>
#include <string>

namespace dotforge {

// Full paths chosen in the window; empty at start.
extern std::string SourceFileName;
extern std::string TargetFileName;

// Palette indices of the picture last loaded, ImageWidth bytes per row with no gap, top row first; 255 past it.
extern std::array<std::uint8_t, kBufferSize> PixelBuffer;
// The data last laid out; only the first DataSize bytes are meaningful and ever written out.
extern std::array<std::uint8_t, kBufferSize> ModuleData;

// The size of the picture last laid out and the bytes of its data.
extern std::int32_t ImageWidth;
extern std::int32_t ImageHeight;
extern std::int32_t DataSize;

// The whole command on SourceFileName and TargetFileName, in PixelBuffer and ModuleData: the picture as stored,
// laid out for the module, written in the format to a target that never waits for a pipe's reader. What it came
// to, with what the conversion noticed on the way. Loader failures leave as the core's exceptions.
ConvertReport ConvertCommand(Module module, Format format);

} // namespace dotforge
