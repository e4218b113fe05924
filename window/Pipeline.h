// The window's side of the convert command: the program-wide values the window works on, and the steps of the
// command by the names the window knows them by. Each step hands this storage to the core and keeps what comes
// back; nothing here converts anything itself. Single-threaded by design: only the thread that runs the
// window's handlers touches these values.
#pragma once

#include "core/kinds.h"
#include "core/outcome.h"
#include "core/io/output_stream.h"
#include "core/picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace dotforge {

// Full paths chosen in the window; empty at start.
extern std::string SourceFileName;
extern std::string TargetFileName;

// Palette indices of the picture last loaded, ImageWidth bytes per row with no gap, top row first; 255 past it.
extern std::array<std::uint8_t, kBufferSize> PixelBuffer;
// The data last laid out; only the first DataSize bytes are meaningful and ever written out.
extern std::array<std::uint8_t, kBufferSize> ModuleData;

extern std::int32_t ImageWidth;
extern std::int32_t ImageHeight;
extern std::int32_t DataSize;
extern std::int32_t PageCount;

// Loads SourceFileName into PixelBuffer, setting ImageWidth and ImageHeight. Empty when the picture was
// accepted, else the refusal. Loader failures leave as exceptions, PixelBuffer untouched.
std::optional<Outcome> LoadSourceImage();

// Lays the picture in PixelBuffer out in ModuleData for the module, setting DataSize (and PageCount).
void LayOutModuleData(Module module);
// The monochrome layout of it, setting PageCount and DataSize.
void PackMonoPages();

// The first DataSize bytes of ModuleData as the listings of the picture last loaded.
void WriteCArray(OutputStream& stream);
void WriteAsmListing(OutputStream& stream);

// The whole command on SourceFileName and TargetFileName, as the core's Convert does it.
Outcome ConvertCommand(Module module, Format format);

} // namespace dotforge
