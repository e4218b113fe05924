#include "core/prepare/prepare.h"

#include "core/errors.h"
#include "core/read/intake.h"
#include "core/write/panel_layout.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace dotforge {

namespace {

bool Fits(std::int32_t width, std::int32_t height) {
    return width <= kMaxWidth && height <= kMaxHeight;
}

Prepared Refusal(Outcome outcome, std::int32_t width = 0, std::int32_t height = 0) {
    Prepared prepared;
    prepared.refusal = outcome;
    prepared.picture.width = width;
    prepared.picture.height = height;
    return prepared;
}
Prepared TooLarge(std::int32_t width, std::int32_t height) {
    return Refusal(Outcome::TooLarge, width, height);
}

// The picture of `width` x `height` indices that are already in the store; 255 past them, as the intake leaves it.
Picture InStore(std::int32_t width, std::int32_t height, const ColourTable& colours, PictureStore store) {
    const std::size_t used = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::fill(store.begin() + static_cast<std::ptrdiff_t>(used), store.end(), std::uint8_t{255});
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.indices = {store.data(), used};
    picture.colours = colours;
    return picture;
}

ColourImage Edited(ColourImage image, const ColourRequest& request) {
    if (request.fit) {
        image = FitWithin(image, request.fit->width, request.fit->height);
    }
    if (request.rotation != Rotation::None) {
        image = Rotate(image, request.rotation);
    }
    if (request.mirror != Mirror::None) {
        image = Flip(image, request.mirror);
    }
    return image;
}

IndexGrid Edited(IndexGrid grid, const ColourRequest& request) {
    if (request.rotation != Rotation::None) {
        grid = Rotate(grid, request.rotation);
    }
    if (request.mirror != Mirror::None) {
        grid = Flip(grid, request.mirror);
    }
    return grid;
}

void InvertIfAsked(const ColourRequest& request, Module module, const Picture& picture, PictureStore store) {
    if (request.invert && module == Module::Mono) {
        InvertMono(store.first(picture.indices.size()));
    }
}

// The colour table an indexed source's pixels take; an 8-bit greyscale PNG, which has none, stands for the grey
// ramp, as the ordinary intake reads it.
ColourTable OwnTable(ByteSource& source) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), kMaxColourBytes * 2));
    PaletteRead read;
    try {
        read = ReadPalette(source.Read(0, size));
    } catch (const Exception&) {
    }
    if (read.palette) {
        return *read.palette;
    }
    return GreyRamp();
}

// By way of colours: the source read in colour, edited, then turned into indices, against `palette` or, for the
// monochrome module, against the threshold.
Prepared ThroughColours(ByteSource& source, Module module, const ColourRequest& request,
                        const std::optional<ColourTable>& palette, PictureStore store) {
    // Without --fit only a turn changes the size: a picture too large for the module is refused from its headers,
    // before millions of pixels are decoded only to be refused.
    if (!request.fit) {
        if (const std::optional<ColourForm> form = ReadColourForm(source)) {
            const bool quarter =
                request.rotation == Rotation::Clockwise90 || request.rotation == Rotation::Clockwise270;
            const std::uint32_t width = quarter ? form->height : form->width;
            const std::uint32_t height = quarter ? form->width : form->height;
            if (width > static_cast<std::uint32_t>(kMaxWidth) || height > static_cast<std::uint32_t>(kMaxHeight)) {
                return TooLarge(static_cast<std::int32_t>(std::min<std::uint32_t>(width, INT32_MAX)),
                                static_cast<std::int32_t>(std::min<std::uint32_t>(height, INT32_MAX)));
            }
        }
    }
    ColourLoadResult loaded = LoadColourImage(source);
    if (!loaded.Accepted()) {
        return Refusal(*loaded.refusal, loaded.image.width, loaded.image.height);
    }
    const ColourImage image = Edited(std::move(loaded.image), request);
    if (!Fits(image.width, image.height)) {
        return TooLarge(image.width, image.height);
    }
    Prepared prepared;
    if (palette) {
        // By colour against the module's palette, or an indexed source fitted back to its own table, which knows
        // no alpha: inverted after, as its own indices are.
        PaletteOptions options;
        options.dither = request.palette ? request.dither.value_or(Dither::None) : Dither::None;
        options.transparentIndex = request.transparentIndex;
        options.linear = request.palette && request.linear;
        options.serpentine = request.palette && request.serpentine;
        prepared.picture = ToPaletteIndices(image, *palette, options, store);
        prepared.picture = InStore(prepared.picture.width, prepared.picture.height, prepared.picture.colours, store);
        InvertIfAsked(request, module, prepared.picture, store);
    } else {
        MonoOptions options;
        options.threshold = request.threshold.value_or(options.threshold);
        options.dither = request.dither.value_or(Dither::None);
        options.invert = request.invert;
        options.linear = request.linear;
        options.serpentine = request.serpentine;
        prepared.picture = ToMonoIndices(image, options, store);
        prepared.picture = InStore(prepared.picture.width, prepared.picture.height, prepared.picture.colours, store);
    }
    return prepared;
}

// A source that the ordinary intake refuses as not 8-bit, with whether conversion by colour takes its form: told
// from the headers alone, so the refusal costs no decode of a picture that may be millions of pixels.
Prepared NotEightBit(ByteSource& source) {
    Prepared refused = Refusal(Outcome::NotEightBit);
    const std::optional<ColourForm> form = ReadColourForm(source);
    refused.byColourWouldRead = form.has_value();
    refused.runLength = form && form->runLength;
    return refused;
}

// No source that conversion by colour takes is longer: its pixels are at most kMaxColourBytes, and no form
// stores them in more than twice that (a BMP of 24 bits with its row padding at the smallest width stays under).
constexpr std::uint64_t kMaxColourFile = 2 * static_cast<std::uint64_t>(kMaxColourBytes) + (1u << 20);

} // namespace

std::string RequestProblem(const ColourRequest& request, Module module) {
    const bool diffuses = request.dither && RowOf(*request.dither).diffuses;
    const ModuleRow& row = RowOf(module);
    if (request.background && row.kind != PixelKind::Grey && row.kind != PixelKind::Colour) {
        return "--background is for the grey and colour modules; a monochrome module leaves transparent pixels unlit";
    }
    if (!row.Indexed()) {
        const std::string name(row.cliName);
        if (request.palette) {
            return "--palette is for the color module; the " + name + " module takes the picture's own colours";
        }
        if (request.transparentIndex != 255) {
            return "--transparent-index is for the color module with --palette";
        }
        if (request.threshold && !row.Monochrome()) {
            return "--threshold is for the monochrome modules; the " + name +
                   " module keeps each pixel's level (give --dither to spread the error)";
        }
        if (request.invert && row.kind == PixelKind::Colour) {
            return "--invert is for the monochrome and grey modules; the " + name + " module keeps the colours";
        }
        if (request.serpentine && !diffuses) {
            return "--serpentine is for error diffusion: give --dither " + DitheringsFor(module, true);
        }
        if (request.linear && !row.Monochrome() && !request.dither) {
            return "--linear in the " + name + " module carries the dithering's error in light: give --dither " +
                   DitheringsFor(module);
        }
        return {};
    }
    if (module == Module::Colour) {
        if (request.threshold) {
            return "--threshold is for the mono module; the color module takes its colours from --palette";
        }
        if (request.invert) {
            return "--invert is for the mono module";
        }
        if (request.dither && !RowOf(*request.dither).Serves(module)) {
            return "the color module dithers with " + DitheringsFor(module, false) + " or none";
        }
        if (request.dither && !request.palette) {
            return "--dither for the color module needs --palette";
        }
        if (request.serpentine && !diffuses) {
            return "--serpentine is for error diffusion: give --dither " + DitheringsFor(module, true) +
                   " with --palette";
        }
        if (request.linear && !diffuses) {
            return "--linear in the color module carries the dithering's error in light: give --dither " +
                   DitheringsFor(module, true) + " with --palette";
        }
        return {};
    }
    if (request.palette) {
        return "--palette is for the color module; the mono module converts by --threshold and --dither";
    }
    if (request.transparentIndex != 255) {
        return "--transparent-index is for the color module with --palette";
    }
    if (request.serpentine && !diffuses) {
        return "--serpentine is for error diffusion: give --dither " + DitheringsFor(module, true);
    }
    if (request.linear && !request.ByColour()) {
        return "--linear is for conversion by colour: give --threshold or --dither";
    }
    return {};
}

Prepared PreparePicture(ByteSource& source, Module module, const ColourRequest& request, PictureStore store) {
    if (request.ByColour()) {
        return ThroughColours(source, module, request, module == Module::Colour ? request.palette : std::nullopt,
                              store);
    }
    const LoadResult loaded = LoadPicture(source, store);
    if (loaded.refusal == Outcome::NotEightBit) {
        return NotEightBit(source);
    }
    if (loaded.Accepted() && !request.fit) {
        const Picture& picture = loaded.picture;
        if (!request.Edits()) {
            Prepared prepared;
            prepared.picture = picture;
            InvertIfAsked(request, module, picture, store);
            return prepared;
        }
        IndexGrid grid{picture.width, picture.height, {picture.indices.begin(), picture.indices.end()}};
        grid = Edited(std::move(grid), request);
        if (!Fits(grid.width, grid.height)) {
            return TooLarge(grid.width, grid.height);
        }
        std::copy(grid.indices.begin(), grid.indices.end(), store.begin());
        Prepared prepared;
        prepared.picture = InStore(grid.width, grid.height, picture.colours, store);
        InvertIfAsked(request, module, prepared.picture, store);
        return prepared;
    }
    if (loaded.refusal == Outcome::TooLarge && !request.Edits()) {
        return TooLarge(loaded.picture.width, loaded.picture.height);
    }
    // Fitted, or too large until the edits: through the colours, back to the source's own table.
    return ThroughColours(source, module, request, OwnTable(source), store);
}

Prepared PreparePictureFile(const std::string& path, Module module, const ColourRequest& request, PictureStore store) {
    FileSource file(path);
    if (!request.Any()) {
        // The ordinary intake, through the file's window; the headers then tell a refused picture's form.
        const LoadResult loaded = LoadPicture(file, store);
        if (loaded.refusal == Outcome::NotEightBit) {
            return NotEightBit(file);
        }
        Prepared prepared;
        prepared.refusal = loaded.refusal;
        prepared.picture = loaded.picture;
        return prepared;
    }
    const auto bytes = ReadWhole(file, kMaxColourFile);
    if (!bytes) {
        return Refusal(Outcome::TooLarge);
    }
    SpanSource memory(*bytes);
    return PreparePicture(memory, module, request, store);
}

} // namespace dotforge

namespace dotforge {

PanelOptions PanelOptionsOf(const ColourRequest& request) {
    PanelOptions options;
    options.threshold = request.threshold.value_or(options.threshold);
    options.dither = request.dither.value_or(Dither::None);
    options.invert = request.invert;
    options.linear = request.linear;
    options.serpentine = request.serpentine;
    options.background = request.background.value_or(Rgb{});
    return options;
}

PreparedPanel PreparePanel(ByteSource& source, Module module, const ColourRequest& request) {
    const ModuleRow& row = RowOf(module);
    PreparedPanel prepared;
    const auto tooLarge = [&](std::uint32_t width, std::uint32_t height) {
        prepared.refusal = Outcome::TooLarge;
        prepared.width = static_cast<std::int32_t>(std::min<std::uint32_t>(width, INT32_MAX));
        prepared.height = static_cast<std::int32_t>(std::min<std::uint32_t>(height, INT32_MAX));
        return prepared;
    };
    const std::optional<ColourForm> form = ReadColourForm(source);
    if (!form) {
        // No reader in colour takes it: read it all the same, so that a damaged file is told as damaged.
        ColourLoadResult loaded = LoadColourImage(source);
        prepared.refusal = loaded.refusal.value_or(Outcome::NotEightBit);
        return prepared;
    }
    // Without --fit only a turn changes the size: a picture too large is refused from its headers.
    if (!request.fit) {
        const bool quarter = request.rotation == Rotation::Clockwise90 || request.rotation == Rotation::Clockwise270;
        const std::uint32_t width = quarter ? form->height : form->width;
        const std::uint32_t height = quarter ? form->width : form->height;
        if (width > static_cast<std::uint32_t>(row.maxWidth) || height > static_cast<std::uint32_t>(row.maxHeight)) {
            return tooLarge(width, height);
        }
    }
    ColourLoadResult loaded = LoadColourImage(source);
    if (!loaded.Accepted()) {
        prepared.refusal = loaded.refusal;
        prepared.width = loaded.image.width;
        prepared.height = loaded.image.height;
        return prepared;
    }
    const ColourImage image = Edited(std::move(loaded.image), request);
    if (image.width > row.maxWidth || image.height > row.maxHeight) {
        return tooLarge(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height));
    }
    prepared.width = image.width;
    prepared.height = image.height;
    prepared.data = LayOutPanel(image, module, PanelOptionsOf(request));
    return prepared;
}

PreparedPanel PreparePanelFile(const std::string& path, Module module, const ColourRequest& request) {
    FileSource file(path);
    const auto bytes = ReadWhole(file, kMaxColourFile);
    if (!bytes) {
        PreparedPanel prepared;
        prepared.refusal = Outcome::TooLarge;
        return prepared;
    }
    SpanSource memory(*bytes);
    return PreparePanel(memory, module, request);
}

} // namespace dotforge
