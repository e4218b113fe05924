// The convert command: the program itself, and its `convert` command with --preview besides.
#pragma once

#include "options.h"

#include "core/convert.h"
#include "core/kinds.h"
#include "core/write/listings.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dotforge::cli {

struct ConvertOptions {
    Module module = Module::Colour;
    Format format = Format::C;
    std::optional<std::string> output;  // "-" for standard output
    std::optional<std::string> preview; // the preview to write beside the data
    std::vector<std::string> sources;
    ColourOptions colour;
    std::string name{kDefaultName};
    std::optional<std::string> attribute; // the header's, before the array's type
    AsmSyntax asmSyntax = AsmSyntax::Classic;
    bool asmSyntaxGiven = false;
    std::optional<std::uint32_t> baseAddress; // Intel HEX
    bool check = false;                       // compare with the target, write nothing
    std::optional<std::string> depfile;
};

// The options, on the program itself and on its `convert` command alike; `command` is the convert command,
// whose SOURCE CLI11 requires itself (the program's own may be left out for another command).
void AddConvertOptions(CLI::App& app, ConvertOptions& options, bool command);

// What CLI11 cannot check of the options, which depends on their values and on the files they name; throws
// CLI::ParseError for a usage error. Nothing has been read or written yet.
void CheckConvertOptions(const ConvertOptions& options);

// The rules of the format's options: the module it carries, the name it takes, the options only it takes.
void CheckFormatOptions(const ConvertOptions& options);

// Converts every source; the exit status.
int RunConvert(const ConvertOptions& options, Workspace work);

} // namespace dotforge::cli
