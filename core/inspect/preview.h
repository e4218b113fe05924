// What a module would show for its data, as an RGB image to look at before the data goes to the hardware. The
// image is drawn from the module's bytes, not from the picture they were made of, so that it shows exactly what
// a listing or binary carries, mistakes in the layout included.
#pragma once

#include "core/kinds.h"
#include "core/outcome.h"
#include "core/picture.h"
#include "core/prepare/prepare.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge {

// How a monochrome panel looks. The grid and page-line colours lie between the background and the ink, 30% and
// 60% of the way towards the ink, so that the page lines stand out from the grid:
//
//   look   ink       background  grid      page line
//   lcd    #1E2A1A   #9BB08A     #768868   #506047
//   oled   #E8F4FF   #000000     #46494D   #8B9299
//   paper  #000000   #FFFFFF     #B3B3B3   #666666
//
// A 256-colour module takes its pixels' colours from the colour table and only the grid colour from the look; a
// colour panel module shows its own colours, each channel's level expanded to a code value (ExpandedLevel). A
// grey module shows each level between the darker and the lighter of ink and background, level 0 the darker.
enum class Look { Lcd, Oled, Paper };

struct LookRow {
    Look look;
    std::string_view cliName; // the CLI's value
    Rgb ink;                  // a lit monochrome pixel
    Rgb background;           // an unlit one
    Rgb grid;                 // the line between module pixels
    Rgb pageLine;             // the line between two pages of eight rows, monochrome only
};

std::span<const LookRow> Looks();
const LookRow& RowOf(Look look);
std::optional<Look> LookNamed(std::string_view cliName);

// A 256-colour pixel whose index is past the colour table's count: a colour no sensible picture uses, so that
// data and table that do not belong together are seen at once.
inline constexpr Rgb kMissingColour{0xFF, 0x00, 0xFF};

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 16;
// The largest preview image: at most this many pixels a side and in all (96 MiB of RGB), so that a picture of a
// panel module's largest size previews at a scale of 1 and a small one at any.
inline constexpr int kMaxPreviewSide = 8192;
inline constexpr std::size_t kMaxPreviewPixels = std::size_t{32} << 20;
// Below this a line would take a third or more of every module pixel.
inline constexpr int kMinGridScale = 4;

struct PreviewOptions {
    Module module = Module::Mono;
    Look look = Look::Lcd;
    int scale = 4;     // image pixels a module pixel takes each way, kMinScale to kMaxScale
    bool grid = false; // lines between module pixels; only at a scale of kMinGridScale or more
};

// 3 bytes a pixel (red, green, blue), `width` pixels a row without gaps, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    Rgb At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

// The module's picture, each module pixel a scale x scale block (nearest neighbour). A mono pixel (x, y) is lit
// when bit y % 8 of byte (y / 8) * width + x is set; a 256-colour pixel's byte is its index in `colours`; a panel
// module's pixels are unpacked from its rows (UnpackPanelRow), a lit dot drawn in the ink.
//
// With the grid, the last image column and the last image row of every block are the line, the picture's right
// and bottom edges included, so that every module pixel is drawn alike. In the mono module (pages) the last row
// of the blocks in rows 7, 15, 23, ... (the bottom of each whole page) is a page line instead, across the
// crossing columns too.
//
// Throws std::invalid_argument for a scale outside kMinScale to kMaxScale or beyond LargestScale, for a width or
// height outside 0 to the module's largest, and for data whose size is not the one the module's layout of that
// width and height takes: a monochrome preview of 256-colour data, or the other way round, is a mistake to
// report, not to draw.
RgbImage RenderPreview(const ModuleView& data, const ColourTable& colours, const PreviewOptions& options);

// The largest scale, up to kMaxScale, at which a picture of width x height module pixels makes a preview within
// kMaxPreviewSide and kMaxPreviewPixels; 0 when not even a scale of 1 does.
int LargestScale(std::int32_t width, std::int32_t height);

// A source laid out for a module, as the conversion lays it out, kept so that it can be drawn again at any scale,
// look or grid without reading the source once more.
struct PreviewSubject {
    std::optional<Outcome> refusal; // the conversion's own refusal of the source
    bool byColourWouldRead = false; // refused as not 8-bit, but conversion by colour would read it
    bool runLength = false;         // of those, a BMP whose indices are run-length coded
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> data; // the module's bytes
    ColourTable colours;

    bool Accepted() const { return !refusal; }
    // Nothing to draw: a picture of no pixels at all.
    bool Empty() const { return width == 0 || height == 0; }
    ModuleView View() const { return {width, height, data}; }
};

// The source at `path` prepared as for a conversion to `module` and laid out (a panel module's by its colours,
// PreparePanelFile, without the store). Loader failures leave as EFOpenError, EReadError or EInvalidGraphic, as
// the conversion's do.
PreviewSubject LoadPreviewSubject(const std::string& path, Module module, const ColourRequest& request,
                                  PictureStore pixels);

// The largest whole scale, kMinScale to kMaxScale, at which a picture of width x height module pixels fits into
// boxWidth x boxHeight image pixels; kMinScale when not even that fits.
int ScaleToFit(std::int32_t width, std::int32_t height, int boxWidth, int boxHeight);

} // namespace dotforge
