// What the commands share on the command line: names taken by CLI11 straight to the core's enumerators, the
// options of conversion by colour and the edits, sizes as WxH, and the usage lines.
#pragma once

#include "core/inspect/preview.h"
#include "core/kinds.h"
#include "core/prepare/prepare.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge::cli {

inline constexpr const char* kProgram = "dotforge-cli";

// The usage lines of every command, for a usage error, in the user's words.
std::string Usage();

// The names an option takes and the enumerator each stands for, in the order the help shows them.
template <typename Enum> using Names = std::vector<std::pair<std::string, Enum>>;

// "color|mono": the names as the help and the usage show the option's value.
template <typename Enum> std::string Alternatives(const Names<Enum>& names) {
    std::string text;
    for (const auto& [name, value] : names) {
        text += (text.empty() ? "" : "|") + name;
    }
    return text;
}

// The option takes one of the names and gives its enumerator, by CLI11: the value is checked against the names
// alone (a transformer on its own would also take the enumerators' numbers), then turned into the enumerator. The
// help and CLI11's messages show the names as alternatives.
template <typename Enum> CLI::Option* TakesNames(CLI::Option* option, const Names<Enum>& names) {
    std::vector<std::string> keys;
    for (const auto& [name, value] : names) {
        keys.push_back(name);
    }
    CLI::Validator nameOf = CLI::IsMember(keys) & CLI::Transformer(names);
    nameOf.description("");
    return option->transform(nameOf)->type_name(Alternatives(names))->option_text(Alternatives(names));
}

// The names of the rows of the core's tables.
Names<Module> ModuleNames();
Names<Format> FormatNames();
Names<Look> LookNames();
Names<AsmSyntax> AsmSyntaxNames();

// The help of -f: each format and its help, the first the default.
std::string FormatChoices();
// The help of --asm-syntax, from its table.
std::string AsmSyntaxChoices();

// "-m,--module color|mono" on a command: the conversion's and the preview's, whose help names each module and
// its default, and decode's, which may be left out.
CLI::Option* AddModuleOption(CLI::App& app, Module& module);
CLI::Option* AddModuleOption(CLI::App& app, std::optional<Module>& module, const std::string& help);

// Conversion by colour and the edits before it, as given on the command line.
struct ColourOptions {
    ColourRequest request;              // all but the palette's colours and the fit, which come later
    std::optional<std::string> palette; // read for its colours once the command line is whole
    std::optional<int> transparentIndex;
    std::optional<std::string> fit;        // WxH
    std::optional<std::string> background; // RRGGBB
};

void AddColourOptions(CLI::App& app, ColourOptions& options);

// The request the options make for the module, without the palette's colours (ReadPaletteFile in tell.h reads
// them).
// A request that does not fit the module is a usage error (CLI::ValidationError).
ColourRequest MakeColourRequest(const ColourOptions& options, Module module);

// Something read from the command line, or why it cannot be: a message for the user.
template <typename T> struct Parsed {
    std::optional<T> value;
    std::string problem;
};

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// WxH for decode's --size: each side within the largest picture of any module.
Parsed<PictureSize> ParseSize(std::string_view text);

// WxH for --fit: each side 1 to the largest source read in colour.
Parsed<FitBox> ParseFit(std::string_view text);

// RRGGBB (or #RRGGBB) for --background.
Parsed<Rgb> ParseColour(std::string_view text);

// A number for --base-address: decimal, or hexadecimal after 0x; at most 0xFFFFFFFF.
Parsed<std::uint32_t> ParseAddress(std::string_view text);

// A check of an option's value by one of the parsers above, so that a wrong value is a usage error while the
// command line is parsed.
template <typename T> CLI::Validator Checked(Parsed<T> (*parse)(std::string_view), const std::string& name) {
    return CLI::Validator([parse](std::string& text) { return parse(text).problem; }, name);
}

} // namespace dotforge::cli
