// The modules and output formats Dotforge knows, in one table each. The CLI's options and help, the window's
// combo boxes, the tests and the benchmarks all go through these tables: a new format is one row and one
// writer.
#pragma once

#include "core/io/output_stream.h"
#include "core/picture.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
