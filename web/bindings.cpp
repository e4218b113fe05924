// The page's way into the core, compiled to WebAssembly and run in the page's Web Worker (worker.js).
//
// The worker hands in bytes (a picture, a palette, module data) and the words of a dotforge-cli command line, and
// gets back a reply: a JSON text that says what happened, in the CLI's English message ids with their fields (the
// page puts them into the user's language from the CLI's own catalogues), and up to two byte blocks: the output
// and a preview in RGBA. Nothing here keeps state between calls but the last reply, which the worker copies out
// before the next call. No exception leaves these functions: the browser's event loop never sees one.
#include "core/convert.h"
#include "core/errors.h"
#include "core/inspect/decode.h"
#include "core/inspect/listing_reader.h"
#include "core/inspect/preview.h"
#include "core/io/split_path.h"
#include "core/kinds.h"
#include "core/prepare/colour_image.h"
#include "core/read/readers.h"
#include "core/write/listings.h"
#include "core/write/png_write.h"

#include "json.h"
#include "words.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotforge::web {

namespace {

// The one file the core reads a picture from, as the CLI reads its SOURCE: the conversion takes exactly the CLI's
// path through PreparePictureFile, hints about the file's kind included.
constexpr const char* kSourcePath = "/source";

struct Reply {
    std::string text;
    std::array<std::vector<std::uint8_t>, 2> blocks; // the output, and the preview in RGBA
};

Reply& LastReply() {
    static Reply reply;
    return reply;
}

// The two stores of a conversion, made once for the worker's life.
Workspace Work() {
    static const auto stores = std::make_unique<std::array<std::array<std::uint8_t, kBufferSize>, 2>>();
    return {(*stores)[0], (*stores)[1]};
}

bool WriteSource(std::span<const std::uint8_t> bytes) {
    std::FILE* file = std::fopen(kSourcePath, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::vector<std::uint8_t> Rgba(const RgbImage& image) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    for (std::size_t pixel = 0, from = 0; from < image.rgb.size(); ++pixel, from += 3) {
        rgba[pixel * 4] = image.rgb[from];
        rgba[pixel * 4 + 1] = image.rgb[from + 1];
        rgba[pixel * 4 + 2] = image.rgb[from + 2];
        rgba[pixel * 4 + 3] = 255;
    }
    return rgba;
}

void PutPreview(Json& reply, const RgbImage& image, Reply& into) {
    reply.Number("previewWidth", image.width);
    reply.Number("previewHeight", image.height);
    into.blocks[1] = Rgba(image);
}

// The colours of a palette file, as the CLI's ReadPaletteFile reads them; empty with the message when there are
// none.
std::optional<ColourTable> PaletteOf(std::span<const std::uint8_t> bytes, Messages& messages) {
    if (bytes.size() > kMaxColourBytes * 2) {
        messages.Add("palette", "is too large to be a palette");
        return std::nullopt;
    }
    PaletteRead read = ReadPalette(bytes);
    if (!read.palette) {
        messages.AddCore("palette", read.error);
    }
    return read.palette;
}

// The refusal of a source, with the hint the CLI gives after it.
void TellRefusal(Outcome refusal, const Prepared& form, bool empty, const ColourRequest& request, Module module,
                 Messages& messages) {
    const ModuleRow& row = RowOf(module);
    if (!row.Indexed()) {
        // A panel module reads every picture by its colours: what it refuses is a form no reader takes, or a size.
        if (refusal == Outcome::NotEightBit) {
            messages.Add("source", "a {0} picture in a form that cannot be read in colour", {PicturesRead(false)});
            messages.Add("source", "hint: save it as an uncompressed BMP or as a PNG");
        } else if (refusal == Outcome::TooLarge) {
            messages.Add("source", "larger than {0}", {SizeText(row.maxWidth, row.maxHeight)});
            if (request.fit) {
                messages.Add("source", "hint: it is still larger after the edits: give --fit a smaller size, one "
                                       "that fits once --rotate has turned it");
            } else {
                messages.Add("source",
                             "hint: scale it down with --fit to the size of your display, such as --fit 800x480; at "
                             "most {0}",
                             {std::to_string(row.maxWidth) + "x" + std::to_string(row.maxHeight)});
            }
        } else {
            messages.AddOutcome("source", refusal);
        }
        return;
    }
    messages.AddOutcome("source", refusal);
    if (refusal == Outcome::NotEightBit && form.runLength) {
        messages.Add("source", "hint: run-length compressed: save it uncompressed, or convert it by colour with "
                               "--palette or --threshold");
    } else if (refusal == Outcome::NotEightBit && form.byColourWouldRead) {
        messages.Add("source", "hint: convert it by colour with --threshold or --dither (mono module) or --palette "
                               "(color module)");
    } else if (refusal == Outcome::NotEightBit && empty) {
        messages.Add("source", "hint: the file is empty (0 bytes); give a {0} picture", {PicturesRead(false)});
    } else if (refusal == Outcome::TooLarge && !request.fit) {
        messages.Add("source", "hint: scale it down with --fit, such as --fit 320x200 or the size of your module");
    } else if (refusal == Outcome::TooLarge) {
        messages.Add("source", "hint: it is still larger after the edits: give --fit a smaller size, one that fits "
                               "once --rotate has turned it");
    }
}

// A source the core could not read, with the CLI's hint about its kind.
void TellFailure(const Exception& failure, std::span<const std::uint8_t> bytes, const std::string& what,
                 Messages& messages) {
    messages.AddFailure(what, failure.Message());
    const ReaderRow* kind = KindOf(bytes);
    if (kind != nullptr && !kind->picture) {
        kind = nullptr;
    }
    if (kind != nullptr && !kind->ReadsPicture()) {
        messages.Add(what, "hint: this is a {0} picture; dotforge-cli reads {1} pictures: save it as PNG first",
                     {std::string(kind->name), PicturesRead(true)});
    } else if (kind == nullptr && dynamic_cast<const EInvalidGraphic*>(&failure) != nullptr) {
        messages.Add(what, "hint: this is no {0} picture, the kinds dotforge-cli reads", {PicturesRead(false)});
    }
}

void Convert(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> palette, const Words& words,
             Reply& into) {
    Json reply;
    Messages messages;
    const Request asked = ReadRequest(words, messages);
    ColourRequest request = asked.colour;
    bool ready = messages.Empty();
    if (ready && asked.palette) {
        request.palette = PaletteOf(palette, messages);
        ready = request.palette.has_value();
    }
    if (ready && !WriteSource(picture)) {
        messages.Add("source", "the picture could not be held in the page's memory");
        ready = false;
    }
    if (ready) {
        try {
            MemoryTarget target;
            const ConvertReport report = ConvertWithReport(kSourcePath, asked.module, asked.format, request, target,
                                                           Work(), WriteOptionsOf(asked));
            reply.Text("outcome", OutcomeName(report.outcome));
            if (report.outcome == Outcome::CannotCarry) {
                messages.AddCore("source", report.problem);
            } else if (report.outcome != Outcome::Converted) {
                Prepared form;
                form.byColourWouldRead = report.byColourWouldRead;
                form.runLength = report.runLength;
                reply.Bool("byColourWouldRead", report.byColourWouldRead);
                TellRefusal(report.outcome, form, picture.empty(), request, asked.module, messages);
            } else {
                into.blocks[0] = target.Bytes();
                const ModuleView& data = report.laidOut;
                reply.Number("width", data.width);
                reply.Number("height", data.height);
                reply.Number("size", data.Size());
                if (report.everyPixelLit) {
                    messages.Add("source", "warning: no pixel has index 255, so every pixel will be lit; give the "
                                           "background index 255, or convert a picture in colour with --threshold");
                } else if (report.everyPixelUnlit) {
                    messages.Add("source", "warning: no pixel has index 255, so every pixel will be unlit under "
                                           "--invert; give the background index 255, or convert a picture in "
                                           "colour with --threshold");
                }
                if (data.width == 0 || data.height == 0) {
                    messages.Add("source", "a picture of {0} pixels has nothing to preview",
                                 {SizeText(data.width, data.height)});
                } else {
                    PutPreview(reply, RenderPreview(data, report.colours, asked.preview), into);
                }
            }
        } catch (const Exception& failure) {
            reply.Text("outcome", "failed");
            TellFailure(failure, picture, "source", messages);
        }
        std::remove(kSourcePath);
    }
    reply.Raw("messages", messages.ToJson());
    into.text = reply.Close();
}

// The warning of set bits that the decoded picture cannot hold, when there are any.
void TellDropped(std::int32_t dropped, std::string_view one, std::string_view many, Messages& messages) {
    if (dropped > 0) {
        messages.AddPlural("data", one, many, dropped, {std::to_string(dropped)});
    }
}

// A panel module's data back into its picture, as `dotforge-cli decode` writes it: the PNG in the first block, its
// pixels in RGBA in the second.
void DecodePanel(const ModuleView& data, Module module, Json& reply, Messages& messages, Reply& into) {
    const std::optional<PanelPicture> picture = DecodePanelData(data, module);
    if (!picture) {
        return;
    }
    reply.Number("width", picture->width);
    reply.Number("height", picture->height);
    if (picture->width == 0 || picture->height == 0) {
        messages.Add("picture", "a PNG cannot hold a picture of {0} pixels; write a .bmp",
                     {SizeText(picture->width, picture->height)});
        return;
    }
    MemoryTarget png;
    png.Open();
    WritePanelPicture(*picture, PictureFile::Png, png);
    into.blocks[0] = png.Bytes();
    RgbImage image{picture->width, picture->height, {}};
    if (picture->channels == 3) {
        image.rgb = picture->values;
    } else {
        image.rgb.reserve(picture->values.size() * 3);
        for (const std::uint8_t value : picture->values) {
            image.rgb.insert(image.rgb.end(), {value, value, value});
        }
    }
    PutPreview(reply, image, into);
    TellDropped(picture->droppedBits,
                "warning: {0} set bit in the padding at the end of a row is dropped; converting the picture again "
                "gives it cleared",
                "warning: {0} set bits in the padding at the ends of rows are dropped; converting the picture again "
                "gives them cleared",
                messages);
}

// Module data back into a picture, as `dotforge-cli decode` makes it: the PNG in the first block, the picture's
// pixels in RGBA in the second.
void Decode(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> palette, const Words& words,
            Reply& into) {
    Json reply;
    Messages messages;
    const DecodeRequest asked = ReadDecodeRequest(words, messages);
    const auto finish = [&] {
        reply.Raw("messages", messages.ToJson());
        into.text = reply.Close();
    };
    if (!messages.Empty()) {
        return finish();
    }
    if (bytes.size() > kMaxDataFile) {
        messages.Add("data", "too large to be module data (more than 512 MiB)");
        return finish();
    }
    const std::string text(bytes.begin(), bytes.end());
    ModuleView data;
    std::optional<ModuleListing> listing;
    if (asked.size || SniffFormat(bytes) == Format::Binary) {
        if (const ReaderRow* kind = KindOf(bytes); !asked.size && kind != nullptr && kind->picture) {
            messages.Usage("data",
                           "{0} is a {1} picture, not module data: dotforge-cli preview shows what a module "
                           "shows of it",
                           {std::string(kind->name)});
            return finish();
        }
        if (!asked.size || !asked.module) {
            messages.Usage("data",
                           "{0} holds binary data: give its picture's size with --size WxH and its module "
                           "with -m",
                           {});
            return finish();
        }
        data = {asked.size->width, asked.size->height, bytes};
    } else {
        ListingRead read = ReadModuleData(text);
        if (!read.Ok()) {
            messages.AddListingFault(read.error, text, SniffFormat(bytes));
            return finish();
        }
        listing = std::move(*read.listing);
        data = listing->View();
    }
    // The module a listing's header names is the data's, and -m must agree with it; a header that names none is
    // the data of one of the main form's two modules.
    const std::optional<Module> named = listing ? listing->module : std::nullopt;
    if (listing && asked.module && (named ? *named != *asked.module : !RowOf(*asked.module).Indexed())) {
        const std::string given(RowOf(*asked.module).cliName);
        if (named) {
            messages.Usage("data",
                           "{0}: the listing's header says its data is for the {1} module, not {2}; leave out -m or "
                           "give -m {1}",
                           {std::string(RowOf(*named).cliName), given});
        } else {
            messages.Usage("data",
                           "{0}: the listing's header names no module, so its data is for color or mono, not {1}",
                           {given});
        }
        return finish();
    }
    const SizeFit fit = ModuleFromSize(data.width, data.height, data.Size());
    Module module = Module::Colour; // fits neither: DecodeModuleData says so below
    if (named) {
        module = *named;
    } else if (asked.module) {
        module = *asked.module;
    } else if (fit.Ambiguous()) {
        messages.Usage("data", "{0}: a picture of {1} takes {2} bytes in either module; say which with -m",
                       {SizeText(data.width, data.height), std::to_string(data.Size())});
        return finish();
    } else if (const std::optional<Module> only = fit.Only()) {
        module = *only;
    }
    const auto misfit = [&] {
        const std::size_t takes = LaidOutSize(module, data.width, data.height);
        messages.AddPlural(
            "data", "{0} byte is not the {1} module's data of a picture of {2}",
            "{0} bytes are not the {1} module's data of a picture of {2}", data.Size(),
            {std::to_string(data.Size()), std::string(RowOf(module).cliName), SizeText(data.width, data.height)});
        messages.AddPlural("data", "note: that picture takes {0} byte in the {1} module",
                           "note: that picture takes {0} bytes in the {1} module", static_cast<std::int64_t>(takes),
                           {std::to_string(takes), std::string(RowOf(module).cliName)});
        finish();
    };
    reply.Text("module", RowOf(module).cliName);
    if (!RowOf(module).Indexed()) {
        if (!FitsModule(module, data.width, data.height, data.bytes.size())) {
            return misfit();
        }
        DecodePanel(data, module, reply, messages, into);
        return finish();
    }
    const std::optional<DecodedPicture> decoded = DecodeModuleData(data, module, Work().pixels);
    if (!decoded) {
        return misfit();
    }
    ColourTable colours = decoded->picture.colours;
    if (asked.palette && module == Module::Colour) {
        const std::optional<ColourTable> table = PaletteOf(palette, messages);
        if (!table) {
            return finish();
        }
        colours = *table;
    }
    const Picture& picture = decoded->picture;
    reply.Number("width", picture.width);
    reply.Number("height", picture.height);
    if (picture.width == 0 || picture.height == 0) {
        messages.Add("picture", "a PNG cannot hold a picture of {0} pixels; write a .bmp",
                     {SizeText(picture.width, picture.height)});
        return finish();
    }
    MemoryTarget png;
    png.Open();
    WritePngIndexed(picture, colours, png);
    into.blocks[0] = png.Bytes();
    // The picture as it is, each pixel in its colour; a 256-colour index past the table in the preview's colour
    // for that, as the PNG's palette cannot say otherwise.
    RgbImage image{picture.width, picture.height, {}};
    image.rgb.reserve(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t index = picture.At(x, y);
            const Rgb colour = index < colours.count ? colours.entries[index] : kMissingColour;
            image.rgb.insert(image.rgb.end(), {colour.red, colour.green, colour.blue});
        }
    }
    PutPreview(reply, image, into);
    TellDropped(decoded->droppedBits,
                "warning: {0} set bit below the picture's last row is dropped; converting the picture again gives "
                "it cleared",
                "warning: {0} set bits below the picture's last row are dropped; converting the picture again gives "
                "them cleared",
                messages);
    finish();
}

// Runs one call, so that whatever it throws becomes a reply rather than reaching the browser.
template <typename Call> const char* Guarded(Call call) {
    Reply& reply = LastReply();
    reply = Reply{};
    try {
        call(reply);
    } catch (const std::exception& failure) {
        reply = Reply{};
        Json json;
        Messages messages;
        messages.Add("page", "{0}", {failure.what()});
        json.Text("outcome", "failed");
        json.Raw("messages", messages.ToJson());
        reply.text = json.Close();
    }
    return reply.text.c_str();
}

std::span<const std::uint8_t> Bytes(const std::uint8_t* bytes, std::size_t size) {
    return size == 0 ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(bytes, size);
}

} // namespace

} // namespace dotforge::web

using namespace dotforge::web;

extern "C" {

// The core's tables and limits, from which the page builds its controls.
EMSCRIPTEN_KEEPALIVE const char* dotforge_tables() {
    return Guarded([](Reply& reply) { reply.text = TablesJson(); });
}

// A conversion: `words` are the command line's words after the program's name and before SOURCE, one a line.
EMSCRIPTEN_KEEPALIVE const char* dotforge_convert(const std::uint8_t* picture, std::size_t pictureSize,
                                                  const std::uint8_t* palette, std::size_t paletteSize,
                                                  const char* words) {
    return Guarded([&](Reply& reply) {
        Convert(Bytes(picture, pictureSize), Bytes(palette, paletteSize), SplitWords(words), reply);
    });
}

// `dotforge-cli decode`: `words` as for a conversion, the module data in `data`.
EMSCRIPTEN_KEEPALIVE const char* dotforge_decode(const std::uint8_t* data, std::size_t dataSize,
                                                 const std::uint8_t* palette, std::size_t paletteSize,
                                                 const char* words) {
    return Guarded(
        [&](Reply& reply) { Decode(Bytes(data, dataSize), Bytes(palette, paletteSize), SplitWords(words), reply); });
}

// The target's name the CLI derives from a source's name.
EMSCRIPTEN_KEEPALIVE const char* dotforge_target_name(const char* source) {
    return Guarded([&](Reply& reply) { reply.text = dotforge::DeriveTargetName(source); });
}

// The last reply's blocks: 0 the output, 1 the preview in RGBA.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* dotforge_block(int which) {
    return LastReply().blocks.at(static_cast<std::size_t>(which)).data();
}

EMSCRIPTEN_KEEPALIVE std::size_t dotforge_block_size(int which) {
    return LastReply().blocks.at(static_cast<std::size_t>(which)).size();
}

} // extern "C"
