// The CLI's commands that look at module data rather than make it: the preview of what a module shows, and
// decoding data back into a picture.
#pragma once

#include "options.h"

#include "core/convert.h"
#include "core/inspect/preview.h"
#include "core/kinds.h"
#include "core/prepare/prepare.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace dotforge::cli {

// The preview's default name: the source's path with its extension replaced by ".preview.png".
std::string DefaultPreviewName(const std::string& source);

// What becomes of a scale at which the preview would be larger than a preview may be (LargestScale): lowered to
// the largest that is not (convert --preview, which has no scale of its own), or told, so that the user lowers it.
enum class PastTheBound { Lower, Tell };

// Converts the source in memory for the options' module and writes the PNG of what the module shows, drawn
// from the module data, to `output`. False when it failed, which has been told on standard error.
bool WritePreview(const std::string& source, const std::string& output, const PreviewOptions& options,
                  const ColourRequest& request, Workspace work, PastTheBound pastTheBound = PastTheBound::Lower);

// ---- preview

struct PreviewCommandOptions {
    PreviewOptions preview{.module = Module::Colour}; // module, look, scale, grid: the first module by default
    std::optional<std::string> output;                // default: DefaultPreviewName
    std::string source;
    ColourOptions colour;
};

void AddPreviewOptions(CLI::App& app, PreviewCommandOptions& options);

// What CLI11 cannot check of the options; throws CLI::ParseError for a usage error.
void CheckPreviewOptions(const PreviewCommandOptions& options);

// The exit status: 0, or 1 when the preview could not be made, which has been told.
int RunPreview(const PreviewCommandOptions& options, Workspace work);

// ---- decode

struct DecodeOptions {
    std::string data;
    std::optional<Module> module;
    std::optional<std::string> size; // WxH
    std::optional<std::string> palette;
    std::optional<std::string> output; // default: DATA with ".decoded.png"
};

void AddDecodeOptions(CLI::App& app, DecodeOptions& options);

// What CLI11 cannot check of the options; throws CLI::ParseError for a usage error.
void CheckDecodeOptions(const DecodeOptions& options);

// Reads module data (a C or Asm listing, or binary) and writes the picture it shows as a BMP or PNG, by the
// output's extension: 8-bit indices for the main form's modules, grey for a panel module's dots and levels, RGB
// (a 24-bit BMP) for its colours. The exit status: 0, 1 when it failed, 2 when the data needs an option it was not
// given (the module of an ambiguous size, the size and module of binary data) or is no module data at all.
int RunDecode(const DecodeOptions& options, Workspace work);

} // namespace dotforge::cli
