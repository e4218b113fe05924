/*
 * Turns laid-out module bytes into an RGB image, and prepares a source picture so that it can be
 * drawn that way repeatedly. A source is first prepared and laid out into a subject that owns its
 * bytes; the subject's view and colours then go to the renderer, which checks them once and draws
 * block by block. The pixel helpers index without bounds checks and rely on that one check. The
 * only shared state is a constant table of looks.
 */
#include "core/inspect/preview.h"

#include "core/write/layout.h"
#include "core/lookup.h"
#include "core/prepare/prepare.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace dotforge {

namespace {

// Each row gives ink, background, grid and page line in that order. The two line colours are
// blends worked out beforehand: for lcd red, 155 going 30% towards 30 is 117.5, stored as 118
// (0x76), and 60% gives 80 (0x50).
constexpr std::array<LookRow, 3> kLooks = {{
    {Look::Lcd, "lcd", {0x1E, 0x2A, 0x1A}, {0x9B, 0xB0, 0x8A}, {0x76, 0x88, 0x68}, {0x50, 0x60, 0x47}},
    {Look::Oled, "oled", {0xE8, 0xF4, 0xFF}, {0x00, 0x00, 0x00}, {0x46, 0x49, 0x4D}, {0x8B, 0x92, 0x99}},
    {Look::Paper, "paper", {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0xB3, 0xB3, 0xB3}, {0x66, 0x66, 0x66}},
}};

void Validate(const ModuleView& data, const PreviewOptions& options) {
    if (options.scale < kMinScale || options.scale > kMaxScale) {
        throw std::invalid_argument("the preview scale must be " + std::to_string(kMinScale) + " to " +
                                    std::to_string(kMaxScale) + ", not " + std::to_string(options.scale));
    }
    if (data.width < 0 || data.width > kMaxWidth || data.height < 0 || data.height > kMaxHeight) {
        throw std::invalid_argument("module data of " + std::to_string(data.width) + " x " +
                                    std::to_string(data.height) + " pixels is outside 320 x 200");
    }
    // Computed only after both sides are known to be in range. The exact match below is what keeps
    // the indexing in PixelColour inside the data.
    const std::size_t expected = LaidOutSize(options.module, data.width, data.height);
    if (data.bytes.size() != expected) {
        throw std::invalid_argument(std::to_string(data.bytes.size()) + " bytes are not the " +
                                    std::string(RowOf(options.module).cliName) + " module's data of " +
                                    std::to_string(data.width) + " x " + std::to_string(data.height) +
                                    " pixels, which takes " + std::to_string(expected));
    }
}

// For a monochrome module 100 wide, pixel (5, 19) is in byte 2 * 100 + 5 = 205, bit 3, the lowest
// bit being the top row of its page.
Rgb PixelColour(const ModuleView& data, const ColourTable& colours, const PreviewOptions& options, const LookRow& look,
                std::int32_t x, std::int32_t y) {
    const auto width = static_cast<std::size_t>(data.width);
    if (options.module == Module::Mono) {
        const std::uint8_t byte = data.bytes[static_cast<std::size_t>(y / 8) * width + static_cast<std::size_t>(x)];
        return (byte >> (y % 8)) & 1u ? look.ink : look.background;
    }
    const std::uint8_t index = data.bytes[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    return index < colours.count ? colours.entries[index] : kMissingColour;
}

// The coordinates must lie inside the image. The casts make the product a std::size_t: in an image
// 400 wide, (3, 2) starts at byte (800 + 3) * 3 = 2409.
void Put(RgbImage& image, int x, int y, Rgb colour) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + x) * 3;
    image.rgb[at] = colour.red;
    image.rgb[at + 1] = colour.green;
    image.rgb[at + 2] = colour.blue;
}

} // namespace

std::span<const LookRow> Looks() {
    return kLooks;
}

// The reference points into the constant table, so callers may keep it.
const LookRow& RowOf(Look look) {
    const LookRow* row = Lookup<&LookRow::look>(Looks(), look);
    if (row == nullptr) {
        throw std::invalid_argument("a look without a row in the table");
    }
    return *row;
}

std::optional<Look> LookNamed(std::string_view cliName) {
    const LookRow* row = Lookup<&LookRow::cliName>(Looks(), cliName);
    return row ? std::optional(row->look) : std::nullopt;
}

RgbImage RenderPreview(const ModuleView& data, const ColourTable& colours, const PreviewOptions& options) {
    Validate(data, options);
    const LookRow& look = RowOf(options.look);
    const int scale = options.scale;
    // Below kMinGridScale a requested grid is dropped without an error.
    const bool grid = options.grid && scale >= kMinGridScale;
    const bool pages = grid && options.module == Module::Mono;

    RgbImage image;
    image.width = data.width * scale;
    image.height = data.height * scale;
    // A side of 0 passes validation and gives an empty image, as the loops below then draw
    // nothing.
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    for (std::int32_t y = 0; y < data.height; ++y) {
        // The row below the block: the page line wins over the grid where the two cross.
        const Rgb rowLine = pages && y % 8 == 7 ? look.pageLine : look.grid;
        for (std::int32_t x = 0; x < data.width; ++x) {
            const Rgb colour = PixelColour(data, colours, options, look, x, y);
            for (int dy = 0; dy < scale; ++dy) {
                const bool lastRow = grid && dy == scale - 1;
                for (int dx = 0; dx < scale; ++dx) {
                    const bool lastColumn = grid && dx == scale - 1;
                    // At scale 4, module pixel (2, 1) covers columns 8 to 11 and rows 4 to 7; with
                    // the grid, column 11 and row 7 are lines. Testing the row first carries a
                    // page line across the crossings.
                    Put(image, x * scale + dx, y * scale + dy, lastRow ? rowLine : lastColumn ? look.grid : colour);
                }
            }
        }
    }
    return image;
}

PreviewSubject LoadPreviewSubject(const std::string& path, Module module, const ColourRequest& request,
                                  PictureStore pixels) {
    const Prepared prepared = PreparePictureFile(path, module, request, pixels);
    PreviewSubject subject;
    subject.refusal = prepared.refusal;
    subject.byColourWouldRead = prepared.byColourWouldRead;
    subject.runLength = prepared.runLength;
    // A refused subject keeps its zero sides and empty data, so Empty() holds for it too.
    if (!prepared.Accepted()) {
        return subject;
    }
    const Picture& picture = prepared.picture;
    subject.width = picture.width;
    subject.height = picture.height;
    subject.colours = picture.colours;
    // The layout writes into a whole store, and takes as many of its bytes as the module's data needs.
    subject.data.resize(kBufferSize);
    const ModuleView view = LayOut(picture, module, PictureStore(subject.data.data(), kBufferSize));
    subject.data.resize(view.bytes.size());
    return subject;
}

int ScaleToFit(std::int32_t width, std::int32_t height, int boxWidth, int boxHeight) {
    // Keeps the divisions below from dividing by zero.
    if (width <= 0 || height <= 0) {
        return kMinScale;
    }
    const int across = boxWidth / width;
    const int down = boxHeight / height;
    // Whole division rounds down: 128 x 64 in 640 x 480 gives 5 and 7, so 5. A box smaller than
    // the picture gives 0, raised to kMinScale.
    return std::clamp(std::min(across, down), kMinScale, kMaxScale);
}

} // namespace dotforge
