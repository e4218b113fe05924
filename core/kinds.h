// The modules, output formats and ditherings Dotforge knows, in one table each. The CLI's options and help, the
// window's combo boxes, the tests and the benchmarks all go through these tables: a new format is one row and one
// writer.
#pragma once

#include "core/io/output_stream.h"
#include "core/picture.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dotforge {

enum class Module { Colour, Mono };
enum class Format { C, Asm, Binary };

struct ModuleRow {
    Module module;
    std::string_view cliName; // the CLI's -m value
    std::string_view item;    // the window's combo-box item, at the row's position
    std::string_view help;    // the CLI's help for the value
    ModuleView (*layOut)(const Picture& picture, PictureStore into);
    std::size_t (*laidOutSize)(std::int32_t width, std::int32_t height); // what layOut makes of such a picture
};

struct FormatRow {
    Format format;
    std::string_view cliName; // the CLI's -f value
    std::string_view item;    // the window's combo-box item, at the row's position
    std::string_view help;
    void (*write)(const ModuleView& data, OutputStream& stream, std::string_view name);
};

// In the order of the window's combo-box items.
std::span<const ModuleRow> Modules();
std::span<const FormatRow> Formats();

const ModuleRow& RowOf(Module module);
const FormatRow& RowOf(Format format);

std::optional<Module> ModuleNamed(std::string_view cliName);
std::optional<Format> FormatNamed(std::string_view cliName);

// The layout of the module, as its row of the table names it.
ModuleView LayOut(const Picture& picture, Module module, PictureStore into);

// Bytes the module's layout of a width x height picture takes, as its row of the table says. Width and height
// are never negative here.
std::size_t LaidOutSize(Module module, std::int32_t width, std::int32_t height);

// The ways conversion by colour turns a pixel's tone into the module's pixels: against the threshold alone, by
// error diffusion or by an ordered (Bayer) matrix. Each serves the monochrome module against the threshold, the
// 256-colour one against a palette, or both.
enum class Dither { None, FloydSteinberg, Atkinson, Bayer4, Bayer8 };

struct DitherRow {
    Dither dither;
    std::string_view cliName; // the CLI's --dither value
    bool mono;                // serves the monochrome module
    bool palette;             // serves the 256-colour module, with a palette
    bool diffuses;            // hands each pixel's error on to its neighbours, so rows can alternate direction

    bool Serves(Module module) const { return module == Module::Mono ? mono : palette; }
};

// The first row is the default, doing without dithering.
std::span<const DitherRow> Dithers();
const DitherRow& RowOf(Dither dither);
std::optional<Dither> DitherNamed(std::string_view cliName);
// The CLI names of the ditherings that serve the module, none left out (and with `diffusing` those that do not
// diffuse error), in the table's order as "a, b or c".
std::string DitheringsFor(Module module, bool diffusing = false);

// The two combo boxes' selection indices, taken the one way the window knows: module 0 is the 256-colour
// module and every other index the monochrome one; format 0 is C, 2 is Binary and every other index Asm.
// An index with no item (-1 when nothing is selected, say) takes that last choice.
struct Selection {
    Module module;
    Format format;
    bool operator==(const Selection&) const = default;
};
Selection SelectionFromIndices(std::int32_t moduleIndex, std::int32_t formatIndex);

} // namespace dotforge
