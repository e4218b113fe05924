// What the commands tell on standard error about the files they read and write: what went wrong, behind the
// path it concerns, and where the CLI knows what to do about it, one more line that says so.
#pragma once

#include "core/errors.h"
#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/outcome.h"
#include "core/prepare/colour_image.h"
#include "core/prepare/prepare.h"

#include <functional>
#include <optional>
#include <string>

namespace dotforge::cli {

// What the core said of a source's form along with its refusal.
struct RefusedForm {
    bool byColourWouldRead = false; // conversion by colour reads it
    bool runLength = false;         // of those, a BMP whose indices are run-length coded
};

// A source refused: the outcome, then a hint where one helps (conversion by colour for a picture in true colour,
// saving a run-length BMP uncompressed, --fit for one too large, an empty file said to be empty).
void TellRefusal(const std::string& source, Outcome refusal, RefusedForm form, const ColourRequest& request,
                 Module module);

// A file that could not be read: the failure, then a hint where one helps (a folder given for a file, a picture
// of a kind dotforge-cli does not read).
void TellFailure(const std::string& path, const Exception& failure);

// Writes a whole file through a target that is replaced only once complete; false when it failed, which has
// been told on standard error, with the system's reason when the file could not be opened.
bool WriteFile(const std::string& path, const std::function<void(OutputStream&)>& write);

// The colours of a palette file: a GIMP (.gpl) or JASC (.pal) palette, or the colour table of a BMP or PNG of any
// size. Empty when the file cannot be read or holds no palette, which has been told on standard error.
std::optional<ColourTable> ReadPaletteFile(const std::string& path);

} // namespace dotforge::cli
