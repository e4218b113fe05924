/*
 * Draws a PNG of what a module shows of a picture, and turns a listing or raw module bytes back
 * into a BMP or PNG. Each of the two commands has an Add function that binds its options, a Check
 * function to call once they are parsed, and a Run function that relies on those checks. A preview
 * goes from source to module data to image to file; a decode tells a listing from binary data,
 * settles size and module, then unpacks and writes. Bad options are thrown as CLI11 errors, while
 * trouble with the data is told on the spot and becomes the exit status.
 */
#include "inspect.h"

#include "file_roles.h"
#include "messages.h"
#include "tell.h"
#include "terminal.h"
#include "texts.h"

#include "core/errors.h"
#include "core/inspect/decode.h"
#include "core/inspect/listing_reader.h"
#include "core/io/byte_source.h"
#include "core/io/split_path.h"
#include "core/read/readers.h"
#include "core/write/bmp_write.h"
#include "core/write/png_write.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace dotforge::cli {

namespace {

// More than any listing of the largest panel module's data (about 5.6 characters a value as written), edited
// with room to spare, yet bounded.
constexpr std::uint64_t kMaxDataFile = std::uint64_t{512} * 1024 * 1024;
// Six characters a value rounds the 5.6 above up. The bound is 536,870,912 bytes, so the build
// stops here once kMaxPanelListingValues reaches 89,478,486.
static_assert(kMaxDataFile > std::uint64_t{kMaxPanelListingValues} * 6, "room for the largest listing");

// Folds A to Z alone, whatever the locale, and leaves other bytes as they are: "OUT.PNG" gives
// ".png", dot included. The lambda takes unsigned char so that bytes above 127 do not turn
// negative.
std::string LowerExtension(const std::string& path) {
    std::string extension = SplitPath(path).extension;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension;
}

// The whole file, as a regular file is read for a picture, up to kMaxDataFile bytes.
std::optional<std::string> ReadDataFile(const std::string& path) {
    // An empty result from ReadWhole is told as a file over the bound. An exception passes through
    // to the handlers in RunDecode. The message spells out 512 MiB by hand, so it has to change
    // together with kMaxDataFile.
    FileSource source(path);
    const auto bytes = ReadWhole(source, kMaxDataFile);
    if (!bytes) {
        Complain(path, _("too large to be module data (more than 512 MiB)"));
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::string SizeText(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// CheckDecodeOptions and RunDecode both take the name from here, so the path that was checked is
// the path that is written.
std::string DecodedPictureName(const DecodeOptions& options) {
    return options.output ? *options.output : ReplaceExtension(options.data, ".decoded.png");
}

// Both numbers count from 1 once filled in, so the zeros are no real place.
struct Place {
    std::int32_t line = 0;
    std::int32_t column = 0;
};

// Where a listing's header gives its size (the first digit after "[" in C, after "size:" in Asm), counted as the
// listing reader counts: from the character after a byte-order mark, lines ending at LF, columns in bytes. Only
// asked of a listing whose header the reader took, so the header is there.
std::optional<Place> HeaderSizePlace(std::string_view text, Format format) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // Stays npos when the '[' or the ';' is not found, which the test below turns into no place at
    // all.
    std::size_t at = std::string_view::npos;
    if (format == Format::C) {
        at = text.find('[');
    } else if (const std::size_t semicolon = text.find(';'); semicolon != std::string_view::npos) {
        // The label before the ';' may be "size" too: the field comes after it.
        const std::size_t size = text.find("size", semicolon);
        at = size == std::string_view::npos ? size : text.find(':', size);
    }
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // Line breaks are skipped along with blanks, so the size may stand on a later line than its
    // '[' or ':'.
    at = text.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view before = text.substr(0, at);
    const std::size_t lineEnd = before.rfind('\n');
    const std::size_t lineStart = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    return Place{static_cast<std::int32_t>(std::count(before.begin(), before.end(), '\n') + 1),
                 static_cast<std::int32_t>(at - lineStart + 1)};
}

std::string AtPlace(const std::string& path, std::int32_t line, std::int32_t column) {
    return path + ":" + std::to_string(line) + ":" + std::to_string(column);
}

} // namespace

std::string DefaultPreviewName(const std::string& source) {
    return ReplaceExtension(source, ".preview.png");
}

bool WritePreview(const std::string& source, const std::string& output, const PreviewOptions& asked,
                  const ColourRequest& request, Workspace work, PastTheBound pastTheBound) {
    // A copy, because the scale and the grid may be lowered below while the caller's options stay
    // as they were.
    PreviewOptions options = asked;
    try {
        const PreviewSubject subject = LoadPreviewSubject(source, options.module, request, work.pixels);
        // This test comes first: the refusal is only there to dereference when the subject was not
        // accepted, and the size and colours are used only when it was.
        if (!subject.Accepted()) {
            TellRefusal(source, *subject.refusal, {subject.byColourWouldRead, subject.runLength}, request,
                        options.module);
            return false;
        }
        // A picture without pixels ends here, so neither LargestScale nor RenderPreview is asked
        // about a side of zero.
        if (subject.Empty()) {
            Complain(source, Fill(_("a picture of {0} pixels has nothing to preview"),
                                  {SizeText(subject.width, subject.height)}));
            return false;
        }
        // The bound depends on the picture's size, so the range check on --scale cannot stand in
        // for it. The message multiplies the size out: 4096 x 4096 at scale 4 is given as 16384 x
        // 16384.
        if (const int largest = LargestScale(subject.width, subject.height); options.scale > largest) {
            if (pastTheBound == PastTheBound::Tell) {
                // TRANSLATORS: {0} and {2} are sizes such as "4096 x 4096"; {3} and {4} the bounds, {5} a scale.
                Complain(source,
                         Fill(_("a preview of {0} pixels at scale {1} would be {2} pixels, larger than a preview may "
                                "be ({3} pixels a side, {4} in all); lower --scale to {5} or less"),
                              {SizeText(subject.width, subject.height), std::to_string(options.scale),
                               SizeText(subject.width * options.scale, subject.height * options.scale),
                               std::to_string(kMaxPreviewSide), std::to_string(kMaxPreviewPixels),
                               std::to_string(largest)}));
                return false;
            }
            // The grid needs its own least scale, 4, so lowering the scale may cost it: a bound of
            // 3 turns the grid off, a bound of 5 keeps it if it was asked for.
            options.scale = largest;
            options.grid = options.grid && largest >= kMinGridScale;
        }
        // Drawn from the bytes the conversion makes, so that the preview shows what the module will get.
        const RgbImage image = RenderPreview(subject.View(), subject.colours, options);
        // The image is complete in memory before WriteFile is called, so a refused source or a
        // failed drawing leaves a file already at `output` untouched.
        return WriteFile(output, [&](OutputStream& stream) { WritePngRgb(image, stream); });
    } catch (const Exception& failure) {
        // A failure of the program's own Exception type is told against the source, any other
        // standard exception against the output. Both handlers then fall through to the false
        // below.
        TellFailure(source, failure);
    } catch (const std::exception& failure) {
        Complain(output, failure.what());
    }
    return false;
}

// ---- preview

void AddPreviewOptions(CLI::App& app, PreviewCommandOptions& options) {
    // CLI11 keeps references to these fields and fills them while it parses, so `options` has to
    // outlive the parse.
    PreviewOptions& preview = options.preview;
    AddModuleOption(app, preview.module);
    app.add_option("--scale", preview.scale, _("image pixels a module pixel takes each way, 1 to 16 (default 4)"))
        ->check(CLI::Range(kMinScale, kMaxScale))
        ->option_text("N");
    TakesNames(app.add_option("--look", preview.look, _("the panel: lcd (default), oled or paper")), LookNames());
    app.add_flag("--grid", preview.grid,
                 _("lines between module pixels and, in monochrome, between pages (scale 4 or more)"));
    // Left empty when not given, since the default name is made from SOURCE, which is not known
    // until the parse is over.
    app.add_option("-o,--output", options.output, _("the PNG (default: SOURCE with .preview.png)"))
        ->option_text("OUT.png");
    AddColourOptions(app, options.colour);
    app.add_option("SOURCE", options.source, _("the picture"))->required();
}

void CheckPreviewOptions(const PreviewCommandOptions& options) {
    // Tested here because it ties two options together: --grid with --scale 3 is a usage error,
    // with --scale 4 it is not.
    if (options.preview.grid && options.preview.scale < kMinGridScale) {
        throw CLI::ValidationError("--grid", _("needs a scale of 4 or more"));
    }
    // The result is dropped, and RunPreview makes its own. Called here, any CLI::ParseError it
    // throws lands in main's try block and gives exit status 2; RunPreview is called outside that
    // block.
    MakeColourRequest(options.colour, options.preview.module);
    std::vector<FileRole> reads = {{options.source, _("the source")}};
    if (options.colour.palette) {
        // The palette is read too, so `--palette a.pal -o a.pal` has to clash just as writing over
        // the source does.
        reads.push_back({*options.colour.palette, _("the palette")});
    }
    // The default name is checked as well as a given one: the palette may bear that very name, or
    // a link there may lead back to the source.
    const std::vector<FileRole> writes = {
        {options.output ? *options.output : DefaultPreviewName(options.source), _("the preview")}};
    if (const std::string clash = FileClash(reads, writes); !clash.empty()) {
        // CLI11's ValidationError is a ParseError, which main prints with the usage line before it
        // returns 2.
        throw CLI::ValidationError(clash);
    }
}

int RunPreview(const PreviewCommandOptions& options, Workspace work) {
    ColourRequest colour = MakeColourRequest(options.colour, options.preview.module);
    if (options.colour.palette) {
        // The palette file is opened only now, after the checks, and replaces the request's
        // palette. Without one the run ends before the source is loaded.
        colour.palette = ReadPaletteFile(*options.colour.palette);
        if (!colour.palette) {
            return 1;
        }
    }
    const std::string output = options.output ? *options.output : DefaultPreviewName(options.source);
    // The scale here is the command's own option, so one that is too large is told rather than
    // lowered.
    return WritePreview(options.source, output, options.preview, colour, work, PastTheBound::Tell) ? 0 : 1;
}

// ---- decode

void AddDecodeOptions(CLI::App& app, DecodeOptions& options) {
    // The option is kept so that --size can require it: a size without -m is refused by the parser
    // itself.
    CLI::Option* module =
        AddModuleOption(app, options.module, _("the module the data is for; needed where the size fits both"));
    // The text is checked during the parse but stored as it was typed; CheckDecodeOptions and
    // RunDecode call ParseSize again for the numbers.
    app.add_option("--size", options.size, _("the picture's size; DATA is then binary data, whatever its first bytes"))
        ->check(Checked(ParseSize, "WxH"))
        ->needs(module)
        ->option_text("WxH");
    app.add_option("--palette", options.palette,
                   _("the colours the 256-colour picture takes: a GIMP (.gpl) or JASC (.pal) palette or the colour "
                     "table of a BMP or PNG"))
        ->option_text("FILE");
    app.add_option("-o,--output", options.output, _("the picture, .bmp or .png (default: DATA with .decoded.png)"))
        ->option_text("OUT");
    app.add_option("DATA", options.data, _("a C listing, an Asm listing or binary data"))->required();
}

void CheckDecodeOptions(const DecodeOptions& options) {
    std::vector<FileRole> reads = {{options.data, _("the data")}};
    if (options.palette) {
        reads.push_back({*options.palette, _("the palette")});
    }
    const std::string output = DecodedPictureName(options);
    if (const std::string clash = FileClash(reads, {{output, _("the picture")}}); !clash.empty()) {
        throw CLI::ValidationError(clash);
    }
    // The default name ends in .decoded.png, so only a name given with -o can fail here: "out.BMP"
    // passes, "out.jpg" and a bare "out" do not. RunDecode counts on this when it takes whatever
    // is not .png for a BMP.
    const std::string extension = LowerExtension(output);
    if (extension != ".bmp" && extension != ".png") {
        throw CLI::ValidationError("--output", Fill(_("the output's name must end in .bmp or .png: {0}"), {output}));
    }
    // --size takes the panel modules' largest; the main form's two take no more than they always have.
    if (options.size && options.module && RowOf(*options.module).Indexed()) {
        // Both bounds are inclusive: 320 x 200 passes, 320 x 201 does not. The message spells the
        // numbers out, so it has to follow kMaxWidth and kMaxHeight.
        const std::optional<PictureSize> size = ParseSize(*options.size).value;
        if (size && (size->width > kMaxWidth || size->height > kMaxHeight)) {
            throw CLI::ValidationError("--size", Fill(_("a picture is at most 320 x 200, not {0}"), {*options.size}));
        }
    }
}

namespace {

// The warning of set bits that the picture cannot hold, when there are any: `text` says how many with {0}.
void TellDropped(const std::string& path, std::int32_t dropped, const char* text) {
    // A count of zero says nothing. The caller has already picked `text` by the same count, in its
    // singular or plural form.
    if (dropped > 0) {
        Complain(path, Fill(text, {std::to_string(dropped)}));
    }
}

// The panel module's picture of `data` written to `output`; false when it was not, which has been told.
bool WritePanelDecoded(const std::string& path, const std::string& output, bool png, const ModuleView& data,
                       Module module) {
    // RunDecode calls this only after FitsModule has accepted the size and the number of bytes,
    // and tells a misfit itself.
    const std::optional<PanelPicture> picture = DecodePanelData(data, module);
    if (!picture) {
        return false;
    }
    // The PNG format does not allow a width or height of zero. The test comes before WriteFile so
    // that a file already at `output` is not replaced for nothing.
    if (png && (picture->width == 0 || picture->height == 0)) {
        Complain(output, Fill(_("a PNG cannot hold a picture of {0} pixels; write a .bmp"),
                              {SizeText(picture->width, picture->height)}));
        return false;
    }
    const bool written = WriteFile(output, [&](OutputStream& stream) {
        WritePanelPicture(*picture, png ? PictureFile::Png : PictureFile::Bmp, stream);
    });
    // The warning speaks of a picture that was made, so it waits for the write to succeed, and it
    // leaves the result true.
    if (written) {
        TellDropped(path, picture->droppedBits,
                    Plural("warning: {0} set bit in the padding at the end of a row is dropped; converting the "
                           "picture again gives it cleared",
                           "warning: {0} set bits in the padding at the ends of rows are dropped; converting the "
                           "picture again gives them cleared",
                           static_cast<unsigned long>(picture->droppedBits)));
    }
    return written;
}

} // namespace

int RunDecode(const DecodeOptions& options, Workspace work) {
    const std::string& path = options.data;
    const std::string output = DecodedPictureName(options);
    // Anything else is a BMP, since CheckDecodeOptions has let through just the two extensions.
    const bool png = LowerExtension(output) == ".png";
    // Some usage errors show only once the data has been read, when main's handler for parse
    // errors is behind us. This prints the same shape of message and gives the same status, 2.
    const auto usageError = [&](const std::string& what) {
        std::cerr << ForTerminal(std::string(kProgram) + " decode: " + what) << '\n' << Usage() << '\n';
        return 2;
    };
    try {
        const std::optional<std::string> text = ReadDataFile(path);
        if (!text) {
            return 1;
        }
        // A view into `text`, not a copy: `text` has to stay alive and unchanged for as long as
        // `bytes`, and binary `data` made from it, are in use.
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());

        // A listing says its size; binary data is only bytes, and the user says what they are. Given a size, the
        // data is binary whatever its first bytes look like: binary data may well begin "A;" or "const".
        ModuleView data;
        // Declared outside the branch so that it lives as long as `data`, which is set from its
        // View(), and so that the module its header names can be read below.
        std::optional<ModuleListing> listing;
        const std::optional<PictureSize> size =
            options.size ? ParseSize(*options.size).value : std::optional<PictureSize>();
        if (size || SniffFormat(bytes) == Format::Binary) {
            // Only asked when no size was given. With --size the user has said that the bytes are
            // module data, even if they happen to begin like a picture file.
            if (const ReaderRow* kind = KindOf(bytes); !size && kind != nullptr && kind->picture) {
                return usageError(Fill(_("{0} is a {1} picture, not module data: dotforge-cli preview shows what a "
                                         "module shows of it"),
                                       {path, kind->name}));
            }
            // A module alone is not enough, as raw bytes do not tell their width. Past this point
            // binary data has both a size and a module.
            if (!size || !options.module) {
                return usageError(
                    Fill(_("{0} holds binary data: give its picture's size with --size WxH and its module with -m"),
                         {path}));
            }
            // The size is the user's word so far; whether the bytes match it is tested below, by
            // FitsModule or DecodeModuleData.
            data = {size->width, size->height, bytes};
        } else {
            ListingRead read = ReadModuleData(*text);
            if (!read.Ok()) {
                const ListingError& error = read.error;
                Complain(AtPlace(path, error.line, error.column), Fill(_("expected {0}"), {Reworded(error.expected)}));
                // A count that disagrees with the header: the other end of the disagreement.
                if (error.expected.starts_with("the size ")) {
                    // The test above matches the reader's own English words, not the translated
                    // ones, so rewording that error in the reader would lose this note. The first
                    // message points at where reading stopped, this one at the header.
                    if (const std::optional<Place> header = HeaderSizePlace(*text, SniffFormat(bytes))) {
                        Complain(AtPlace(path, header->line, header->column),
                                 _("note: the header's size is here; make it and the number of values agree"));
                    }
                }
                return 1;
            }
            // `read` ends with this branch, so the listing is moved out first and the view is
            // taken from its new home.
            listing = std::move(*read.listing);
            data = listing->View();
        }

        // The module a listing's header names is the data's, and -m must agree with it; a header that names none
        // is the data of one of the main form's two modules.
        const std::optional<Module> named = listing ? listing->module : std::nullopt;
        // With -m, a named module must be the same one, and a header without a name accepts just
        // the indexed modules. Without -m nothing is refused here.
        if (listing && options.module && (named ? *named != *options.module : !RowOf(*options.module).Indexed())) {
            const std::string_view given = RowOf(*options.module).cliName;
            return usageError(
                named ? Fill(_("{0}: the listing's header says its data is for the {1} module, not {2}; leave out -m "
                               "or give -m {1}"),
                             {path, RowOf(*named).cliName, given})
                      : Fill(_("{0}: the listing's header names no module, so its data is for color or mono, not {1}"),
                             {path, given}));
        }
        // The header's word comes first, then -m, and the size decides last. Only a listing
        // without a module name and without -m gets that far, since binary data without -m was
        // turned away above.
        const SizeFit fit = ModuleFromSize(data.width, data.height, data.Size());
        Module module;
        if (named) {
            module = *named;
        } else if (options.module) {
            module = *options.module;
        } else if (fit.Ambiguous()) {
            // The same number of bytes fits both indexed modules, so the size cannot decide, and
            // guessing could give a wrong picture without any error.
            return usageError(Fill(_("{0}: a picture of {1} takes {2} bytes in either module; say which with -m"),
                                   {path, SizeText(data.width, data.height), std::to_string(data.Size())}));
        } else if (const std::optional<Module> only = fit.Only()) {
            module = *only;
        } else {
            module = Module::Colour; // fits neither: DecodeModuleData says so below
        }
        // Captures `module` by reference, so it may be called only once the module is settled. It
        // tells the bytes found and then the bytes needed, each with the plural form of its own
        // count.
        const auto misfit = [&] {
            const std::size_t takes = LaidOutSize(module, data.width, data.height);
            Complain(path,
                     Fill(Plural("{0} byte is not the {1} module's data of a picture of {2}",
                                 "{0} bytes are not the {1} module's data of a picture of {2}", data.Size()),
                          {std::to_string(data.Size()), RowOf(module).cliName, SizeText(data.width, data.height)}));
            Complain(path, Fill(Plural("note: that picture takes {0} byte in the {1} module",
                                       "note: that picture takes {0} bytes in the {1} module", takes),
                                {std::to_string(takes), RowOf(module).cliName}));
            return 1;
        };
        if (!RowOf(module).Indexed()) {
            // Panel data is measured before it is decoded, whereas DecodeModuleData below reports
            // a misfit by an empty result.
            if (!FitsModule(module, data.width, data.height, data.bytes.size())) {
                return misfit();
            }
            return WritePanelDecoded(path, output, png, data, module) ? 0 : 1;
        }
        // An empty result also catches the data that fits neither module, for which Colour was
        // picked above.
        const std::optional<DecodedPicture> decoded = DecodeModuleData(data, module, work.pixels);
        if (!decoded) {
            return misfit();
        }

        // A copy of the picture's own colours, which the palette may replace. The pixels stay
        // indices either way, so a palette changes how they look and not what is stored.
        ColourTable colours = decoded->picture.colours;
        if (options.palette && module == Module::Colour) {
            const std::optional<ColourTable> table = ReadPaletteFile(*options.palette);
            if (!table) {
                return 1;
            }
            colours = *table;
        }
        // The same rule as for panel pictures, again tested before the output is touched.
        if (png && (decoded->picture.width == 0 || decoded->picture.height == 0)) {
            Complain(output, Fill(_("a PNG cannot hold a picture of {0} pixels; write a .bmp"),
                                  {SizeText(decoded->picture.width, decoded->picture.height)}));
            return 1;
        }
        const bool written = WriteFile(output, [&](OutputStream& stream) {
            png ? WritePngIndexed(decoded->picture, colours, stream) : WriteBmp8(decoded->picture, colours, stream);
        });
        // Dropped bits are a warning only: the picture is written and the exit status stays 0.
        if (written) {
            TellDropped(path, decoded->droppedBits,
                        Plural("warning: {0} set bit below the picture's last row is dropped; converting the "
                               "picture again gives it cleared",
                               "warning: {0} set bits below the picture's last row are dropped; converting "
                               "the picture again gives them cleared",
                               static_cast<unsigned long>(decoded->droppedBits)));
        }
        return written ? 0 : 1;
    } catch (const Exception& failure) {
        // As in WritePreview, an Exception is told against the input and other standard exceptions
        // against the output; both end in status 1.
        TellFailure(path, failure);
    } catch (const std::exception& failure) {
        Complain(output, failure.what());
    }
    return 1;
}

} // namespace dotforge::cli
