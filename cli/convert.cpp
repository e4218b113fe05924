#include "convert.h"

#include "depfile.h"
#include "file_roles.h"
#include "inspect.h"
#include "messages.h"
#include "tell.h"
#include "terminal.h"
#include "texts.h"

#include "core/errors.h"
#include "core/io/split_path.h"
#include "core/io/targets.h"
#include "core/write/code_formats.h"
#include "core/write/names.h"

#include <algorithm>
#include <span>

namespace dotforge::cli {

namespace {

bool ToStandardOutput(const ConvertOptions& options) {
    return options.output && *options.output == "-";
}

// Writes the bytes to the file, unless it holds them already: a rerun that changes nothing leaves the file and
// its time stamp alone, so that nothing after it in a build runs again. False when it failed, which has been told.
bool Replace(const std::string& path, std::span<const std::uint8_t> bytes) {
    return HoldsExactly(path, bytes) || WriteFile(path, [&](OutputStream& stream) { stream.Write(bytes); });
}

// The depfile's line for the target made from the source (and the palette); the options were checked to name
// them all.
std::string DepfileLine(const std::string& target, const std::string& source, const ConvertOptions& options) {
    std::vector<std::string> inputs{source};
    if (options.colour.palette) {
        inputs.push_back(*options.colour.palette);
    }
    return DependencyLine(target, inputs);
}

// What the format's writer takes from the options.
WriteOptions WriteOptionsOf(const ConvertOptions& options) {
    WriteOptions write(options.name);
    write.module = options.module;
    write.attribute = options.attribute ? std::string_view(*options.attribute) : std::string_view();
    write.asmSyntax = options.asmSyntax;
    write.baseAddress = options.baseAddress.value_or(0);
    return write;
}

// Converts one source; false when it failed, which has been told on standard error.
bool ConvertOne(const std::string& source, const ConvertOptions& options, const ColourRequest& colour, Workspace work) {
    const bool toStandardOutput = ToStandardOutput(options);
    const std::string targetPath = options.output ? *options.output : DeriveTargetName(source);
    // A file target gets the whole output in memory first: it is written only where it changes, and --check
    // compares it without writing.
    MemoryTarget memory;
    StandardOutputTarget standardOutput;
    Target& target = toStandardOutput ? static_cast<Target&>(standardOutput) : memory;
    try {
        const ConvertReport report =
            ConvertWithReport(source, options.module, options.format, colour, target, work, WriteOptionsOf(options));
        const Outcome outcome = report.outcome;
        if (ConcernsTarget(outcome)) {
            Complain(targetPath, OutcomeWords(outcome));
            return false;
        }
        if (outcome == Outcome::CannotCarry) {
            Complain(source, Reworded(report.problem));
            return false;
        }
        if (outcome != Outcome::Converted) {
            TellRefusal(source, outcome, {report.byColourWouldRead, report.runLength}, colour, options.module);
            return false;
        }
        // Converted as asked, so the exit status stays 0; the line is for whoever forgot to mark the background
        // with index 255.
        if (report.everyPixelLit) {
            Complain(source, _("warning: no pixel has index 255, so every pixel will be lit; give the background "
                               "index 255, or convert a picture in colour with --threshold"));
        } else if (report.everyPixelUnlit) {
            Complain(source, _("warning: no pixel has index 255, so every pixel will be unlit under --invert; give "
                               "the background index 255, or convert a picture in colour with --threshold"));
        }
    } catch (const Exception& failure) {
        TellFailure(source, failure);
        return false;
    }
    if (options.check) {
        if (!HoldsExactly(targetPath, memory.Bytes())) {
            Complain(targetPath, _("would change"));
            return false;
        }
        return true;
    }
    std::optional<std::string> dependencies;
    if (options.depfile) {
        dependencies = DepfileLine(targetPath, source, options);
    }
    if (!toStandardOutput && !Replace(targetPath, memory.Bytes())) {
        return false;
    }
    if (dependencies && !Replace(*options.depfile,
                                 {reinterpret_cast<const std::uint8_t*>(dependencies->data()), dependencies->size()})) {
        return false;
    }
    if (options.preview) {
        PreviewOptions preview;
        preview.module = options.module;
        return WritePreview(source, *options.preview, preview, colour, work);
    }
    return true;
}

} // namespace

void AddConvertOptions(CLI::App& app, ConvertOptions& options, bool command) {
    AddModuleOption(app, options.module);
    TakesNames(app.add_option("-f,--format", options.format, FormatChoices()), FormatNames());
    app.add_option("-o,--output", options.output,
                   _("target file, only with a single SOURCE; - writes to standard output (default: SOURCE with its "
                     "extension replaced by .lcm)"))
        ->option_text("TARGET");
    CLI::Option* preview =
        app.add_option("--preview", options.preview,
                       _("also write a PNG of what the module shows (scale 4, the lcd look), only with a single "
                         "SOURCE"))
            ->option_text("OUT.png");
    app.add_option("-n,--name", options.name,
                   _("the array's name in a C listing, the label in an Asm listing, the stem of every format's names: "
                     "a C identifier that the format's language takes (default PIC)"))
        ->check(CLI::Validator(
            [](std::string& name) {
                return IsListingName(name) ? std::string()
                                           : Fill(_("not a C identifier of at most 63 characters: {0}"), {name});
            },
            "IDENT"))
        ->option_text("IDENT");
    app.add_option("--attribute", options.attribute,
                   _("-f header: TEXT before the array's type, such as PROGMEM or __attribute__((aligned(4)))"))
        ->option_text("TEXT");
    TakesNames(app.add_option("--asm-syntax", options.asmSyntax, AsmSyntaxChoices()), AsmSyntaxNames())
        ->each([&options](const std::string&) { options.asmSyntaxGiven = true; });
    app.add_option("--base-address", options.baseAddress,
                   _("-f ihex: the address of the first byte, decimal or 0x hex (default 0)"))
        ->transform(CLI::Validator(
            [](std::string& text) {
                const Parsed<std::uint32_t> address = ParseAddress(text);
                if (address.value) {
                    text = std::to_string(*address.value);
                }
                return address.problem;
            },
            "N"))
        ->option_text("N");
    CLI::Option* check =
        app.add_flag("--check", options.check,
                     _("write nothing; exit 0 when each target holds exactly these bytes, 1 when one would change"));
    CLI::Option* depfile =
        app.add_option("--depfile", options.depfile,
                       _("also write a Make dependency file naming the target and the files it was made from, only "
                         "with a single SOURCE"))
            ->option_text("FILE");
    // --check compares; it writes no preview or depfile.
    check->excludes(preview)->excludes(depfile);
    AddColourOptions(app, options.colour);
    CLI::Option* sources =
        app.add_option("SOURCE", options.sources, Fill(_("{0} pictures to convert"), {PicturesRead(false)}));
    if (command) {
        sources->required();
    }
}

void CheckFormatOptions(const ConvertOptions& options) {
    const FormatRow& format = RowOf(options.format);
    const std::string flag = "-f " + std::string(format.cliName);
    if (!format.Takes(options.module)) {
        // TRANSLATORS: {0} is a format's option, as "-f xbm"; {1} the module whose data it carries.
        throw CLI::ValidationError(Fill(_("{0} carries the data of the {1} module alone: give -m {1}"),
                                        {flag, RowOf(*format.onlyModule).cliName}));
    }
    if (const std::string problem = NameProblem(options.format, options.name); !problem.empty()) {
        // TRANSLATORS: {0} is a format's option, as "-f rust"; {1} the name given; {2} what is wrong with it, as
        // "is a keyword of Rust".
        throw CLI::ValidationError(Fill(_("{0} cannot take the name {1}: it {2}; give another --name"),
                                        {flag, options.name, Reworded(problem)}));
    }
    struct ForFormat {
        bool given;
        const char* option;
        Format format;
    };
    for (const ForFormat& only : {ForFormat{options.attribute.has_value(), "--attribute", Format::Header},
                                  ForFormat{options.asmSyntaxGiven, "--asm-syntax", Format::Asm},
                                  ForFormat{options.baseAddress.has_value(), "--base-address", Format::Ihex}}) {
        if (only.given && options.format != only.format) {
            // TRANSLATORS: {0} is an option, {1} the format it is for, as "-f header".
            throw CLI::ValidationError(
                Fill(_("{0} is for {1}"), {only.option, "-f " + std::string(RowOf(only.format).cliName)}));
        }
    }
    if (options.attribute) {
        if (const std::string problem = AttributeProblem(*options.attribute); !problem.empty()) {
            // TRANSLATORS: {0} is what is wrong with the attribute, as "is longer than 200 characters".
            throw CLI::ValidationError(
                Fill(_("--attribute cannot stand before the array's type: it {0}"), {Reworded(problem)}));
        }
    }
}

void CheckConvertOptions(const ConvertOptions& options) {
    // The program's own SOURCE, which CLI11 cannot require since another command may stand in its place.
    if (options.sources.empty()) {
        throw CLI::RequiredError("SOURCE");
    }
    struct Single {
        bool given;
        const char* option;
        const char* spelled; // as the usage spells it
    };
    for (const Single& single : {Single{options.output.has_value(), "--output", "-o"},
                                 Single{options.preview.has_value(), "--preview", "--preview"},
                                 Single{options.depfile.has_value(), "--depfile", "--depfile"}}) {
        if (single.given && options.sources.size() > 1) {
            throw CLI::ValidationError(single.option,
                                       Fill(_("only one SOURCE may be given with {0}"), {single.spelled}));
        }
    }
    if (options.check && ToStandardOutput(options)) {
        throw CLI::ValidationError("--check", _("compares with target files; it writes no standard output"));
    }
    if (options.depfile && ToStandardOutput(options)) {
        throw CLI::ValidationError("--depfile", _("needs a target file, not standard output"));
    }
    if (options.depfile) {
        if (const std::string refusal = DepfileRefusal(options.output, options.sources.front(), options.colour.palette);
            !refusal.empty()) {
            throw CLI::ValidationError("--depfile", refusal);
        }
    }
    MakeColourRequest(options.colour, options.module);
    CheckFormatOptions(options);

    // No file the command writes may be one it reads, nor two it writes one.
    std::vector<FileRole> reads;
    std::vector<FileRole> writes;
    if (options.colour.palette) {
        reads.push_back({*options.colour.palette, _("the palette")});
    }
    for (const std::string& source : options.sources) {
        reads.push_back({source, _("the source")});
        if (!options.check && !ToStandardOutput(options)) {
            writes.push_back({options.output ? *options.output : DeriveTargetName(source),
                              options.sources.size() == 1 ? _("the target") : Fill(_("the target of {0}"), {source})});
        }
    }
    if (options.depfile) {
        writes.push_back({*options.depfile, _("the depfile")});
    }
    if (options.preview) {
        writes.push_back({*options.preview, _("the preview")});
    }
    if (const std::string clash = FileClash(reads, writes); !clash.empty()) {
        throw CLI::ValidationError(clash);
    }
}

int RunConvert(const ConvertOptions& options, Workspace work) {
    ColourRequest colour = MakeColourRequest(options.colour, options.module);
    if (options.colour.palette) {
        colour.palette = ReadPaletteFile(*options.colour.palette);
        if (!colour.palette) {
            return 1;
        }
    }
    bool allConverted = true;
    for (const std::string& source : options.sources) {
        allConverted = ConvertOne(source, options, colour, work) && allConverted;
    }
    return allConverted ? 0 : 1;
}

} // namespace dotforge::cli
