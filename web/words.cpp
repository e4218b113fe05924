/*
 * Turns the words of a command line into requests, gathers the faults found on the way as JSON,
 * and writes the core's tables and limits as JSON. SplitWords gives the words; ReadRequest and
 * ReadDecodeRequest each pass them through ReadOptions with a handler of their own, then check the
 * rules that join several options. A fault does not stop the reading: it goes into the Messages
 * passed in and a request is returned all the same, so a caller learns of faults from Messages
 * alone. Several rules are asked of the core, through RequestProblem and the row tables, so that
 * requests and tables follow the same rules.
 */
#include "words.h"

#include "json.h"

#include "core/errors.h"
#include "core/prepare/colour_image.h"
#include "core/read/readers.h"
#include "core/write/listings.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <tuple>

namespace dotforge::web {

namespace {

// Joins the items as they stand, so each must be JSON already: {"1", "2"} gives [1,2] and no items
// give []. Plain text goes through QuotedAll first.
std::string Array(const std::vector<std::string>& items) {
    std::string json = "[";
    for (const std::string& item : items) {
        // A size above 1 means that something follows the opening bracket, so the first item gets
        // no comma.
        json += (json.size() > 1 ? "," : "") + item;
    }
    return json + "]";
}

// Kept apart from Array because Array also joins objects, which must not be quoted.
std::vector<std::string> QuotedAll(const std::vector<std::string>& texts) {
    std::vector<std::string> quoted;
    for (const std::string& text : texts) {
        quoted.push_back(Quoted(text));
    }
    return quoted;
}

// A whole number of at most `digits` digits, as the CLI's options take them.
std::optional<int> Whole(std::string_view text, std::size_t digits = 4) {
    int value = 0;
    // from_chars stops at the first character it cannot use, so comparing its end with the text's
    // end refuses "12x", " 12" and "+12". A minus sign is read and counts as one of the
    // characters, so "-5" gives -5 and callers rely on their own lower bound. The length limit
    // comes first and, at the lengths used here, rules out overflow.
    if (text.empty() || text.size() > digits ||
        std::from_chars(text.data(), text.data() + text.size(), value).ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// WxH, each side from `least` to `most`.
std::optional<FitBox> WxH(std::string_view text, int least, int most) {
    // Cuts at the first x: "128x64" gives 128 and 64, while "1x2x3" leaves "2x3" for the height,
    // which Whole refuses. A missing side is an empty text, refused there too.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> width = Whole(text.substr(0, x));
    const std::optional<int> height = Whole(text.substr(x + 1));
    // Both sides must be known to be present before they are compared; the bounds themselves are
    // allowed.
    if (!width || !height || *width < least || *height < least || *width > most || *height > most) {
        return std::nullopt;
    }
    return FitBox{*width, *height};
}

// Reads the words as the CLI's options, each with its value where it takes one. `take` handles one option and
// tells whether it knew it; an option it does not know is a fault of the page, told as such.
void ReadOptions(
    const Words& words, Messages& messages,
    const std::function<bool(const std::string& option, const std::function<std::string()>& value)>& take) {
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::string& option = words[at];
        bool missing = false;
        // Takes the next word, whatever it looks like, and moves the loop's own index past it: in
        // "-n --grid" the name is "--grid". A handler must call this once for an option with a
        // value and not at all for a flag, or the words after it are read out of step.
        const auto value = [&]() -> std::string {
            if (at + 1 >= words.size()) {
                // With no word left the handler still gets an empty text and may tell a fault of
                // its own: "--size" as the last word gives the message about WxH and the one
                // below.
                missing = true;
                return {};
            }
            return words[++at];
        };
        // take must run before missing is looked at, since it is the handler's call of value that
        // sets it. An unknown option uses up one word only, so a value after it is then read as an
        // option itself.
        if (!take(option, value) || missing) {
            messages.Add("options", "The following argument was not expected: {0}", {option});
        }
    }
}

// Works for a table whose rows have a cliName; the names keep the table's order.
template <typename Kind> std::string Names(std::span<const Kind> rows) {
    std::vector<std::string> names;
    for (const Kind& row : rows) {
        names.push_back(Quoted(row.cliName));
    }
    return Array(names);
}

} // namespace

// An empty line between others is kept as an empty word, which lets an option have an empty value:
// "a\n\nb" gives "a", "" and "b", while "a\n" gives "a" alone.
Words SplitWords(std::string_view text) {
    Words words;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        words.emplace_back(text.substr(0, end));
        // The last word has no line end after it; npos + 1 would wrap to 0 and the loop would read
        // the same text for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return words;
}

// Every kind of message ends here. The fields are quoted one by one, but extra is raw JSON:
// members such as "n":2, already quoted where needed, with no braces and no comma in front.
void Messages::Put(std::string_view about, std::string_view id, const std::vector<std::string>& fields,
                   std::string_view extra) {
    Json message;
    message.Text("about", about).Text("id", id).Raw("fields", Array(QuotedAll(fields)));
    // json_ holds the objects with commas between them but no outer brackets; ToJson adds those,
    // which is why Empty can simply test for an empty text.
    json_ += (json_.empty() ? "" : ",") + message.Close();
    if (!extra.empty()) {
        // The last character is the closing brace of the message just added, so the extra members
        // go in right before it.
        json_.insert(json_.size() - 1, std::string(",") + std::string(extra));
    }
}

void Messages::Add(std::string_view about, std::string_view id, std::vector<std::string> fields) {
    Put(about, id, fields, {});
}

void Messages::AddForOption(std::string_view option, std::string_view id, std::vector<std::string> fields) {
    Put("options", id, fields, "\"option\":" + Quoted(std::string(option)));
}

// The text travels as a field under the bare id "{0}", so it is not itself taken as a message id.
void Messages::AddCore(std::string_view about, std::string_view english) {
    Put(about, "{0}", {std::string(english)}, {});
}

// Each outcome has its own case and there is no default: an outcome added to the enum without a
// case here would add no message.
void Messages::AddOutcome(std::string_view about, Outcome outcome) {
    // The CLI's words of each outcome of a source.
    switch (outcome) {
    case Outcome::NotEightBit:
        return Add(about, "not a 256-colour (8-bit) picture");
    case Outcome::TooLarge:
        return Add(about, "larger than 320 x 200");
    case Outcome::TargetOpenFailed:
        return Add(about, "cannot open the file for writing");
    case Outcome::TargetWriteFailed:
        return Add(about, "writing the file failed");
    case Outcome::Converted:
        return Add(about, "converted");
    case Outcome::CannotCarry:
        return Add(about, "the format cannot carry this data");
    }
}

// Differs from AddCore in passing the text through WithFullStop first.
void Messages::AddFailure(std::string_view about, std::string_view english) {
    Put(about, "{0}", {WithFullStop(english)}, {});
}

// Sends the form for one as the id, with the form for many and the count beside it. The count is
// not added to the fields, so a text that shows it needs it among the fields as well.
void Messages::AddPlural(std::string_view about, std::string_view one, std::string_view many, std::int64_t n,
                         std::vector<std::string> fields) {
    Put(about, one, fields, "\"plural\":" + Quoted(many) + ",\"n\":" + std::to_string(n));
}

void Messages::Usage(std::string_view about, std::string_view id, std::vector<std::string> fields) {
    // An empty text holds the place of {0}, so the caller's own fields start at {1}: {"a"} is sent
    // as ["", "a"].
    fields.insert(fields.begin(), std::string());
    Put(about, id, fields, "\"usage\":true");
}

void Messages::AddListingFault(const ListingError& error, std::string_view text, Format format) {
    const std::string place = "\"line\":" + std::to_string(error.line) + ",\"column\":" + std::to_string(error.column);
    Put("data", "expected {0}", {error.expected}, place);
    // Depends on the wording of the listing reader: only a fault whose expected text starts with
    // "the size " gets the second message, so a change of that wording would drop the note.
    if (!error.expected.starts_with("the size ")) {
        return;
    }
    // No place is found for some texts; the first message then stands alone.
    if (const std::optional<ListingPlace> header = HeaderSizePlace(text, format)) {
        Put("data", "note: the header's size is here; make it and the number of values agree", {},
            "\"line\":" + std::to_string(header->line) + ",\"column\":" + std::to_string(header->column));
    }
}

// Reads all the words first and checks the rules between options afterwards, so the order of the
// words does not matter. An option given twice keeps the later value.
Request ReadRequest(const Words& words, Messages& messages) {
    Request request;
    // Tells a given option from a default: an empty attribute or a base address of 0 looks the
    // same as none in the request, yet must still be told when the format is the wrong one.
    struct {
        bool attribute = false;
        bool asmSyntax = false;
        bool baseAddress = false;
    } given;
    ColourRequest& colour = request.colour;
    const auto bad = [&](const std::string& option, const std::string& value) {
        messages.Add("options", "Could not convert: {0} = {1}", {option, value});
    };
    ReadOptions(words, messages, [&](const std::string& option, const auto& value) {
        if (option == "-m" || option == "-f" || option == "--dither" || option == "--look") {
            const std::string name = value();
            // Each arm looks the name up and, where it is known, stores it and yields true through
            // the comma. An unknown name leaves the earlier value in place. The last arm can only
            // be --look, as the test above lets in no other option.
            const bool known =
                option == "-m"         ? (ModuleNamed(name) ? (request.module = *ModuleNamed(name), true) : false)
                : option == "-f"       ? (FormatNamed(name) ? (request.format = *FormatNamed(name), true) : false)
                : option == "--dither" ? (DitherNamed(name) ? (colour.dither = *DitherNamed(name), true) : false)
                                       : (LookNamed(name) ? (request.preview.look = *LookNamed(name), true) : false);
            if (!known) {
                bad(option, name);
            }
        } else if (option == "-n") {
            request.name = value();
            if (!IsListingName(request.name)) {
                messages.Add("options", "not a C identifier of at most 63 characters: {0}", {request.name});
            }
        } else if (option == "--attribute") {
            request.attribute = value();
            given.attribute = true;
        } else if (option == "--asm-syntax") {
            const std::string name = value();
            if (const std::optional<AsmSyntax> syntax = AsmSyntaxNamed(name)) {
                request.asmSyntax = *syntax;
                // Set only for a known syntax, so an unknown one is told once and not again by the
                // check of the format.
                given.asmSyntax = true;
            } else {
                bad(option, name);
            }
        } else if (option == "--base-address") {
            const std::string text = value();
            const bool hex = text.starts_with("0x") || text.starts_with("0X");
            // The prefix is cut off because from_chars does not accept 0x itself, even in base 16.
            const std::string_view digits = std::string_view(text).substr(hex ? 2 : 0);
            unsigned long long address = 0;
            const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), address, hex ? 16 : 10);
            // 4294967295, the largest address, has ten digits, and ten hex digits still fit the
            // 64-bit number, so the length test leaves no overflow to handle. "0x100000000" passes
            // it with nine digits, is read as 4294967296 and fails the last test.
            if (digits.empty() || digits.size() > 10 || read.ptr != digits.data() + digits.size() ||
                address > 0xFFFFFFFFull) {
                messages.Add("options",
                             "expected an address from 0 to 0xFFFFFFFF, in decimal or as 0x and hex digits, not {0}",
                             {text});
            }
            request.baseAddress = static_cast<std::uint32_t>(address);
            given.baseAddress = true;
        } else if (option == "--background") {
            const std::string text = value();
            const std::string_view digits = std::string_view(text).substr(text.starts_with('#') ? 1 : 0);
            unsigned int colour = 0;
            // The length is tested first because the reading takes exactly six characters from the
            // text.
            if (digits.size() != 6 ||
                std::from_chars(digits.data(), digits.data() + 6, colour, 16).ptr != digits.data() + 6) {
                messages.Add("options", "expected a colour as RRGGBB, such as FFFFFF for white, not {0}", {text});
            }
            // Each cast keeps the low eight bits: FF8000 gives FF, then FF80 cut to 80, then 00.
            request.colour.background = Rgb{static_cast<std::uint8_t>(colour >> 16),
                                            static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)};
        } else if (option == "--threshold" || option == "--transparent-index" || option == "--scale") {
            const std::string text = value();
            // Three characters are enough for 255; a kMaxScale above 999 could not be reached
            // without raising this.
            const std::optional<int> number = Whole(text, 3);
            // A threshold starts at 1 while index 0 is a real palette entry, so "0" is refused for
            // the one and taken for the other.
            const int least = option == "--threshold" ? 1 : option == "--scale" ? kMinScale : 0;
            const int most = option == "--scale" ? kMaxScale : 255;
            if (!number || *number < least || *number > most) {
                messages.Add("options", "{0}: Value {1} not in range {2} to {3}",
                             {option, text, std::to_string(least), std::to_string(most)});
            } else if (option == "--threshold") {
                colour.threshold = *number;
            } else if (option == "--transparent-index") {
                colour.transparentIndex = static_cast<std::uint8_t>(*number);
            } else {
                request.preview.scale = *number;
            }
        } else if (option == "--palette") {
            // The result is dropped but the call is needed: without it the file's name would be
            // read as the next option.
            value(); // the file's name: its bytes come with the call
            request.palette = true;
            // Marks a palette as given, so that RequestProblem below judges the request as one
            // with a palette.
            colour.palette = ColourTable{};
        } else if (option == "--fit") {
            const std::string text = value();
            // A side has at most four digits, as Whole reads it by default. The message below
            // spells the bounds out, so it must change together with kMaxColourSide.
            colour.fit = WxH(text, 1, kMaxColourSide);
            if (!colour.fit) {
                messages.AddForOption(option, "expected WxH with sides from 1 to 8192, such as 128x64, not {0}",
                                      {text});
            }
        } else if (option == "--rotate") {
            const std::string turn = value();
            // Any other text, "0" included, is told as a fault by the comma's left side and leaves
            // no rotation.
            colour.rotation = turn == "90"    ? Rotation::Clockwise90
                              : turn == "180" ? Rotation::Half
                              : turn == "270" ? Rotation::Clockwise270
                                              : (bad(option, turn), Rotation::None);
        } else if (option == "--flip") {
            const std::string mirror = value();
            colour.mirror = mirror == "h"   ? Mirror::Horizontal
                            : mirror == "v" ? Mirror::Vertical
                                            : (bad(option, mirror), Mirror::None);
        } else if (option == "--linear" || option == "--serpentine" || option == "--invert" || option == "--grid") {
            (option == "--linear"       ? colour.linear
             : option == "--serpentine" ? colour.serpentine
             : option == "--invert"     ? colour.invert
                                        : request.preview.grid) = true;
        } else {
            // Makes ReadOptions tell the option as not expected.
            return false;
        }
        return true;
    });
    // Copied after the loop, since -m may come anywhere among the words.
    request.preview.module = request.module;
    // The rules between the format and the options, as the CLI checks them.
    const FormatRow& format = RowOf(request.format);
    const std::string flag = "-f " + std::string(format.cliName);
    if (!format.Takes(request.module)) {
        // Reading onlyModule relies on Takes refusing a module only where the format names a
        // single one.
        messages.Add("options", "{0} carries the data of the {1} module alone: give -m {1}",
                     {flag, std::string(RowOf(*format.onlyModule).cliName)});
    }
    // A format without a takesName function has no rule of its own for names.
    if (format.takesName && !format.takesName(request.name)) {
        messages.Add("options",
                     "{0} cannot take {1} as a name (a keyword of its language or a name it reserves): give another "
                     "--name",
                     {flag, request.name});
    }
    // Pairs each option with the one format that uses it; an option for another format is told
    // rather than silently ignored.
    for (const auto& [isGiven, option, only] : {std::tuple{given.attribute, "--attribute", Format::Header},
                                                std::tuple{given.asmSyntax, "--asm-syntax", Format::Asm},
                                                std::tuple{given.baseAddress, "--base-address", Format::Ihex}}) {
        if (isGiven && request.format != only) {
            messages.Add("options", "{0} is for {1}", {option, "-f " + std::string(RowOf(only).cliName)});
        }
    }
    // The cast matters where char is signed: the bytes of UTF-8 letters beyond ASCII would be
    // negative, thus below 0x20, and be refused as control characters.
    if (std::any_of(request.attribute.begin(), request.attribute.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        messages.Add("options", "--attribute takes text on one line, without control characters");
    }
    // Checked here because the grid and the scale may come in either order; without --scale the
    // default scale is what counts.
    if (request.preview.grid && request.preview.scale < kMinGridScale) {
        messages.Add("options", "needs a scale of 4 or more");
    }
    // An empty text means that the core finds no problem.
    if (const std::string problem = RequestProblem(colour, request.module); !problem.empty()) {
        messages.AddCore("options", problem);
    }
    return request;
}

// Carries over what the writer needs and leaves out the picture's preparation and the preview. A
// new option for writers must be copied here too, or the writer sees its default.
WriteOptions WriteOptionsOf(const Request& request) {
    WriteOptions write(request.name);
    write.module = request.module;
    write.attribute = request.attribute;
    write.asmSyntax = request.asmSyntax;
    write.baseAddress = request.baseAddress;
    return write;
}

DecodeRequest ReadDecodeRequest(const Words& words, Messages& messages) {
    DecodeRequest request;
    // Kept for the check after the loop, which must quote the size as it was typed.
    std::string sizeText;
    ReadOptions(words, messages, [&](const std::string& option, const auto& value) {
        if (option == "-m") {
            const std::string name = value();
            // An unknown name leaves no module, so a --size given with it is also told to require
            // -m.
            request.module = ModuleNamed(name);
            if (!request.module) {
                messages.Add("options", "Could not convert: {0} = {1}", {option, name});
            }
        } else if (option == "--size") {
            const std::string text = value();
            // At most four digits a side, as the CLI reads it; the panel modules' largest side here, the main
            // form's two modules' size once the module is known.
            request.size = WxH(text, 0, 9999);
            // A size that cannot be read and one that is too large get different messages, which
            // is why the reading above allows more than a panel's side. "10000x5" has five digits
            // in one side and counts as unreadable.
            if (!request.size) {
                messages.AddForOption(option, "expected WxH, such as 128x64, not {0}", {text});
            } else if (request.size->width > kMaxPanelSide || request.size->height > kMaxPanelSide) {
                messages.AddForOption(option, "a picture is at most 4096 x 4096, not {0}", {text});
                // Drops the size so that the checks after the loop do not tell a second fault
                // about it.
                request.size.reset();
            } else {
                sizeText = text;
            }
        } else if (option == "--palette") {
            // Steps past the file's name, as in ReadRequest.
            value();
            request.palette = true;
        } else {
            return false;
        }
        return true;
    });
    if (request.size && !request.module) {
        // The first test has taken the case without a module, so the module can be read here.
        // Indexed modules have the smaller limit, which cannot be applied earlier because -m may
        // follow --size.
        messages.Add("options", "{0} requires {1}", {"--size", "-m"});
    } else if (request.size && RowOf(*request.module).Indexed() &&
               (request.size->width > kMaxWidth || request.size->height > kMaxHeight)) {
        messages.AddForOption("--size", "a picture is at most 320 x 200, not {0}", {sizeText});
        request.size.reset();
    }
    return request;
}

// Finds what each module takes by trying requests against RequestProblem instead of keeping a
// list, so a rule changed in the core shows in the page's controls without a change here.
std::string TablesJson() {
    std::vector<std::string> modules;
    for (const ModuleRow& row : Modules()) {
        // What the module takes, as the core's own rules for requests say.
        const auto takes = [&](const std::function<void(ColourRequest&)>& ask) {
            // Each trial starts from a fresh request, so one option's answer does not depend on
            // another's.
            ColourRequest request;
            ask(request);
            return RequestProblem(request, row.module).empty();
        };
        std::vector<std::string> plain;       // ditherings that serve it by themselves
        std::vector<std::string> withPalette; // those that need a palette
        for (const DitherRow& dither : Dithers()) {
            // Tried alone first, then with a palette. A dithering that fails both ways appears in
            // neither list for this module.
            if (takes([&](ColourRequest& r) { r.dither = dither.dither; })) {
                plain.push_back(Quoted(dither.cliName));
            } else if (takes([&](ColourRequest& r) {
                           r.dither = dither.dither;
                           r.palette = ColourTable{};
                       })) {
                withPalette.push_back(Quoted(dither.cliName));
            }
        }
        Json module;
        module.Text("name", row.cliName)
            .Text("help", row.help)
            .Bool("threshold", takes([](ColourRequest& r) { r.threshold = 128; }))
            .Bool("palette", takes([](ColourRequest& r) { r.palette = ColourTable{}; }))
            .Bool("invert", takes([](ColourRequest& r) { r.invert = true; }))
            .Bool("transparentIndex", takes([](ColourRequest& r) {
                      // Tried together with a palette, so the answer is whether the module takes a
                      // transparent index once it has one.
                      r.palette = ColourTable{};
                      r.transparentIndex = 0;
                  }))
            .Bool("indexed", row.Indexed())
            .Bool("background", takes([](ColourRequest& r) { r.background = Rgb{}; }))
            .Number("maxWidth", row.maxWidth)
            .Number("maxHeight", row.maxHeight)
            .Raw("dithers", Array(plain))
            .Raw("dithersWithPalette", Array(withPalette));
        modules.push_back(module.Close());
    }
    std::vector<std::string> formats;
    for (const FormatRow& row : Formats()) {
        // An empty onlyModule tells the page that the format is not tied to one module.
        formats.push_back(Json()
                              .Text("name", row.cliName)
                              .Text("help", row.help)
                              .Text("onlyModule", row.onlyModule ? RowOf(*row.onlyModule).cliName : "")
                              .Close());
    }
    std::vector<std::string> syntaxes;
    for (const AsmSyntaxRow& row : AsmSyntaxes()) {
        syntaxes.push_back(Json().Text("name", row.cliName).Text("help", row.help).Close());
    }
    std::vector<std::string> dithers;
    for (const DitherRow& row : Dithers()) {
        dithers.push_back(Json().Text("name", row.cliName).Bool("diffuses", row.diffuses).Close());
    }
    std::vector<std::string> pictures;
    for (const ReaderRow& row : Readers()) {
        // Leaves out the readers that are not for pictures, or whose ReadsPicture says no.
        if (row.picture && row.ReadsPicture()) {
            // Copied into strings because QuotedAll takes a vector of them.
            std::vector<std::string> patterns(row.patterns.begin(), row.patterns.end());
            pictures.push_back(Json().Text("name", row.name).Raw("patterns", Array(QuotedAll(patterns))).Close());
        }
    }
    Json limits;
    // The page gets these from the core's constants, so its controls keep to the same bounds as
    // the checks above.
    limits.Number("minScale", kMinScale)
        .Number("maxScale", kMaxScale)
        .Number("minGridScale", kMinGridScale)
        .Number("maxFitSide", kMaxColourSide)
        .Number("maxDataFile", static_cast<std::int64_t>(kMaxDataFile))
        .Number("maxWidth", kMaxWidth)
        .Number("maxHeight", kMaxHeight)
        .Text("defaultName", kDefaultName);
    // The parts are JSON already and go in through Raw; Text would quote them a second time.
    return Json()
        .Raw("modules", Array(modules))
        .Raw("formats", Array(formats))
        .Raw("dithers", Array(dithers))
        .Raw("asmSyntaxes", Array(syntaxes))
        .Raw("looks", Names(Looks()))
        .Raw("pictures", Array(pictures))
        .Raw("limits", limits.Close())
        .Close();
}

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Converted:
        return "converted";
    case Outcome::NotEightBit:
        return "not-eight-bit";
    case Outcome::TooLarge:
        return "too-large";
    case Outcome::CannotCarry:
        return "cannot-carry";
    // Both failures of the target share one name; AddOutcome is what tells them apart. The return
    // after the switch also serves a value that has no case.
    case Outcome::TargetOpenFailed:
    case Outcome::TargetWriteFailed:
        break;
    }
    return "target-failed";
}

std::string SizeText(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string PicturesRead(bool all) {
    const std::vector<std::string_view> names = PictureKindsRead();
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first test comes before the one for the last name, so a single name gets no joining
        // word. With all set, three names give "A, B and C"; otherwise two give "A or B". No names
        // give an empty text.
        text += (i == 0 ? "" : i + 1 == names.size() ? (all ? " and " : " or ") : ", ") + std::string(names[i]);
    }
    return text;
}

} // namespace dotforge::web
