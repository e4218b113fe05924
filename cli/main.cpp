// dotforge-cli: the convert command for build pipelines and batch work. Writes exactly the bytes that the
// window writes for the same source, module and format.
#include "inspect.h"
#include "depfile.h"
#include "file_roles.h"
#include "terminal.h"

#include "core/io/byte_source.h"
#include "core/prepare/colour_image.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/io/interrupts.h"
#include "core/kinds.h"
#include "core/write/listings.h"
#include "core/io/split_path.h"
#include "core/io/targets.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#ifdef _WIN32
#include "core/io/wide_path.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

namespace {

using dotforge::cli::Complain;
using dotforge::cli::ForTerminal;

constexpr const char* kProgram = "dotforge-cli";

// "a: first; b: second (default)" from a table of kinds.
template <typename Rows> std::string Choices(const Rows& rows) {
    std::string text;
    for (const auto& row : rows) {
        text += (text.empty() ? "" : "; ") + std::string(row.cliName) + ": " + std::string(row.help);
        if (&row == &rows.front()) {
            text += " (default)";
        }
    }
    return text;
}

template <typename Rows> std::vector<std::string> Names(const Rows& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.emplace_back(row.cliName);
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : "|") + name;
    }
    return text;
}

struct Request {
    dotforge::Module module = dotforge::Module::Colour;
    dotforge::Format format = dotforge::Format::C;
    std::optional<std::string> output;  // "-" for standard output
    std::optional<std::string> preview; // the preview to write beside the data
    dotforge::ColourRequest colour;
    std::optional<std::string> paletteFile; // read for the colours, so named in the depfile
    std::string name{dotforge::kDefaultName};
    bool check = false;                     // compare with the target, write nothing
    std::optional<std::string> depfile;
};

// Writes the bytes to the file, unless it holds them already: a rerun that changes nothing leaves the file and
// its time stamp alone, so that nothing after it in a build runs again. False when it failed, which has been told.
bool Replace(const std::string& path, std::span<const std::uint8_t> bytes) {
    return dotforge::HoldsExactly(path, bytes) ||
           dotforge::cli::WriteFile(path, [&](dotforge::OutputStream& stream) { stream.Write(bytes); });
}

// The depfile's line for the target made from the source (and the palette); main has checked that it can name
// them all.
std::string DepfileLine(const std::string& target, const std::string& source, const Request& request) {
    std::vector<std::string> inputs{source};
    if (request.paletteFile) {
        inputs.push_back(*request.paletteFile);
    }
    return dotforge::cli::DependencyLine(target, inputs);
}

// Converts one source; false when it failed, which has been told on standard error.
bool ConvertOne(const std::string& source, const Request& request, dotforge::Workspace work) {
    const bool toStandardOutput = request.output && *request.output == "-";
    const std::string targetPath = request.output ? *request.output : dotforge::DeriveTargetName(source);
    // A file target gets the whole output in memory first: it is written only where it changes, and --check
    // compares it without writing.
    dotforge::MemoryTarget memory;
    dotforge::StandardOutputTarget standardOutput;
    dotforge::Target& target = toStandardOutput ? static_cast<dotforge::Target&>(standardOutput) : memory;
    try {
        const dotforge::ConvertReport report = dotforge::ConvertWithReport(source, request.module, request.format,
                                                                           request.colour, target, work, request.name);
        const dotforge::Outcome outcome = report.outcome;
        if (outcome != dotforge::Outcome::Converted) {
            Complain(dotforge::ConcernsTarget(outcome) ? targetPath : source, dotforge::OutcomeText(outcome));
            if (const char* hint = dotforge::cli::HintAfterRefusal(report.byColourWouldRead, report.runLength)) {
                Complain(source, hint);
            }
            return false;
        }
        // Converted as asked, so the exit status stays 0; the line is for whoever forgot to mark the background
        // with index 255.
        if (report.everyPixelLit || report.everyPixelUnlit) {
            Complain(source, std::string("warning: no pixel has index 255, so every pixel will be ") +
                                 (report.everyPixelLit ? "lit" : "unlit under --invert") +
                                 "; give the background index 255, or convert a picture in colour with --threshold");
        }
    } catch (const dotforge::Exception& failure) {
        Complain(source, dotforge::WithFullStop(failure.Message()));
        return false;
    }
    if (request.check) {
        if (!dotforge::HoldsExactly(targetPath, memory.Bytes())) {
            Complain(targetPath, "would change");
            return false;
        }
        return true;
    }
    std::optional<std::string> dependencies;
    if (request.depfile) {
        dependencies = DepfileLine(targetPath, source, request);
    }
    if (!toStandardOutput && !Replace(targetPath, memory.Bytes())) {
        return false;
    }
    if (dependencies &&
        !Replace(*request.depfile, {reinterpret_cast<const std::uint8_t*>(dependencies->data()), dependencies->size()})) {
        return false;
    }
    if (request.preview) {
        dotforge::PreviewOptions options;
        options.module = request.module;
        return dotforge::cli::WritePreview(source, *request.preview, options, request.colour, work);
    }
    return true;
}

// Conversion by colour and the edits before it, as given on the command line.
struct ColourOptions {
    std::optional<int> threshold;
    std::optional<std::string> dither;
    std::optional<std::string> palette;
    std::optional<int> transparentIndex;
    bool linear = false;
    bool serpentine = false;
    bool invert = false;
    std::optional<std::string> fit;
    std::optional<std::string> rotate;
    std::optional<std::string> flip;
};

struct Named {
    const char* name;
    int value;
};
constexpr std::array<Named, 3> kRotations{{{"90", int(dotforge::Rotation::Clockwise90)},
                                           {"180", int(dotforge::Rotation::Half)},
                                           {"270", int(dotforge::Rotation::Clockwise270)}}};
constexpr std::array<Named, 2> kMirrors{{{"h", int(dotforge::Mirror::Horizontal)},
                                         {"v", int(dotforge::Mirror::Vertical)}}};

template <std::size_t N> std::vector<std::string> Names(const std::array<Named, N>& table) {
    std::vector<std::string> names;
    for (const Named& row : table) {
        names.emplace_back(row.name);
    }
    return names;
}
template <std::size_t N> int ValueNamed(const std::array<Named, N>& table, const std::string& name) {
    for (const Named& row : table) {
        if (name == row.name) {
            return row.value;
        }
    }
    return table.front().value; // the option's own check lets no other name through
}

// "by colour: a, b or c (mono); a (color, with --palette); none (default)" from the table of ditherings.
std::string DitherHelp() {
    return "by colour: " + dotforge::DitheringsFor(dotforge::Module::Mono) + " (mono); " +
           dotforge::DitheringsFor(dotforge::Module::Colour) + " (color, with --palette); " +
           std::string(dotforge::Dithers().front().cliName) + " (default)";
}

void AddColourOptions(CLI::App& app, ColourOptions& options) {
    app.add_option("--threshold", options.threshold,
                   "mono, by colour: a pixel is lit when its luma is below N, 1 to 255 (default 128)")
        ->check(CLI::Range(1, 255))
        ->option_text("N");
    app.add_option("--dither", options.dither, DitherHelp())
        ->check(CLI::IsMember(Names(dotforge::Dithers())))
        ->option_text(Joined(Names(dotforge::Dithers())));
    app.add_option("--palette", options.palette,
                   "color, by colour: the module's colours, from a GIMP (.gpl) or JASC (.pal) palette or the colour "
                   "table of a BMP or PNG; each pixel takes the nearest")
        ->option_text("FILE");
    app.add_option("--transparent-index", options.transparentIndex,
                   "color, with --palette: the index of pixels whose alpha is below 128 (default 255)")
        ->check(CLI::Range(0, 255))
        ->option_text("N");
    app.add_flag("--linear", options.linear,
                 "by colour: work the luma and the dithering's error in light (the sRGB curve), so that a dithered "
                 "grey looks as dark as its source");
    app.add_flag("--serpentine", options.serpentine,
                 "with --dither " + dotforge::DitheringsFor(dotforge::Module::Mono, true) +
                     ": every other row right to left, against diagonal worms");
    app.add_flag("--invert", options.invert,
                 "mono: swap lit and unlit, after everything else; by colour, transparent pixels stay unlit");
    app.add_option("--fit", options.fit, "scale the picture down to fit within W x H, keeping its aspect ratio")
        ->option_text("WxH");
    app.add_option("--rotate", options.rotate, "turn the picture clockwise, after --fit")
        ->check(CLI::IsMember(Names(kRotations)))
        ->option_text(Joined(Names(kRotations)));
    app.add_option("--flip", options.flip, "mirror the picture: h left to right, v top to bottom, after --rotate")
        ->check(CLI::IsMember(Names(kMirrors)))
        ->option_text("h|v");
}

// The options of the convert command, on the program itself and on its `convert` subcommand alike.
struct ConvertOptions {
    std::string module;
    std::string format;
    std::optional<std::string> output;
    std::optional<std::string> preview;
    std::vector<std::string> sources;
    ColourOptions colour;
    std::string name{dotforge::kDefaultName};
    bool check = false;
    std::optional<std::string> depfile;
};

void AddConvertOptions(CLI::App& app, ConvertOptions& options, const std::vector<std::string>& moduleNames,
                       const std::vector<std::string>& formatNames) {
    options.module = moduleNames.front();
    options.format = formatNames.front();
    app.add_option("-m,--module", options.module, Choices(dotforge::Modules()))
        ->check(CLI::IsMember(moduleNames))
        ->option_text(Joined(moduleNames));
    app.add_option("-f,--format", options.format, Choices(dotforge::Formats()))
        ->check(CLI::IsMember(formatNames))
        ->option_text(Joined(formatNames));
    app.add_option("-o,--output", options.output,
                   "target file, only with a single SOURCE; - writes to standard output "
                   "(default: SOURCE with its extension replaced by .lcm)")
        ->option_text("TARGET");
    app.add_option("--preview", options.preview,
                   "also write a PNG of what the module shows (scale 4, the lcd look), only with a single SOURCE")
        ->option_text("OUT.png");
    app.add_option("-n,--name", options.name,
                   "the array's name in a C listing, the label in an Asm listing: a C identifier (default PIC)")
        ->check(CLI::Validator(
            [](std::string& name) {
                return dotforge::IsListingName(name) ? std::string()
                                                     : "not a C identifier of at most 63 characters: " + name;
            },
            "IDENT"))
        ->option_text("IDENT");
    app.add_flag("--check", options.check,
                 "write nothing; exit 0 when each target holds exactly these bytes, 1 when one would change");
    app.add_option("--depfile", options.depfile,
                   "also write a Make dependency file naming the target and the files it was made from, only "
                   "with a single SOURCE")
        ->option_text("FILE");
    AddColourOptions(app, options.colour);
    app.add_option("SOURCE", options.sources, "BMP or PNG pictures to convert");
}

// WxH, each side within the largest picture.
dotforge::cli::PictureSize ParseSize(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    const auto side = [&](std::string_view digits, std::int32_t limit) {
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            throw CLI::ValidationError("--size", "expected WxH, such as 128x64, not " + text);
        }
        const std::int32_t value = std::stoi(std::string(digits));
        if (value > limit) {
            throw CLI::ValidationError("--size", "a picture is at most 320 x 200, not " + text);
        }
        return value;
    };
    if (x == std::string::npos) {
        throw CLI::ValidationError("--size", "expected WxH, such as 128x64, not " + text);
    }
    const std::string_view all(text);
    return {side(all.substr(0, x), dotforge::kMaxWidth), side(all.substr(x + 1), dotforge::kMaxHeight)};
}

// WxH for --fit: each side 1 to the largest source read in colour.
dotforge::FitBox ParseFit(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    const auto side = [&](std::string_view digits) {
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string_view::npos ||
            std::stoi(std::string(digits)) < 1 || std::stoi(std::string(digits)) > dotforge::kMaxColourSide) {
            throw CLI::ValidationError("--fit", "expected WxH with sides from 1 to 8192, such as 128x64, not " + text);
        }
        return static_cast<std::int32_t>(std::stoi(std::string(digits)));
    };
    if (x == std::string::npos) {
        throw CLI::ValidationError("--fit", "expected WxH with sides from 1 to 8192, such as 128x64, not " + text);
    }
    const std::string_view all(text);
    return {side(all.substr(0, x)), side(all.substr(x + 1))};
}

// The request the options make for the module, without the palette's colours, which ReadPaletteFile adds.
// A combination that does not fit the module is a usage error.
dotforge::ColourRequest MakeColourRequest(const ColourOptions& options, dotforge::Module module) {
    dotforge::ColourRequest request;
    request.threshold = options.threshold;
    if (options.dither) {
        request.dither = *dotforge::DitherNamed(*options.dither); // the option's own check lets no other through
    }
    if (options.palette) {
        request.palette = dotforge::ColourTable{}; // the colours come later, once the file has been read
    }
    if (options.transparentIndex) {
        if (!options.palette) {
            throw CLI::ValidationError("--transparent-index", "is for the color module with --palette");
        }
        request.transparentIndex = static_cast<std::uint8_t>(*options.transparentIndex);
    }
    request.linear = options.linear;
    request.serpentine = options.serpentine;
    request.invert = options.invert;
    if (options.fit) {
        request.fit = ParseFit(*options.fit);
    }
    if (options.rotate) {
        request.rotation = static_cast<dotforge::Rotation>(ValueNamed(kRotations, *options.rotate));
    }
    if (options.flip) {
        request.mirror = static_cast<dotforge::Mirror>(ValueNamed(kMirrors, *options.flip));
    }
    if (const std::string problem = dotforge::RequestProblem(request, module); !problem.empty()) {
        throw CLI::ValidationError(problem);
    }
    return request;
}

// The palette's colours into the request; false when the file cannot be read or is no palette, which has been
// told on standard error.
bool ReadPaletteFile(const std::string& path, dotforge::ColourRequest& request) {
    request.palette = dotforge::cli::ReadPaletteFile(path);
    return request.palette.has_value();
}

#ifdef _WIN32
// The words of the command line in UTF-8, as Linux gives them: the C library's argv holds them in the ANSI code
// page, which cannot spell every file name.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> words;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            words.push_back(dotforge::Utf8(wide[i]));
        }
        LocalFree(wide);
    }
    return words;
}
#endif

} // namespace

int main(int argc, char** argv) {
    // Ctrl+C, a build's timeout or a closed terminal while a target is written leaves no half of it behind.
    dotforge::RemoveTemporaryFilesOnSignals();
#ifdef _WIN32
    // Standard output and error carry the same bytes as on Linux: no line end becomes CR LF on the way.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> words = Utf8Arguments();
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    if (!words.empty()) {
        argc = static_cast<int>(words.size());
        argv = pointers.data();
    }
#endif
    const std::vector<std::string> moduleNames = Names(dotforge::Modules());
    const std::vector<std::string> formatNames = Names(dotforge::Formats());
    const std::vector<std::string> lookNames = Names(dotforge::Looks());
    const std::string modules = "[-m " + Joined(moduleNames) + "]";
    const std::string convertOptions = modules + " [-f " + Joined(formatNames) + "] [-o TARGET] [BY COLOUR]";
    const std::string program = kProgram;
    const std::string usage =
        "usage: " + program + " " + convertOptions + " SOURCE...\n" + "       " + program + " convert " +
        convertOptions + " [--preview OUT.png] SOURCE...\n" + "       " + program + " preview " + modules +
        " [--scale N] [--look " + Joined(lookNames) + "] [--grid] [-o OUT.png] [BY COLOUR] SOURCE\n" + "       " + program +
        " decode " + modules + " [--size WxH] [--palette FILE] [-o OUT.bmp|OUT.png] DATA";

    CLI::App app{"Converts 8-bit BMP and PNG pictures (at most 320 x 200) into graphic LCD module data.", kProgram};
    app.require_subcommand(0, 1);
    ConvertOptions plain;
    AddConvertOptions(app, plain, moduleNames, formatNames);
    app.set_version_flag("--version", program + " " DOTFORGE_VERSION);
    app.footer("BY COLOUR: --threshold, --dither, --palette, --transparent-index, --linear, --serpentine, --invert, "
               "--fit, --rotate and --flip, as above.\nExit status: 0 when every source was converted, 1 when any "
               "failed, 2 for a usage error.");

    CLI::App* convert = app.add_subcommand("convert", "the conversion, as without a command");
    ConvertOptions converting;
    AddConvertOptions(*convert, converting, moduleNames, formatNames);

    CLI::App* preview = app.add_subcommand("preview", "a PNG of what the module shows, drawn from its data");
    std::string previewModule = moduleNames.front();
    std::string look = lookNames.front();
    int scale = 4;
    bool grid = false;
    std::optional<std::string> previewOutput;
    std::string previewSource;
    preview->add_option("-m,--module", previewModule, Choices(dotforge::Modules()))
        ->check(CLI::IsMember(moduleNames))
        ->option_text(Joined(moduleNames));
    preview->add_option("--scale", scale, "image pixels a module pixel takes each way, 1 to 16 (default 4)")
        ->check(CLI::Range(dotforge::kMinScale, dotforge::kMaxScale))
        ->option_text("N");
    preview->add_option("--look", look, "the panel: lcd (default), oled or paper")
        ->check(CLI::IsMember(lookNames))
        ->option_text(Joined(lookNames));
    preview->add_flag("--grid", grid, "lines between module pixels and, in monochrome, between pages (scale 4 or more)");
    preview->add_option("-o,--output", previewOutput, "the PNG (default: SOURCE with .preview.png)")
        ->option_text("OUT.png");
    ColourOptions previewColour;
    AddColourOptions(*preview, previewColour);
    preview->add_option("SOURCE", previewSource, "the picture")->required();

    CLI::App* decode = app.add_subcommand("decode", "module data back into a picture: an 8-bit BMP or PNG");
    std::optional<std::string> decodeModule;
    std::optional<std::string> size;
    dotforge::cli::DecodeRequest decoding;
    decode->add_option("-m,--module", decodeModule, "the module the data is for; needed where the size fits both")
        ->check(CLI::IsMember(moduleNames))
        ->option_text(Joined(moduleNames));
    decode->add_option("--size", size, "the picture's size; DATA is then binary data, whatever its first bytes")
        ->option_text("WxH");
    decode->add_option("--palette", decoding.palette,
                       "the colours the 256-colour picture takes: a GIMP (.gpl) or JASC (.pal) palette or the colour "
                       "table of a BMP or PNG")
        ->option_text("FILE");
    decode->add_option("-o,--output", decoding.output, "the picture, .bmp or .png (default: DATA with .decoded.png)")
        ->option_text("OUT");
    decode->add_option("DATA", decoding.data, "a C listing, an Asm listing or binary data")->required();

    dotforge::ColourRequest colourRequest;
    try {
        app.parse(argc, argv);
        for (const ConvertOptions* options : {&plain, &converting}) {
            const bool asked = options == &plain ? app.get_subcommands().empty() : convert->parsed();
            if (!asked) {
                continue;
            }
            if (options->sources.empty()) {
                throw CLI::RequiredError("SOURCE");
            }
            if (options->output && options->sources.size() > 1) {
                throw CLI::ValidationError("--output", "only one SOURCE may be given with -o");
            }
            if (options->preview && options->sources.size() > 1) {
                throw CLI::ValidationError("--preview", "only one SOURCE may be given with --preview");
            }
            if (options->depfile && options->sources.size() > 1) {
                throw CLI::ValidationError("--depfile", "only one SOURCE may be given with --depfile");
            }
            const bool toStandardOutput = options->output && *options->output == "-";
            if (options->check && (toStandardOutput || options->preview || options->depfile)) {
                throw CLI::ValidationError("--check", "compares with target files; it writes no standard output, "
                                                      "preview or depfile");
            }
            if (options->depfile && toStandardOutput) {
                throw CLI::ValidationError("--depfile", "needs a target file, not standard output");
            }
            if (const std::string refusal =
                    options->depfile ? dotforge::cli::DepfileRefusal(options->output, options->sources.front(),
                                                                     options->colour.palette)
                                     : std::string();
                !refusal.empty()) {
                throw CLI::ValidationError("--depfile", refusal);
            }
        }
        if (preview->parsed() && grid && scale < dotforge::kMinGridScale) {
            throw CLI::ValidationError("--grid", "needs a scale of 4 or more");
        }
        if (preview->parsed()) {
            colourRequest = MakeColourRequest(previewColour, *dotforge::ModuleNamed(previewModule));
        } else if (!decode->parsed()) {
            const ConvertOptions& options = convert->parsed() ? converting : plain;
            colourRequest = MakeColourRequest(options.colour, *dotforge::ModuleNamed(options.module));
        }
        if (decode->parsed()) {
            decoding.module = decodeModule ? dotforge::ModuleNamed(*decodeModule) : std::nullopt;
            decoding.size = size ? std::optional(ParseSize(*size)) : std::nullopt;
        }

        // No file the command writes may be one it reads, nor two it writes one.
        std::vector<dotforge::cli::FileRole> reads;
        std::vector<dotforge::cli::FileRole> writes;
        const auto palette = [&](const std::optional<std::string>& file) {
            if (file) {
                reads.push_back({*file, "the palette"});
            }
        };
        if (preview->parsed()) {
            reads.push_back({previewSource, "the source"});
            palette(previewColour.palette);
            writes.push_back(
                {previewOutput ? *previewOutput : dotforge::cli::DefaultPreviewName(previewSource), "the preview"});
        } else if (decode->parsed()) {
            reads.push_back({decoding.data, "the data"});
            palette(decoding.palette);
            writes.push_back({dotforge::cli::DecodedPictureName(decoding), "the picture"});
        } else {
            const ConvertOptions& options = convert->parsed() ? converting : plain;
            palette(options.colour.palette);
            for (const std::string& source : options.sources) {
                reads.push_back({source, "the source"});
                if (!options.check && !(options.output && *options.output == "-")) {
                    writes.push_back({options.output ? *options.output : dotforge::DeriveTargetName(source),
                                      options.sources.size() == 1 ? "the target" : "the target of " + source});
                }
            }
            if (options.depfile) {
                writes.push_back({*options.depfile, "the depfile"});
            }
            if (options.preview) {
                writes.push_back({*options.preview, "the preview"});
            }
        }
        if (const std::string clash = dotforge::cli::FileClash(reads, writes); !clash.empty()) {
            throw CLI::ValidationError(clash);
        }
    } catch (const CLI::CallForHelp&) {
        std::cout << (app.get_subcommands().empty() ? app.help() : app.get_subcommands().front()->help());
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << ForTerminal(program + ": " + error.what()) << '\n' << usage << '\n';
        return 2;
    }

    const std::optional<std::string>& paletteFile =
        preview->parsed() ? previewColour.palette : (convert->parsed() ? converting : plain).colour.palette;
    if (!decode->parsed() && paletteFile && !ReadPaletteFile(*paletteFile, colourRequest)) {
        return 1;
    }

    // One pair of stores for the whole run, however many pictures it converts.
    auto stores = std::make_unique<std::array<std::array<std::uint8_t, dotforge::kBufferSize>, 2>>();
    const dotforge::Workspace work{(*stores)[0], (*stores)[1]};

    if (preview->parsed()) {
        dotforge::PreviewOptions options;
        options.module = *dotforge::ModuleNamed(previewModule);
        options.look = *dotforge::LookNamed(look);
        options.scale = scale;
        options.grid = grid;
        const std::string output = previewOutput ? *previewOutput : dotforge::cli::DefaultPreviewName(previewSource);
        return dotforge::cli::WritePreview(previewSource, output, options, colourRequest, work) ? 0 : 1;
    }
    if (decode->parsed()) {
        return dotforge::cli::Decode(decoding, work, usage);
    }
    const ConvertOptions& options = convert->parsed() ? converting : plain;
    Request request;
    request.module = *dotforge::ModuleNamed(options.module);
    request.format = *dotforge::FormatNamed(options.format);
    request.output = options.output;
    request.preview = options.preview;
    request.colour = colourRequest;
    request.paletteFile = options.colour.palette;
    request.name = options.name;
    request.check = options.check;
    request.depfile = options.depfile;
    bool allConverted = true;
    for (const std::string& source : options.sources) {
        allConverted = ConvertOne(source, request, work) && allConverted;
    }
    return allConverted ? 0 : 1;
}
