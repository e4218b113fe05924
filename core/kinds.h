// The modules, output formats and ditherings Dotforge knows, in one table each. The CLI's options and help, the
// window's combo boxes, the tests and the benchmarks all go through these tables: a new format is one row and one
// writer.
#pragma once

#include "core/io/output_stream.h"
#include "core/picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dotforge {

// The Colour and Mono modules lay out a picture's palette indices, at most 320 x 200, as the main form has always
// offered them. Every other module is a panel's own layout, read from the picture's colours, of up to 4096 x 4096.
enum class Module { Colour, Mono, MonoRows, MonoRowsLsb, Gray2, Gray4, Gray8, Rgb332, Rgb565, Rgb565Be, Rgb888 };
enum class Format { C, Asm, Binary, Header, Xbm, Ihex, Python, Rust };

// What a module's pixel is made of: a palette index; a lit or unlit dot (in pages of eight rows or in rows); a
// grey level; or a colour of so many bits a channel.
enum class PixelKind { Index, MonoPages, MonoRows, Grey, Colour };

// How a panel module packs its pixels into bytes. Rows run top to bottom, each padded to whole bytes.
struct Packing {
    int bitsPerPixel = 8;
    std::array<std::uint8_t, 3> channelBits{}; // grey: the level's bits first; colour: red, green, blue
    bool leftmostLow = false;                  // the leftmost pixel of a byte in its lowest bits (XBM's order)
    bool highByteFirst = false;                // 16-bit pixels: the high byte first (as sent over SPI)
};

struct ModuleRow {
    Module module;
    std::string_view cliName; // the CLI's -m value
    std::string_view item;    // the main form's combo-box item, at the row's position; empty for the panel modules
    std::string_view help;    // the CLI's help for the value
    std::string_view serves;  // the controllers and libraries that take this layout, for the help; may be empty
    PixelKind kind;
    Packing packing;       // the panel modules' packing
    std::int32_t maxWidth; // the largest picture the module takes
    std::int32_t maxHeight;
    std::string_view framebuf; // MicroPython's framebuf format of the same layout; empty where it has none
    // The layout of a picture of palette indices: the Colour and Mono modules only, null for the panel modules.
    ModuleView (*layOut)(const Picture& picture, PictureStore into);
    std::size_t (*laidOutSize)(std::int32_t width, std::int32_t height); // what the layout makes of such a picture

    // Laid out from palette indices in the fixed stores (the main form's modules), or from colours.
    bool Indexed() const { return layOut != nullptr; }
    bool Monochrome() const { return kind == PixelKind::MonoPages || kind == PixelKind::MonoRows; }
};

// The syntaxes of the Asm listing: classic "db ABh" (the default, as it has always been written), Intel with a
// leading 0 before a value that starts with a letter ("0ABh", as NASM reads it), and GNU as (".byte 0xAB").
enum class AsmSyntax { Classic, Intel, Gas };

struct AsmSyntaxRow {
    AsmSyntax syntax;
    std::string_view cliName;
    std::string_view help;
};
std::span<const AsmSyntaxRow> AsmSyntaxes();
const AsmSyntaxRow& RowOf(AsmSyntax syntax);
std::optional<AsmSyntax> AsmSyntaxNamed(std::string_view cliName);

// The array's name in a C listing and the label in an Asm listing, unless the user names them.
inline constexpr std::string_view kDefaultName = "PIC";

// What a format's writer needs besides the data.
struct WriteOptions {
    WriteOptions(std::string_view name = kDefaultName) : name(name) {}
    WriteOptions(const char* name) : name(name) {}
    WriteOptions(const std::string& name) : name(name) {}

    std::string_view name;        // the identifiers' stem: array, label, defines, constants
    Module module = Module::Mono; // whose data it is; the panel modules are named in the listings' headers
    std::string_view attribute;   // header: written before the array's type (PROGMEM, say)
    AsmSyntax asmSyntax = AsmSyntax::Classic;
    std::uint32_t baseAddress = 0; // Intel HEX: the address of the first byte
};

struct FormatRow {
    Format format;
    std::string_view cliName; // the CLI's -f value
    std::string_view item;    // the main form's combo-box item, at the row's position; empty for formats beyond it
    std::string_view help;
    void (*write)(const ModuleView& data, OutputStream& stream, const WriteOptions& options);
    // Whether `name` may name the format's identifiers (the language's own rules); null: the format has no names.
    bool (*takesName)(std::string_view name);
    // The one module whose data the format carries (XBM is a picture of rows, leftmost pixel lowest); empty: every
    // module's.
    std::optional<Module> onlyModule;
    // Why the format cannot carry this data with these options (Intel HEX past its last address); null where it
    // carries any. Checked before the target is opened.
    std::string (*cannotCarry)(const ModuleView& data, const WriteOptions& options) = nullptr;

    bool Takes(Module module) const { return !onlyModule || *onlyModule == module; }
};

// Every row, the main form's first, in the order of its combo-box items.
std::span<const ModuleRow> Modules();
std::span<const FormatRow> Formats();
// The rows the main form lists in its combo boxes: the leading rows that have an item.
std::span<const ModuleRow> WindowModules();
std::span<const FormatRow> WindowFormats();

const ModuleRow& RowOf(Module module);
const FormatRow& RowOf(Format format);

std::optional<Module> ModuleNamed(std::string_view cliName);
std::optional<Format> FormatNamed(std::string_view cliName);

// The layout of the module, as its row of the table names it.
ModuleView LayOut(const Picture& picture, Module module, PictureStore into);

// Bytes the module's layout of a width x height picture takes, as its row of the table says. Width and height
// are never negative here.
std::size_t LaidOutSize(Module module, std::int32_t width, std::int32_t height);
// Bytes a row of a panel module's layout takes: its pixels' bits, padded to a whole byte.
std::size_t RowBytes(Module module, std::int32_t width);

// The ways conversion by colour turns a pixel's tone into the module's pixels: against the threshold alone, by
// error diffusion or by an ordered (Bayer) matrix. Each serves the monochrome module against the threshold, the
// 256-colour one against a palette, or both.
enum class Dither { None, FloydSteinberg, Atkinson, Bayer4, Bayer8 };

struct DitherRow {
    Dither dither;
    std::string_view cliName; // the CLI's --dither value
    bool mono;                // serves the monochrome modules
    bool palette;             // serves the 256-colour module, with a palette
    bool levels;              // serves the grey and colour panel modules, between their levels
    bool diffuses;            // hands each pixel's error on to its neighbours, so rows can alternate direction

    bool Serves(Module module) const;
};

// The first row is the default, doing without dithering.
std::span<const DitherRow> Dithers();
const DitherRow& RowOf(Dither dither);
std::optional<Dither> DitherNamed(std::string_view cliName);
// The CLI names of the ditherings that serve the module, none left out (and with `diffusing` those that do not
// diffuse error), in the table's order as "a, b or c".
std::string DitheringsFor(Module module, bool diffusing = false);

// The largest picture any module takes.
inline constexpr std::int32_t kMaxPanelSide = 4096;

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
