/*
 * Keeps the constant tables that tie each module, format, assembler syntax and dithering to its
 * names, properties and functions, and answers questions by looking rows up in them. A
 * command-line name or a combo-box index becomes an enum value, RowOf finds that value's row, and
 * the row's fields and function pointers then decide layout, size and fitting ditherings. The
 * tables are fixed at compile time, so the functions share no changing state and need no order of
 * calls. Row order does matter: the leading rows of the module and format tables are addressed by
 * combo-box position.
 */
#include "core/kinds.h"

#include "core/lookup.h"
#include "core/write/code_formats.h"
#include "core/write/intel_hex.h"
#include "core/write/layout.h"
#include "core/write/listings.h"
#include "core/write/names.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace dotforge {

namespace {

constexpr std::int32_t kPanel = kMaxPanelSide;

// Grey and colour values drop their low bits, as the panels' data sheets do.
constexpr Packing Bits(int bitsPerPixel, std::uint8_t first, std::uint8_t second = 0, std::uint8_t third = 0) {
    // Both order flags stay false, so a row that needs the leftmost pixel low or the high byte
    // first spells out its Packing instead.
    return Packing{bitsPerPixel, {first, second, third}, false, false};
}

// A null layOut marks a panel module: Indexed() reads it, LayOut refuses such a row, and with
// laidOutSize null too the size comes from the packing. The first two rows must stay first and in
// this order, since a combo-box index picks them by position.
constexpr std::array kModules{
    ModuleRow{Module::Colour, "color", "KORVEL-A (256Color)", "one palette index per pixel", "", PixelKind::Index,
              Bits(8, 8), kMaxWidth, kMaxHeight, "", CopyIndices, CopiedSize},
    ModuleRow{Module::Mono, "mono", "KORVEL-B (Mono)", "pages of 8 rows",
              "SSD1306, SH1106, ST7565, UC1701, PCD8544, KS0108", PixelKind::MonoPages, Bits(1, 1), kMaxWidth,
              kMaxHeight, "MONO_VLSB", PackMonoPages, PackedSize},
    ModuleRow{Module::MonoRows, "mono-rows", "", "rows of 8 pixels a byte, the leftmost in bit 7",
              "Adafruit GFX drawBitmap, ST7920, e-paper", PixelKind::MonoRows, Bits(1, 1), kPanel, kPanel, "MONO_HLSB",
              nullptr, nullptr},
    ModuleRow{Module::MonoRowsLsb, "mono-rows-lsb", "", "rows of 8 pixels a byte, the leftmost in bit 0",
              "XBM, u8g2 drawXBM", PixelKind::MonoRows, Packing{1, {1, 0, 0}, true, false}, kPanel, kPanel, "MONO_HMSB",
              nullptr, nullptr},
    ModuleRow{Module::Gray2, "gray2", "", "rows of 4 pixels a byte, 2-bit brightness, the leftmost highest",
              "grey e-paper", PixelKind::Grey, Bits(2, 2), kPanel, kPanel, "", nullptr, nullptr},
    ModuleRow{Module::Gray4, "gray4", "", "rows of 2 pixels a byte, 4-bit brightness, the leftmost highest",
              "SSD1322, SSD1327, grey e-paper", PixelKind::Grey, Bits(4, 4), kPanel, kPanel, "GS4_HMSB", nullptr,
              nullptr},
    ModuleRow{Module::Gray8, "gray8", "", "one byte of brightness a pixel", "", PixelKind::Grey, Bits(8, 8), kPanel,
              kPanel, "GS8", nullptr, nullptr},
    ModuleRow{Module::Rgb332, "rgb332", "", "one byte a pixel: red in bits 7-5, green 4-2, blue 1-0", "",
              PixelKind::Colour, Bits(8, 3, 3, 2), kPanel, kPanel, "", nullptr, nullptr},
    ModuleRow{Module::Rgb565, "rgb565", "",
              "two bytes a pixel, red in bits 15-11, green 10-5, blue 4-0, low byte first",
              "TFT_eSPI, LVGL, memory-mapped frame buffers", PixelKind::Colour, Bits(16, 5, 6, 5), kPanel, kPanel,
              "RGB565", nullptr, nullptr},
    ModuleRow{Module::Rgb565Be, "rgb565be", "", "two bytes a pixel as rgb565, high byte first",
              "ILI9341, ST7789, ST7735 over SPI", PixelKind::Colour, Packing{16, {5, 6, 5}, false, true}, kPanel,
              kPanel, "", nullptr, nullptr},
    ModuleRow{Module::Rgb888, "rgb888", "", "three bytes a pixel: red, green, blue", "", PixelKind::Colour,
              Bits(24, 8, 8, 8), kPanel, kPanel, "", nullptr, nullptr},
};

// A null after the writer means that the format has no identifiers to check. The last column
// limits a format to one module, as XBM is to mono-rows-lsb. Rows that give no cannotCarry
// function get the null default, so Intel HEX alone has such a check. The first three rows are
// picked by combo-box index.
constexpr std::array kFormats{
    FormatRow{Format::C, "c", "C", "C array", WriteCArray, IsListingName, std::nullopt},
    FormatRow{Format::Asm, "asm", "Asm", "db listing", WriteAsmListing, IsListingName, std::nullopt},
    FormatRow{Format::Binary, "bin", "Binary", "raw bytes", WriteBinary, nullptr, std::nullopt},
    FormatRow{Format::Header, "header", "", "C/C++ header: NAME_WIDTH, NAME_HEIGHT, NAME_SIZE and a static array",
              WriteHeader, IsHeaderName, std::nullopt},
    FormatRow{Format::Xbm, "xbm", "", "X BitMap (mono-rows-lsb only)", WriteXbm, IsListingName, Module::MonoRowsLsb},
    FormatRow{Format::Ihex, "ihex", "", "Intel HEX from the base address", WriteIntelHex, nullptr, std::nullopt,
              IntelHexProblem},
    FormatRow{Format::Python, "python", "", "Python module: NAME_WIDTH, NAME_HEIGHT and bytes", WritePython,
              IsPythonName, std::nullopt},
    FormatRow{Format::Rust, "rust", "", "Rust module: NAME_WIDTH, NAME_HEIGHT and a static array", WriteRust,
              IsRustName, std::nullopt},
};

constexpr std::array kAsmSyntaxes{
    AsmSyntaxRow{AsmSyntax::Classic, "classic", "db ABh"},
    AsmSyntaxRow{AsmSyntax::Intel, "intel", "db 0ABh, as NASM reads it"},
    AsmSyntaxRow{AsmSyntax::Gas, "gas", ".byte 0xAB, for GNU as"},
};

// The flags run mono, palette, levels, diffuses. None has to stay first, as the first row is the
// default. Of the real ditherings, Floyd-Steinberg alone serves a palette.
constexpr std::array kDithers{
    DitherRow{Dither::None, "none", true, true, true, false},
    DitherRow{Dither::FloydSteinberg, "floyd-steinberg", true, true, true, true},
    DitherRow{Dither::Atkinson, "atkinson", true, false, true, true},
    DitherRow{Dither::Bayer4, "bayer4", true, false, true, false},
    DitherRow{Dither::Bayer8, "bayer8", true, false, true, false},
};

// The rows with an item lead each table: the main form lists those.
template <typename Row, std::size_t N> constexpr std::size_t Itemed(const std::array<Row, N>& rows) {
    std::size_t count = 0;
    // Counting stops at the first empty item, so an item placed after a panel row would not be
    // counted. The bound is tested first, which keeps a table whose rows all have items from being
    // read past its end.
    while (count < N && !rows[count].item.empty()) {
        ++count;
    }
    return count;
}
constexpr std::size_t kWindowModules = Itemed(kModules);
constexpr std::size_t kWindowFormats = Itemed(kFormats);
// Stops the build when an added or moved row changes either count. It does not notice two leading
// rows trading places, which would change what a stored index means.
static_assert(kWindowModules == 2 && kWindowFormats == 3, "the main form lists the two modules and three formats");

// What an index without an item stands for.
constexpr Module kOtherModule = Module::Mono;
constexpr Format kOtherFormat = Format::Asm;

} // namespace

// The span points into a table with static lifetime, so it and the rows reached through it stay
// valid for the whole run.
std::span<const ModuleRow> Modules() {
    return kModules;
}

std::span<const FormatRow> Formats() {
    return kFormats;
}

std::span<const ModuleRow> WindowModules() {
    return std::span<const ModuleRow>(kModules).first(kWindowModules);
}

std::span<const FormatRow> WindowFormats() {
    return std::span<const FormatRow>(kFormats).first(kWindowFormats);
}

std::span<const AsmSyntaxRow> AsmSyntaxes() {
    return kAsmSyntaxes;
}

const AsmSyntaxRow& RowOf(AsmSyntax syntax) {
    // The result is dereferenced without a test, so a new enum value needs its row before anything
    // asks for it. The other RowOf overloads rely on the same rule.
    return *Lookup<&AsmSyntaxRow::syntax>(AsmSyntaxes(), syntax);
}

bool DitherRow::Serves(Module module) const {
    // The module's pixel kind picks the flag, so a new module of an existing kind needs no change
    // here. For example, gray4 is Grey and reads levels, which rules out none of the ditherings.
    switch (RowOf(module).kind) {
    case PixelKind::Index:
        return palette;
    case PixelKind::MonoPages:
    case PixelKind::MonoRows:
        return mono;
    case PixelKind::Grey:
    case PixelKind::Colour:
        return levels;
    }
    return false;
}

std::span<const DitherRow> Dithers() {
    return kDithers;
}

// Every kind has its row, as the tests check.
const ModuleRow& RowOf(Module module) {
    return *Lookup<&ModuleRow::module>(Modules(), module);
}

const FormatRow& RowOf(Format format) {
    return *Lookup<&FormatRow::format>(Formats(), format);
}

ModuleView LayOut(const Picture& picture, Module module, PictureStore into) {
    const ModuleRow& row = RowOf(module);
    // Panel rows have no layout function, so this test must come before the call through the
    // pointer below.
    if (!row.Indexed()) {
        throw std::invalid_argument("the " + std::string(row.cliName) + " module is laid out from colours");
    }
    return row.layOut(picture, into);
}

std::size_t LaidOutSize(Module module, std::int32_t width, std::int32_t height) {
    const ModuleRow& row = RowOf(module);
    // The row-by-row formula below does not fit pages of eight rows, so the modules with a size
    // function of their own use that.
    if (row.laidOutSize) {
        return row.laidOutSize(width, height);
    }
    return RowBytes(module, width) * static_cast<std::size_t>(height);
}

std::size_t RowBytes(Module module, std::int32_t width) {
    // Both factors are widened before multiplying, and a negative width would turn into a huge
    // count. Adding 7 rounds up: 10 pixels of gray2 are 20 bits, and 27 / 8 gives 3 bytes.
    const auto bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(RowOf(module).packing.bitsPerPixel);
    return (bits + 7) / 8;
}

const DitherRow& RowOf(Dither dither) {
    return *Lookup<&DitherRow::dither>(Dithers(), dither);
}

std::optional<Module> ModuleNamed(std::string_view cliName) {
    const ModuleRow* row = Lookup<&ModuleRow::cliName>(Modules(), cliName);
    return row ? std::optional(row->module) : std::nullopt;
}

std::optional<Format> FormatNamed(std::string_view cliName) {
    const FormatRow* row = Lookup<&FormatRow::cliName>(Formats(), cliName);
    return row ? std::optional(row->format) : std::nullopt;
}

std::optional<AsmSyntax> AsmSyntaxNamed(std::string_view cliName) {
    const AsmSyntaxRow* row = Lookup<&AsmSyntaxRow::cliName>(AsmSyntaxes(), cliName);
    return row ? std::optional(row->syntax) : std::nullopt;
}

std::optional<Dither> DitherNamed(std::string_view cliName) {
    const DitherRow* row = Lookup<&DitherRow::cliName>(Dithers(), cliName);
    return row ? std::optional(row->dither) : std::nullopt;
}

std::string DitheringsFor(Module module, bool diffusing) {
    std::vector<std::string_view> names;
    for (const DitherRow& row : Dithers()) {
        // None is left out because the list offers ways to dither, though its row serves every
        // module.
        if (row.Serves(module) && row.dither != Dither::None && (!diffusing || row.diffuses)) {
            names.push_back(row.cliName);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first name is tested before the last, so a single name gets no "or". Mono with
        // diffusing gives "floyd-steinberg or atkinson"; the colour module gives just
        // "floyd-steinberg".
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    }
    return text;
}

Selection SelectionFromIndices(std::int32_t moduleIndex, std::int32_t formatIndex) {
    const auto within = [](std::int32_t index, std::size_t count) {
        // The sign is tested before the cast, which would otherwise turn -1 into a very large
        // position.
        return index >= 0 && static_cast<std::size_t>(index) < count;
    };
    // Each index falls back on its own: (0, 2) gives Colour and Binary, while (-1, 0) gives Mono
    // and C. The bound is the count of listed rows, not the table's size, so index 3 yields Asm
    // and not Header.
    return {within(moduleIndex, kWindowModules) ? kModules[static_cast<std::size_t>(moduleIndex)].module : kOtherModule,
            within(formatIndex, kWindowFormats) ? kFormats[static_cast<std::size_t>(formatIndex)].format
                                                : kOtherFormat};
}

} // namespace dotforge
