// dotforge-cli: the convert command for build pipelines and batch work. Writes exactly the bytes that the
// window writes for the same source, module and format.
#include "inspect.h"
#include "terminal.h"

#include "core/convert.h"
#include "core/errors.h"
#include "core/kinds.h"
#include "core/split_path.h"
#include "core/targets.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    dotforge::Module module;
    dotforge::Format format;
    std::optional<std::string> output;  // "-" for standard output
    std::optional<std::string> preview; // the preview to write beside the data
};

// Converts one source; false when it failed, which has been told on standard error.
bool ConvertOne(const std::string& source, const Request& request, dotforge::Workspace work) {
    const bool toStandardOutput = request.output && *request.output == "-";
    const std::string targetPath = request.output ? *request.output : dotforge::DeriveTargetName(source);
    std::unique_ptr<dotforge::Target> target;
    if (toStandardOutput) {
        target = std::make_unique<dotforge::StandardOutputTarget>();
    } else {
        target = std::make_unique<dotforge::FileTarget>(targetPath);
    }
    try {
        const auto [outcome, everyPixelLit] =
            dotforge::ConvertWithReport(source, request.module, request.format, *target, work);
        if (outcome != dotforge::Outcome::Converted) {
            Complain(dotforge::ConcernsTarget(outcome) ? targetPath : source, dotforge::OutcomeText(outcome));
            return false;
        }
        // Converted as asked, so the exit status stays 0; the line is for whoever forgot to mark the background
        // with index 255.
        if (everyPixelLit) {
            Complain(source, "warning: no pixel has index 255, so every pixel will be lit");
        }
    } catch (const dotforge::Exception& failure) {
        Complain(source, dotforge::WithFullStop(failure.Message()));
        return false;
    }
    if (request.preview) {
        dotforge::PreviewOptions options;
        options.module = request.module;
        return dotforge::cli::WritePreview(source, *request.preview, options, work);
    }
    return true;
}

// The options of the convert command, on the program itself and on its `convert` subcommand alike.
struct ConvertOptions {
    std::string module;
    std::string format;
    std::optional<std::string> output;
    std::optional<std::string> preview;
    std::vector<std::string> sources;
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
    app.add_option("SOURCE", options.sources, "8-bit BMP or PNG pictures to convert");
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

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> moduleNames = Names(dotforge::Modules());
    const std::vector<std::string> formatNames = Names(dotforge::Formats());
    const std::vector<std::string> lookNames = Names(dotforge::Looks());
    const std::string modules = "[-m " + Joined(moduleNames) + "]";
    const std::string convertOptions = modules + " [-f " + Joined(formatNames) + "] [-o TARGET]";
    const std::string program = kProgram;
    const std::string usage =
        "usage: " + program + " " + convertOptions + " SOURCE...\n" + "       " + program + " convert " +
        convertOptions + " [--preview OUT.png] SOURCE...\n" + "       " + program + " preview " + modules +
        " [--scale N] [--look " + Joined(lookNames) + "] [--grid] [-o OUT.png] SOURCE\n" + "       " + program +
        " decode " + modules + " [--size WxH] [--palette FILE] [-o OUT.bmp|OUT.png] DATA";

    CLI::App app{"Converts 8-bit BMP and PNG pictures (at most 320 x 200) into graphic LCD module data.", kProgram};
    app.require_subcommand(0, 1);
    ConvertOptions plain;
    AddConvertOptions(app, plain, moduleNames, formatNames);
    app.set_version_flag("--version", program + " " DOTFORGE_VERSION);
    app.footer("Exit status: 0 when every source was converted, 1 when any failed, 2 for a usage error.");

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
    preview->add_option("SOURCE", previewSource, "the picture")->required();

    CLI::App* decode = app.add_subcommand("decode", "module data back into a picture: an 8-bit BMP or PNG");
    std::optional<std::string> decodeModule;
    std::optional<std::string> size;
    dotforge::cli::DecodeRequest decoding;
    decode->add_option("-m,--module", decodeModule, "the module the data is for; needed where the size fits both")
        ->check(CLI::IsMember(moduleNames))
        ->option_text(Joined(moduleNames));
    decode->add_option("--size", size, "the picture's size, for binary data")->option_text("WxH");
    decode->add_option("--palette", decoding.palette, "a BMP or PNG whose colour table the 256-colour picture takes")
        ->option_text("FILE");
    decode->add_option("-o,--output", decoding.output, "the picture, .bmp or .png (default: DATA with .decoded.png)")
        ->option_text("OUT");
    decode->add_option("DATA", decoding.data, "a C listing, an Asm listing or binary data")->required();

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
        }
        if (preview->parsed() && grid && scale < dotforge::kMinGridScale) {
            throw CLI::ValidationError("--grid", "needs a scale of 4 or more");
        }
        if (decode->parsed()) {
            decoding.module = decodeModule ? dotforge::ModuleNamed(*decodeModule) : std::nullopt;
            decoding.size = size ? std::optional(ParseSize(*size)) : std::nullopt;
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
        return dotforge::cli::WritePreview(previewSource, output, options, work) ? 0 : 1;
    }
    if (decode->parsed()) {
        return dotforge::cli::Decode(decoding, work, usage);
    }
    const ConvertOptions& options = convert->parsed() ? converting : plain;
    const Request request{*dotforge::ModuleNamed(options.module), *dotforge::FormatNamed(options.format),
                          options.output, options.preview};
    bool allConverted = true;
    for (const std::string& source : options.sources) {
        allConverted = ConvertOne(source, request, work) && allConverted;
    }
    return allConverted ? 0 : 1;
}
