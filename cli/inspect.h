// The CLI's commands that look at module data rather than make it: the preview of what a module shows, and
// decoding data back into a picture.
#pragma once

#include "core/prepare/colour_image.h"
#include "core/convert.h"
#include "core/kinds.h"
#include "core/prepare/prepare.h"
#include "core/inspect/preview.h"

#include <functional>
#include <optional>
#include <string>

namespace dotforge::cli {

// Said after the 256-colour message about a source that conversion by colour would read.
inline constexpr const char* kByColourHint =
    "hint: convert it by colour with --threshold or --dither (mono module) or --palette (color module)";
// Said in its place about a run-length compressed BMP, which would be read as it is once saved uncompressed.
inline constexpr const char* kRunLengthHint =
    "hint: run-length compressed: save it uncompressed, or convert it by colour with --palette or --threshold";

// The hint after the 256-colour message, as the core tells the refused source's form; none for other forms.
inline const char* HintAfterRefusal(bool byColourWouldRead, bool runLength) {
    return runLength ? kRunLengthHint : byColourWouldRead ? kByColourHint : nullptr;
}

// Writes a whole file through a target that is replaced only once complete; false when it failed, which has
// been told on standard error.
bool WriteFile(const std::string& path, const std::function<void(OutputStream&)>& write);

// The colours of a palette file: a GIMP (.gpl) or JASC (.pal) palette, or the colour table of a BMP or PNG of any
// size. Empty when the file cannot be read or holds no palette, which has been told on standard error.
std::optional<ColourTable> ReadPaletteFile(const std::string& path);

// The preview's default name: the source's path with its extension replaced by ".preview.png".
std::string DefaultPreviewName(const std::string& source);

// Converts the source in memory for the options' module and writes the PNG of what the module shows, drawn
// from the module data, to `output`. False when it failed, which has been told on standard error.
bool WritePreview(const std::string& source, const std::string& output, const PreviewOptions& options,
                  const ColourRequest& request, Workspace work);

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct DecodeRequest {
    std::string data;
    std::optional<Module> module;
    std::optional<PictureSize> size;
    std::optional<std::string> palette;
    std::optional<std::string> output; // default: DATA with ".decoded.png"
};

// The picture decoding writes: the output asked for, or DATA's path with ".decoded.png".
std::string DecodedPictureName(const DecodeRequest& request);

// Reads module data (a C or Asm listing, or binary) and writes the picture it shows as an 8-bit BMP or PNG, by
// the output's extension. The exit status: 0, 1 when it failed, 2 when the data needs an option it was not
// given (the module of an ambiguous size, the size and module of binary data).
int Decode(const DecodeRequest& request, Workspace work, const std::string& usage);

} // namespace dotforge::cli
