/*
 * Turns a module's bytes into an enlarged RGB image, and prepares a source file as such bytes.
 * Drawing starts with checks on scale, dimensions and byte count, because the loops after them
 * index the data unchecked. One row of module pixels at a time is then decoded to colours and
 * spread into square blocks, with optional grid and page lines. Preparing a source is a separate
 * step whose result can be drawn repeatedly, and two helpers work out which scales are possible or
 * fit a box.
 */
#include "core/inspect/preview.h"

#include "core/lookup.h"
#include "core/prepare/colour_image.h"
#include "core/prepare/prepare.h"
#include "core/write/layout.h"
#include "core/write/panel_layout.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace dotforge {

namespace {

// The last two colours in each row are worked out by hand from the first two, so changing an ink
// or background means recomputing them. For oled red, from 0x00 to 0xE8 (232), 30% is 69.6, stored
// as 0x46 (70), and 60% is 139.2, stored as 0x8B (139).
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
    // The dimensions are checked before the calls below use them: LargestScale casts them to an
    // unsigned type, where a negative value would become a huge one.
    const ModuleRow& row = RowOf(options.module);
    if (data.width < 0 || data.width > row.maxWidth || data.height < 0 || data.height > row.maxHeight) {
        throw std::invalid_argument("module data of " + std::to_string(data.width) + " x " +
                                    std::to_string(data.height) + " pixels is outside " + std::to_string(row.maxWidth) +
                                    " x " + std::to_string(row.maxHeight));
    }
    const std::size_t expected = LaidOutSize(options.module, data.width, data.height);
    // The size must match exactly. Surplus bytes are refused as well as missing ones, since either
    // means the data belongs to another module or another size.
    if (data.bytes.size() != expected) {
        throw std::invalid_argument(std::to_string(data.bytes.size()) + " bytes are not the " +
                                    std::string(row.cliName) + " module's data of " + std::to_string(data.width) +
                                    " x " + std::to_string(data.height) + " pixels, which takes " +
                                    std::to_string(expected));
    }
    // LargestScale gives 0 when no scale fits, which refuses every scale here. Passing this check
    // also keeps the int products for the image's width and height small.
    if (options.scale > LargestScale(data.width, data.height)) {
        throw std::invalid_argument("a preview of " + std::to_string(data.width) + " x " + std::to_string(data.height) +
                                    " pixels at a scale of " + std::to_string(options.scale) +
                                    " is larger than a preview may be");
    }
}

// `code` of 255 between the darker and the lighter colour: 0 the darker, 255 the lighter, rounded.
Rgb Between(Rgb darker, Rgb lighter, int code) {
    // Adding 127 before dividing by 255 rounds to the nearest value. From 30 to 155 at code 85 the
    // sum is 5100 + 13175 + 127 = 18402, which gives 72 for an exact 71.67.
    const auto mix = [code](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>((from * (255 - code) + to * code + 127) / 255);
    };
    return {mix(darker.red, lighter.red), mix(darker.green, lighter.green), mix(darker.blue, lighter.blue)};
}

// The colours of the module pixels of one row at a time, as the module shows them in the look.
class RowColours {
public:
    // Builds the level tables once, so that decoding a row needs only lookups. The data, colour
    // table and look are held by reference and must outlive this object.
    RowColours(const ModuleView& data, const ColourTable& colours, Module module, const LookRow& look)
        : data_(data), colours_(colours), row_(RowOf(module)), look_(look), module_(module),
          out_(static_cast<std::size_t>(data.width)) {
        if (row_.Indexed()) {
            return;
        }
        // Room for three values a pixel, which the Colour kind needs; MonoRows and Grey use just
        // the first `width` of them.
        values_.resize(static_cast<std::size_t>(data.width) * 3);
        if (row_.kind == PixelKind::Grey) {
            // Which end is darker depends on the look: in paper the ink is, so grey level 0 is
            // drawn as ink, while in oled it is the background.
            const bool inkDarker = Luma({look.ink.red, look.ink.green, look.ink.blue, 255}) <=
                                   Luma({look.background.red, look.background.green, look.background.blue, 255});
            const Rgb darker = inkDarker ? look.ink : look.background;
            const Rgb lighter = inkDarker ? look.background : look.ink;
            const int bits = row_.packing.channelBits[0];
            for (int level = 0; level < (1 << bits); ++level) {
                tones_[static_cast<std::size_t>(level)] = Between(darker, lighter, ExpandedLevel(level, bits));
            }
        }
        if (row_.kind == PixelKind::Colour) {
            for (std::size_t c = 0; c < 3; ++c) {
                // Each channel has its own depth, so each gets its own table: 5 bits fill 32
                // entries, 6 bits fill 64. A depth above 8 would overrun the 256 entries.
                const int bits = row_.packing.channelBits[c];
                for (int level = 0; level < (1 << bits); ++level) {
                    expanded_[c][static_cast<std::size_t>(level)] = ExpandedLevel(level, bits);
                }
            }
        }
    }

    // Returns a pointer into out_, which the next call overwrites, so the caller must finish with
    // one row before asking for another. `y` is not checked and must lie within the data's height.
    const Rgb* Of(std::int32_t y) {
        const auto width = static_cast<std::size_t>(data_.width);
        const auto line = static_cast<std::size_t>(y);
        switch (row_.kind) {
        case PixelKind::Index:
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t index = data_.bytes[line * width + x];
                out_[x] = index < colours_.count ? colours_.entries[index] : kMissingColour;
            }
            break;
        case PixelKind::MonoPages: {
            const std::uint8_t* page = data_.bytes.data() + line / 8 * width;
            for (std::size_t x = 0; x < width; ++x) {
                out_[x] = (page[x] >> (line % 8)) & 1u ? look_.ink : look_.background;
            }
            break;
        }
        case PixelKind::MonoRows:
        case PixelKind::Grey:
        case PixelKind::Colour: {
            UnpackPanelRow(module_, data_.bytes.data() + line * RowBytes(module_, data_.width), data_.width,
                           values_.data());
            for (std::size_t x = 0; x < width; ++x) {
                if (row_.kind == PixelKind::MonoRows) {
                    // An unpacked 0 is drawn as ink here, the reverse of the MonoPages case, where
                    // a set bit is.
                    out_[x] = values_[x] == 0 ? look_.ink : look_.background;
                } else if (row_.kind == PixelKind::Grey) {
                    out_[x] = tones_[values_[x]];
                } else {
                    const std::uint8_t* v = values_.data() + x * 3;
                    out_[x] = {expanded_[0][v[0]], expanded_[1][v[1]], expanded_[2][v[2]]};
                }
            }
            break;
        }
        }
        return out_.data();
    }

private:
    const ModuleView& data_;
    const ColourTable& colours_;
    const ModuleRow& row_;
    const LookRow& look_;
    Module module_;
    std::vector<Rgb> out_;
    std::vector<std::uint8_t> values_;                        // a panel module's row, unpacked
    std::array<Rgb, 256> tones_{};                            // a grey level's colour
    std::array<std::array<std::uint8_t, 256>, 3> expanded_{}; // a colour channel's level as a code value
};

// Writes `count` pixels of three bytes each; the caller must make sure that they lie within the
// image.
void PutRun(std::uint8_t* at, Rgb colour, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, at += 3) {
        at[0] = colour.red;
        at[1] = colour.green;
        at[2] = colour.blue;
    }
}

} // namespace

std::span<const LookRow> Looks() {
    return kLooks;
}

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
    const auto blockSide = static_cast<std::size_t>(scale);
    // A grid asked for at too small a scale is dropped silently, not refused, and the page lines
    // go with it.
    const bool grid = options.grid && scale >= kMinGridScale;
    const bool pages = grid && RowOf(options.module).kind == PixelKind::MonoPages;

    RgbImage image;
    image.width = data.width * scale;
    image.height = data.height * scale;
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    image.rgb.resize(stride * static_cast<std::size_t>(image.height));
    RowColours rowColours(data, colours, options.module, look);
    // A width of 0 skips the loop, as there are no pixels to place; the image then has no bytes
    // even if its height is not 0.
    for (std::int32_t y = 0; data.width > 0 && y < data.height; ++y) {
        const Rgb* pixels = rowColours.Of(y);
        // The block's first image row, which every row of the block repeats but a grid line.
        std::uint8_t* first = image.rgb.data() + static_cast<std::size_t>(y) * blockSide * stride;
        for (std::int32_t x = 0; x < data.width; ++x) {
            std::uint8_t* block = first + static_cast<std::size_t>(x) * blockSide * 3;
            // At a scale of 4 with the grid, three image pixels take the module pixel's colour and
            // the fourth, at byte 9 of the block, is the line.
            PutRun(block, pixels[x], grid ? blockSide - 1 : blockSide);
            if (grid) {
                PutRun(block + (blockSide - 1) * 3, look.grid, 1);
            }
        }
        // Starts at 1 because the block's first row is already drawn. Copying that row carries the
        // vertical grid lines down; at a scale of 4, rows 1 and 2 are copies and row 3 is the
        // line.
        for (std::size_t dy = 1; dy < blockSide; ++dy) {
            std::uint8_t* row = first + dy * stride;
            if (grid && dy == blockSide - 1) {
                // The row below the block: the page line wins over the grid where the two cross.
                PutRun(row, pages && y % 8 == 7 ? look.pageLine : look.grid, static_cast<std::size_t>(image.width));
            } else {
                std::copy(first, first + stride, row);
            }
        }
    }
    return image;
}

// Tries scales from the top down, so the first that fits is the largest. For 1024 x 1024 a scale
// of 8 meets the side limit but not the pixel limit; 6 gives 37,748,736 pixels, still over
// 33,554,432, so the result is 5.
int LargestScale(std::int32_t width, std::int32_t height) {
    for (int scale = kMaxScale; scale >= kMinScale; --scale) {
        const auto across = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
        const auto down = static_cast<std::size_t>(height) * static_cast<std::size_t>(scale);
        if (across <= kMaxPreviewSide && down <= kMaxPreviewSide && across * down <= kMaxPreviewPixels) {
            return scale;
        }
    }
    return 0;
}

PreviewSubject LoadPreviewSubject(const std::string& path, Module module, const ColourRequest& request,
                                  PictureStore pixels) {
    PreviewSubject subject;
    // This branch uses neither `pixels` nor the subject's colour table, which stays at its
    // default.
    if (!RowOf(module).Indexed()) {
        PreparedPanel panel = PreparePanelFile(path, module, request);
        subject.refusal = panel.refusal;
        subject.width = panel.width;
        subject.height = panel.height;
        subject.data = std::move(panel.data);
        if (!panel.Accepted()) {
            // A refused source is left at 0 x 0, so Empty() holds for it just as it does after a
            // refusal on the other path.
            subject.width = subject.height = 0;
        }
        return subject;
    }
    const Prepared prepared = PreparePictureFile(path, module, request, pixels);
    subject.refusal = prepared.refusal;
    // Copied before the early return because these two flags describe a refused source.
    subject.byColourWouldRead = prepared.byColourWouldRead;
    subject.runLength = prepared.runLength;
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
    // Only the view's size is used. Shrinking keeps the front of the vector, so this relies on the
    // layout starting at the store's first byte.
    subject.data.resize(view.bytes.size());
    return subject;
}

int ScaleToFit(std::int32_t width, std::int32_t height, int boxWidth, int boxHeight) {
    // Guards the divisions below against zero.
    if (width <= 0 || height <= 0) {
        return kMinScale;
    }
    const int across = boxWidth / width;
    const int down = boxHeight / height;
    // The tighter direction decides: 128 x 64 in a box of 640 x 400 gives 5 across and 6 down, so
    // 5. A picture larger than the box divides to 0, which the clamp raises to kMinScale.
    return std::clamp(std::min(across, down), kMinScale, kMaxScale);
}

} // namespace dotforge
