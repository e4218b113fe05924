// The convert command: from a source picture to the module data in a target, and what came of it.
#pragma once

#include "core/io/byte_source.h"
#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/outcome.h"
#include "core/picture.h"
#include "core/prepare/prepare.h"
#include "core/write/listings.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge {

// The two stores a conversion works in: the picture's indices and the module data. The caller owns them, so
// that a run over many pictures allocates nothing per picture.
struct Workspace {
    PictureStore pixels;
    PictureStore data;
};

// Opens the target, lets `write` write the whole output and finishes the target: Converted, TargetOpenFailed
// or TargetWriteFailed.
Outcome WriteWhole(Target& target, const std::function<void(OutputStream&)>& write);

// Why the format cannot carry the data with the options (its row's check); empty when it can.
std::string CarryProblem(const ModuleView& data, Format format, const WriteOptions& options);

// WriteWhole with the data in the format, unless the format cannot carry it (CannotCarry, the target untouched); the
// options name the identifiers of a listing, and the module whose data it is.
Outcome Deliver(const ModuleView& data, Format format, Target& target, const WriteOptions& options = {});

// The whole command on the picture at `sourcePath`. The target is opened only after the picture has been read
// completely and laid out, so a refused or unreadable source never creates or changes it, and a target that
// names the source itself is correct. Loader failures leave as EFOpenError, EReadError or EInvalidGraphic.
Outcome Convert(const std::string& sourcePath, Module module, Format format, Target& target, Workspace work);

// The same on bytes already at hand.
Outcome Convert(ByteSource& source, Module module, Format format, Target& target, Workspace work);

// An outcome and what the conversion noticed on the way that the user may want to hear.
struct ConvertReport {
    Outcome outcome = Outcome::Converted;
    // The module is monochrome and the accepted picture has pixels, none of index 255 as its source stores them:
    // the module will light every one of them, or under --invert none, which is rarely what was meant.
    bool everyPixelLit = false;
    bool everyPixelUnlit = false;
    // Refused as not 8-bit, but conversion by colour reads the source.
    bool byColourWouldRead = false;
    // The data laid out, in the workspace's data store (a panel module's in `panelData`), and the picture's size;
    // empty when nothing was laid out.
    ModuleView laidOut;
    std::shared_ptr<const std::vector<std::uint8_t>> panelData;
    // CannotCarry: why, in English words for the user (the format's own check).
    std::string problem;
    // Refused as too large: the size that was refused, where it is known.
    std::int32_t refusedWidth = 0;
    std::int32_t refusedHeight = 0;
    // Of those, a BMP whose indices are run-length coded.
    bool runLength = false;
};

// Convert on the picture at `sourcePath`, with the report.
ConvertReport ConvertWithReport(const std::string& sourcePath, Module module, Format format, Target& target,
                                Workspace work);

// The same with conversion by colour and the edits the request asks for (see PreparePicture). Without any, it
// is exactly the command above. everyPixelLit and everyPixelUnlit are reported only for a picture whose indices
// are its own. A panel module's picture is always read by its colours (PreparePanel), its data held by the report.
// The format is written with `write`, its module set to `module`.
ConvertReport ConvertWithReport(const std::string& sourcePath, Module module, Format format,
                                const ColourRequest& request, Target& target, Workspace work,
                                const WriteOptions& write = {});

} // namespace dotforge
