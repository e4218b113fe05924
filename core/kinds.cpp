/*
 * Answers questions about modules, formats and ditherings from three constant tables. A CLI name
 * goes through Lookup to an enum value, and an enum value through RowOf to its row, whose function
 * pointers do the layout and sizing. Row order matters too: combo-box indices pick modules and
 * formats by position, and DitheringsFor lists names in table order. The tables are constants with
 * static storage, so spans and row references stay valid for the whole run.
 */
#include "core/kinds.h"

#include "core/write/layout.h"
#include "core/write/listings.h"
#include "core/lookup.h"

#include <array>
#include <vector>

namespace dotforge {

namespace {

constexpr std::array kModules{
    ModuleRow{Module::Colour, "color", "KORVEL-A (256Color)", "one palette index per pixel", CopyIndices, CopiedSize},
    ModuleRow{Module::Mono, "mono", "KORVEL-B (Mono)", "pages of 8 rows", PackMonoPages, PackedSize},
};

constexpr std::array kFormats{
    FormatRow{Format::C, "c", "C", "C array", WriteCArray},
    FormatRow{Format::Asm, "asm", "Asm", "db listing", WriteAsmListing},
    FormatRow{Format::Binary, "bin", "Binary", "raw bytes", WriteBinary},
};

// The flags are mono, palette and diffuses, in that order: Atkinson serves Mono and diffuses, but
// does not serve Colour.
constexpr std::array kDithers{
    DitherRow{Dither::None, "none", true, true, false},
    DitherRow{Dither::FloydSteinberg, "floyd-steinberg", true, true, true},
    DitherRow{Dither::Atkinson, "atkinson", true, false, true},
    DitherRow{Dither::Bayer4, "bayer4", true, false, false},
    DitherRow{Dither::Bayer8, "bayer8", true, false, false},
};

// What an index without an item stands for.
constexpr Module kOtherModule = Module::Mono;
constexpr Format kOtherFormat = Format::Asm;

} // namespace

std::span<const ModuleRow> Modules() {
    return kModules;
}

std::span<const FormatRow> Formats() {
    return kFormats;
}

std::span<const DitherRow> Dithers() {
    return kDithers;
}

// Every kind has its row, as the tests check.
const ModuleRow& RowOf(Module module) {
    // Lookup returns null for a kind without a row and nothing checks for that here, so a new
    // enumerator needs its row before it is passed in.
    return *Lookup<&ModuleRow::module>(Modules(), module);
}

const FormatRow& RowOf(Format format) {
    return *Lookup<&FormatRow::format>(Formats(), format);
}

ModuleView LayOut(const Picture& picture, Module module, PictureStore into) {
    return RowOf(module).layOut(picture, into);
}

std::size_t LaidOutSize(Module module, std::int32_t width, std::int32_t height) {
    return RowOf(module).laidOutSize(width, height);
}

const DitherRow& RowOf(Dither dither) {
    return *Lookup<&DitherRow::dither>(Dithers(), dither);
}

std::optional<Module> ModuleNamed(std::string_view cliName) {
    // The match is exact, case included: "mono" finds its row, "Mono" gives nullopt.
    const ModuleRow* row = Lookup<&ModuleRow::cliName>(Modules(), cliName);
    return row ? std::optional(row->module) : std::nullopt;
}

std::optional<Format> FormatNamed(std::string_view cliName) {
    const FormatRow* row = Lookup<&FormatRow::cliName>(Formats(), cliName);
    return row ? std::optional(row->format) : std::nullopt;
}

std::optional<Dither> DitherNamed(std::string_view cliName) {
    const DitherRow* row = Lookup<&DitherRow::cliName>(Dithers(), cliName);
    return row ? std::optional(row->dither) : std::nullopt;
}

// For Mono this gives "floyd-steinberg, atkinson, bayer4 or bayer8", and with diffusing
// "floyd-steinberg or atkinson". Colour gives "floyd-steinberg" alone.
std::string DitheringsFor(Module module, bool diffusing) {
    std::vector<std::string_view> names;
    for (const DitherRow& row : Dithers()) {
        if (row.Serves(module) && row.dither != Dither::None && (!diffusing || row.diffuses)) {
            names.push_back(row.cliName);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first name is tested before the last, so a lone name gets no " or " in front.
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    }
    return text;
}

// Indices (0, 2) give Colour and Binary; (-1, 3) is outside both tables and gives Mono and Asm.
Selection SelectionFromIndices(std::int32_t moduleIndex, std::int32_t formatIndex) {
    const auto within = [](std::int32_t index, std::size_t count) {
        return index >= 0 && static_cast<std::size_t>(index) < count;
    };
    return {within(moduleIndex, kModules.size()) ? kModules[static_cast<std::size_t>(moduleIndex)].module : kOtherModule,
            within(formatIndex, kFormats.size()) ? kFormats[static_cast<std::size_t>(formatIndex)].format : kOtherFormat};
}

} // namespace dotforge
