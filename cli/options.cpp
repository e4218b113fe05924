/*
 * Declares to CLI11 the options the commands share and turns their text into the core's values.
 * Names, enumerators and help come from the core's tables, so the help and the accepted names
 * follow the rows there. The parsers return a value or a message and do not throw for wrong text.
 * AddColourOptions uses two of them as checks while CLI11 parses, keeping the text;
 * MakeColourRequest parses that text again for its value, so it belongs after parsing, on the same
 * ColourOptions.
 */
#include "options.h"

#include "messages.h"
#include "terminal.h"
#include "texts.h"

#include "core/prepare/colour_image.h"

#include <span>
#include <type_traits>

namespace dotforge::cli {

namespace {

// What a row's help says, with what the module serves where it names that.
std::string HelpOf(const ModuleRow& row) {
    // The help and what the module serves are reworded apart, because each is a message of its
    // own; only then are they joined, in the order the translation of the frame asks for.
    const std::string help = Reworded(row.help);
    // TRANSLATORS: {0} is what a module's data is like, {1} the displays and libraries that take it.
    return row.serves.empty() ? help : Fill(_("{0}, for {1}"), {help, Reworded(row.serves)});
}
// Takes the rows of the other tables. For a ModuleRow the overload above wins, since a plain
// function is preferred to a template that matches equally well.
template <typename Row> std::string HelpOf(const Row& row) {
    return Reworded(row.help);
}

// "a: first; b: second (default)" from a table of kinds, in the user's words.
template <typename Rows> std::string Choices(const Rows& rows) {
    // An empty text marks the first row, and that row is the one called the default. The order of
    // the core's table therefore decides what the help claims: moving another row to the front
    // changes it.
    std::string text;
    for (const auto& row : rows) {
        const std::string help = HelpOf(row);
        text += text.empty() ? Fill(_("{0}: {1} (default)"), {row.cliName, help})
                             : Fill(_("; {0}: {1}"), {row.cliName, help});
    }
    return text;
}

// The names of a table's rows and the enumerator each stands for, in the table's order.
template <auto Field, typename Row> auto NamesOf(std::span<const Row> rows) {
    // The front row is named only inside decltype and is not evaluated, so an empty table gives an
    // empty list. remove_cvref_t is needed because a member reached through a const row is a const
    // reference, which the list cannot hold.
    Names<std::remove_cvref_t<decltype(rows.front().*Field)>> names;
    for (const Row& row : rows) {
        names.emplace_back(row.cliName, row.*Field);
    }
    return names;
}

Names<Dither> DitherNames() {
    return NamesOf<&DitherRow::dither>(Dithers());
}

// "by colour: a, b or c (monochrome modules); a (color, with --palette); ... none (default)", from the table of
// ditherings.
std::string DitherHelp() {
    // TRANSLATORS: {0}, {1} and {2} list the ditherings each kind of module takes, {3} the name of doing without.
    return Fill(_("by colour: {0} (monochrome modules); {1} (color, with --palette); {2} (grey and colour modules, "
                  "between their levels); {3} (default)"),
                {ListWords(DitheringsFor(Module::Mono)), ListWords(DitheringsFor(Module::Colour)),
                 ListWords(DitheringsFor(Module::Rgb565)), Dithers().front().cliName});
}

// WxH with each side of at most `digits` digits and from `least` to its limit; the message names the value.
template <typename Size>
Parsed<Size> ParseWxH(std::string_view text, std::size_t digits, std::int32_t least, std::int32_t width,
                      std::int32_t height, const std::string& malformed, const std::string& tooLarge) {
    // The first x splits the text. In 128x64x2 the second side becomes 64x2 and fails the digit
    // test; without an x both sides are empty and fail as well.
    const std::size_t x = text.find_first_of("xX");
    std::int32_t sides[2] = {0, 0};
    const std::int32_t limits[2] = {width, height};
    bool large = false;
    for (int i = 0; i < 2; ++i) {
        const std::string_view side = x == std::string_view::npos ? std::string_view()
                                      : i == 0                    ? text.substr(0, x)
                                                                  : text.substr(x + 1);
        // Digits alone are let through, so signs and spaces are malformed. The length is bounded
        // before stoi runs: with the 4 digits both callers pass, the largest number is 9999 and
        // the conversion cannot overflow.
        if (side.empty() || side.size() > digits || side.find_first_not_of("0123456789") != std::string_view::npos) {
            return {std::nullopt, malformed};
        }
        sides[i] = static_cast<std::int32_t>(std::stoi(std::string(side)));
        if (sides[i] < least) {
            return {std::nullopt, malformed};
        }
        // A side over its limit is only remembered, so that a malformed second side still decides
        // the message: 9999xabc is told as malformed, not as too large.
        large = large || sides[i] > limits[i];
    }
    if (large) {
        return {std::nullopt, tooLarge};
    }
    return {Size{sides[0], sides[1]}, {}};
}

} // namespace

std::string Usage() {
    const std::string modules = "[-m MODULE]";
    const std::string convert = modules + " [-f FORMAT] [-o TARGET] [BY COLOUR]";
    const std::string program = kProgram;
    // TRANSLATORS: begins the usage lines; the lines after it are indented to its width.
    const std::string first = std::string(_("usage:")) + " ";
    // The indent is counted in columns, not bytes, as a translated word may hold characters two
    // columns wide. For the English text it is 7 spaces, six letters and signs and the blank after
    // them.
    const std::string indent(Columns(first), ' ');
    return first + program + " " + convert + " SOURCE...\n" + indent + program + " convert " + convert +
           " [--preview OUT.png] SOURCE...\n" + indent + program + " preview " + modules + " [--scale N] [--look " +
           Alternatives(LookNames()) + "] [--grid] [-o OUT.png] [BY COLOUR] SOURCE\n" + indent + program + " decode " +
           modules + " [--size WxH] [--palette FILE] [-o OUT.bmp|OUT.png] DATA";
}

Names<Module> ModuleNames() {
    return NamesOf<&ModuleRow::module>(Modules());
}

Names<Format> FormatNames() {
    return NamesOf<&FormatRow::format>(Formats());
}

Names<Look> LookNames() {
    return NamesOf<&LookRow::look>(Looks());
}

Names<AsmSyntax> AsmSyntaxNames() {
    return NamesOf<&AsmSyntaxRow::syntax>(AsmSyntaxes());
}

std::string FormatChoices() {
    return Choices(Formats());
}

std::string AsmSyntaxChoices() {
    return Fill(_("-f asm: {0}"), {Choices(AsmSyntaxes())});
}

// Without -m the variable keeps what the caller put in it. The help calls the first row of the
// table the default, so the caller's starting value has to be that module.
CLI::Option* AddModuleOption(CLI::App& app, Module& module) {
    return TakesNames(app.add_option("-m,--module", module, Choices(Modules())), ModuleNames());
}

CLI::Option* AddModuleOption(CLI::App& app, std::optional<Module>& module, const std::string& help) {
    return TakesNames(app.add_option("-m,--module", module, help), ModuleNames());
}

// CLI11 writes into the fields of `options` while it parses, so the object must outlive the
// parsing and stay where it is.
void AddColourOptions(CLI::App& app, ColourOptions& options) {
    // The angles are names here, compared as text, so 090 is refused although it is the same
    // number. Doing without a turn has no name: the option is left out.
    const Names<Rotation> rotations = {
        {"90", Rotation::Clockwise90}, {"180", Rotation::Half}, {"270", Rotation::Clockwise270}};
    const Names<Mirror> mirrors = {{"h", Mirror::Horizontal}, {"v", Mirror::Vertical}};
    ColourRequest& request = options.request;
    app.add_option("--threshold", request.threshold,
                   _("monochrome modules, by colour: a pixel is lit when its luma is below N, 1 to 255 (default 128)"))
        ->check(CLI::Range(1, 255))
        ->option_text("N");
    TakesNames(app.add_option("--dither", request.dither, DitherHelp()), DitherNames());
    // The option is kept in a variable because --transparent-index names it as the one it needs.
    // Only the path is stored; nothing is read from the file here.
    CLI::Option* palette =
        app.add_option("--palette", options.palette,
                       _("color, by colour: the module's colours, from a GIMP (.gpl) or JASC (.pal) palette or the "
                         "colour table of a BMP or PNG; each pixel takes the nearest"))
            ->option_text("FILE");
    // Held as an int and narrowed to a byte in MakeColourRequest, which loses nothing once the
    // range check has passed.
    app.add_option("--transparent-index", options.transparentIndex,
                   _("color, with --palette: the index of pixels whose alpha is below 128 (default 255)"))
        ->check(CLI::Range(0, 255))
        ->needs(palette)
        ->option_text("N");
    app.add_flag("--linear", request.linear,
                 _("by colour: work the luma and the dithering's error in light (the sRGB curve), so that a dithered "
                   "grey looks as dark as its source"));
    // TRANSLATORS: {0} lists the ditherings that diffuse error, by their names.
    app.add_flag("--serpentine", request.serpentine,
                 Fill(_("with --dither {0}: every other row right to left, against diagonal worms"),
                      {ListWords(DitheringsFor(Module::Mono, true))}));
    app.add_flag("--invert", request.invert,
                 _("monochrome modules: swap lit and unlit, after everything else; by colour, transparent pixels "
                   "stay unlit; grey modules: invert the brightness (white 0)"));
    app.add_option("--background", options.background,
                   _("grey and colour modules: the colour transparent pixels are laid over, in proportion to their "
                     "alpha (default 000000, black)"))
        ->check(Checked(ParseColour, "RRGGBB"))
        ->option_text("RRGGBB");
    app.add_option("--fit", options.fit, _("scale the picture down to fit within W x H, keeping its aspect ratio"))
        ->check(Checked(ParseFit, "WxH"))
        ->option_text("WxH");
    TakesNames(app.add_option("--rotate", request.rotation, _("turn the picture clockwise, after --fit")), rotations);
    TakesNames(app.add_option("--flip", request.mirror,
                              _("mirror the picture: h left to right, v top to bottom, after --rotate")),
               mirrors);
}

ColourRequest MakeColourRequest(const ColourOptions& options, Module module) {
    // Works on a copy, so the options stay as the user gave them.
    ColourRequest request = options.request;
    if (options.palette) {
        // The empty table makes the palette count as given before RequestProblem looks at the
        // request below.
        request.palette = ColourTable{}; // the colours come later, once the file has been read
    }
    if (options.transparentIndex) {
        request.transparentIndex = static_cast<std::uint8_t>(*options.transparentIndex);
    }
    if (options.fit) {
        // The check made during parsing has accepted this text already, so a value is present.
        // Text that had not been through the check would leave the fit empty here, without a
        // message; the same holds for the background below.
        request.fit = ParseFit(*options.fit).value;
    }
    if (options.background) {
        request.background = ParseColour(*options.background).value;
    }
    // Comes after every field is filled in, since the check judges the request as a whole against
    // the module. The problem is in the core's English and is reworded before it is thrown.
    if (const std::string problem = RequestProblem(request, module); !problem.empty()) {
        throw CLI::ValidationError(Reworded(problem));
    }
    return request;
}

Parsed<PictureSize> ParseSize(std::string_view text) {
    // A side of 0 is accepted, so a caller must be ready for one. The 4096 in the message is
    // written out and has to follow kMaxPanelSide.
    return ParseWxH<PictureSize>(text, 4, 0, kMaxPanelSide, kMaxPanelSide,
                                 Fill(_("expected WxH, such as 128x64, not {0}"), {text}),
                                 Fill(_("a picture is at most 4096 x 4096, not {0}"), {text}));
}

Parsed<Rgb> ParseColour(std::string_view text) {
    const std::string malformed = Fill(_("expected a colour as RRGGBB, such as FFFFFF for white, not {0}"), {text});
    std::string_view digits = text.starts_with('#') ? text.substr(1) : text;
    // Six hex digits exactly, after at most one leading #. This has to come before the channels
    // are cut out, as substr and stoul below rely on it.
    if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
        return {std::nullopt, malformed};
    }
    // Reads the two digits at the offset as one byte: FF8000 gives 255, 128 and 0.
    const auto channel = [&](std::size_t at) {
        return static_cast<std::uint8_t>(std::stoul(std::string(digits.substr(at, 2)), nullptr, 16));
    };
    return {Rgb{channel(0), channel(2), channel(4)}, {}};
}

Parsed<std::uint32_t> ParseAddress(std::string_view text) {
    const std::string malformed =
        Fill(_("expected an address from 0 to 0xFFFFFFFF, in decimal or as 0x and hex digits, not {0}"), {text});
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const std::string_view digits = hex ? text.substr(2) : text;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // Ten digits are enough for 4294967295, and ten hex digits still fit in 64 bits, so stoull
    // cannot overflow. Leading zeros count towards the ten.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of(allowed) != std::string_view::npos) {
        return {std::nullopt, malformed};
    }
    // The base is stated, so a leading zero does not mean octal: 010 is ten.
    const unsigned long long value = std::stoull(std::string(digits), nullptr, hex ? 16 : 10);
    // Catches what the length lets through, such as 4294967296 with its ten digits, before the
    // value is narrowed to 32 bits.
    if (value > 0xFFFFFFFFull) {
        return {std::nullopt, malformed};
    }
    return {static_cast<std::uint32_t>(value), {}};
}

Parsed<FitBox> ParseFit(std::string_view text) {
    const std::string malformed = Fill(_("expected WxH with sides from 1 to 8192, such as 128x64, not {0}"), {text});
    // Both messages are the same, as the one text names the whole range; its 8192 has to follow
    // kMaxColourSide. The text 0x64 is read as a width of 0, not as a hex number, and is refused.
    return ParseWxH<FitBox>(text, 4, 1, kMaxColourSide, kMaxColourSide, malformed, malformed);
}

} // namespace dotforge::cli
