#include "texts.h"

#include "messages.h"

#include "core/read/readers.h"

#include <array>
#include <optional>
#include <vector>

namespace dotforge::cli {

namespace {

// One form of a text written in English elsewhere: the message id, which of its fields hold texts of their own, to
// be reworded in turn (a bit a field), and which hold names listed as "a, b or c"; the other fields (numbers,
// names, paths) are kept as they are.
struct Form {
    const char* id;
    unsigned nested = 0;
    unsigned lists = 0;
};

// Most specific first: the first form that matches the whole text is taken.
const Form kForms[] = {
    // TRANSLATORS: the window's own message when a source cannot be opened; {0} is the path. Keep it in English,
    // exactly as it is, in every language.
    {N_("Cannot open file {0}")},
    // TRANSLATORS: the window's own message; keep it in English, exactly as it is, in every language.
    {N_("Stream read error")},
    // TRANSLATORS: the window's own message; keep it in English, exactly as it is, in every language.
    {N_("Bitmap image is not valid")},

    // What a name or an attribute is refused for, and Intel HEX's addresses: before the listings' "{0} of at most
    // {1}", which the last of these would match too.
    {N_("is empty")},
    {N_("is longer than 63 characters")},
    {N_("is not an identifier (letters, digits and _, not starting with a digit)")},
    {N_("is reserved for the compiler (a leading __, or _ and a capital letter)")},
    {N_("is taken by C or GNU C (a keyword, or a macro gcc and clang predefine)")},
    {N_("is a keyword of C++")},
    {N_("is reserved for the compiler in upper case, as the constants beside the array take it (_ and a letter)")},
    {N_("is taken by <stdint.h> (int..._t, uint..._t, and INT... or UINT... ending in _MAX, _MIN, _C or _WIDTH)")},
    {N_("makes a constant _WIDTH that <stdint.h> defines")},
    {N_("is a keyword of Python")},
    {N_("is one of Python's special names (__x__)")},
    {N_("is _, which Rust takes for no name")},
    {N_("is a keyword of Rust (strict or reserved)")},
    {N_("is longer than 200 characters")},
    {N_("holds a line end or another control character")},
    {N_("holds a character outside printable ASCII")},
    {N_("opens a comment, which would take the rest of the declaration")},
    {N_("holds ';', '{' or '}', which would end the declaration")},
    {N_("has unbalanced parentheses or brackets")},
    {N_("leaves a string or character literal open")},
    // TRANSLATORS: {0} is an address in hex, as 0x100000000.
    {N_("the base address {0} is past 0xFFFFFFFF, the last address Intel HEX reaches")},
    // TRANSLATORS: {0} is a number of bytes, {1} and {2} addresses in hex.
    {N_("the {0} bytes from the base address {1} run past 0xFFFFFFFF, the last address Intel HEX reaches: take a "
        "base address of at most {2}")},

    // Palette files.
    // TRANSLATORS: {0} is a line number of a palette file; {1} what is wrong there.
    {N_("line {0}: {1}"), 0b10},
    {N_("expected three values from 0 to 255 (red, green, blue)")},
    {N_("expected three values from 0 to 255 (red, green, blue), then the colour's name if it has one")},
    {N_("a palette holds at most 256 colours")},
    {N_("the GIMP palette holds no colours")},
    {N_("expected the JASC palette version 0100")},
    {N_("expected the number of colours, from 1 to 256")},
    {N_("the JASC palette names {0} colours but holds only {1}")},
    {N_("the JASC palette names {0} colours, but more follow")},
    {N_("the BMP file ends inside its headers")},
    {N_("the BMP file has a header of {0} bytes, of no known kind")},
    {N_("the BMP file has {0} bits a pixel and no colour table; a palette comes from a picture of 1, 4 or 8 bits")},
    {N_("the BMP file's colour table claims {0} colours; a palette holds at most 256")},
    {N_("the BMP file's pixels start inside its headers")},
    {N_("the BMP file ends inside its colour table")},
    {N_("the BMP file has no colour table")},
    {N_("the PNG file ends before its palette")},
    {N_("the PNG file is damaged")},
    {N_("the PNG file is in grey or true colour and has no palette")},
    {N_("the PNG file has an empty palette")},
    {N_("the palette file is empty")},
    {N_("not a palette: expected a GIMP palette, a JASC palette, or a BMP or PNG picture with a colour table")},

    // What a listing was expected to hold where it stopped making sense.
    {N_("a hex value such as 0x3F")},
    {N_("a hex value such as 3Fh")},
    {N_("a value of at most 0xFF")},
    {N_("a value of at most FFh")},
    // TRANSLATORS: {0} is one of "a width", "a height", "a size"; {1} a number.
    {N_("{0} of at most {1}"), 0b01},
    {N_("a width")},
    {N_("a height")},
    {N_("a size")},
    {N_("an array name")},
    {N_("a label")},
    // TRANSLATORS: rgb565 is a module's name; keep it as it is.
    {N_("a module such as rgb565")},
    {N_("the size {0} in the header, found more values")},
    {N_("the size {0} in the header, found {1} values")},
    {N_("',' or '}'")},
    {N_("',', 'db' or the end of the listing")},
    {N_("'db' or the end of the listing")},
    {N_("',', '.byte' or the end of the listing")},
    {N_("'.byte' or the end of the listing")},
    {N_("the end of the listing after '};'")},
    {N_("'const' or a label followed by ';'")},

    // Colour requests that do not fit the module.
    {N_("--threshold is for the mono module; the color module takes its colours from --palette")},
    {N_("--invert is for the mono module")},
    // TRANSLATORS: {0} lists the ditherings the module takes, by their names, such as "floyd-steinberg".
    {N_("the color module dithers with {0} or none"), 0, 0b1},
    // TRANSLATORS: {0} lists ditherings by their names, such as "floyd-steinberg or atkinson".
    {N_("--serpentine is for error diffusion: give --dither {0} with --palette"), 0, 0b1},
    {N_("--serpentine is for error diffusion: give --dither {0}"), 0, 0b1},
    {N_("--linear in the color module carries the dithering's error in light: give --dither {0} with --palette"), 0,
     0b1},
    {N_("--linear is for conversion by colour: give --threshold or --dither")},
    {N_("--dither for the color module needs --palette")},
    {N_("--palette is for the color module; the mono module converts by --threshold and --dither")},
    {N_("--transparent-index is for the color module with --palette")},
    {N_("--background is for the grey and colour modules; a monochrome module leaves transparent pixels unlit")},
    // TRANSLATORS: {0} is a module's name, such as rgb565.
    {N_("--palette is for the color module; the {0} module takes the picture's own colours")},
    {N_("--threshold is for the monochrome modules; the {0} module keeps each pixel's level (give --dither to "
        "spread the error)")},
    {N_("--invert is for the monochrome and grey modules; the {0} module keeps the colours")},
    // TRANSLATORS: {0} is a module's name, {1} lists ditherings by their names.
    {N_("--linear in the {0} module carries the dithering's error in light: give --dither {1}"), 0, 0b10},

    // The help of the modules and formats, from their tables.
    {N_("one palette index per pixel")},
    {N_("pages of 8 rows")},
    {N_("rows of 8 pixels a byte, the leftmost in bit 7")},
    {N_("rows of 8 pixels a byte, the leftmost in bit 0")},
    {N_("rows of 4 pixels a byte, 2-bit brightness, the leftmost highest")},
    {N_("rows of 2 pixels a byte, 4-bit brightness, the leftmost highest")},
    {N_("one byte of brightness a pixel")},
    {N_("one byte a pixel: red in bits 7-5, green 4-2, blue 1-0")},
    {N_("two bytes a pixel, red in bits 15-11, green 10-5, blue 4-0, low byte first")},
    {N_("two bytes a pixel as rgb565, high byte first")},
    {N_("three bytes a pixel: red, green, blue")},
    // What the modules serve: names of controllers and libraries, kept as they are, and a few words.
    {N_("Adafruit GFX drawBitmap, ST7920, e-paper")},
    {N_("grey e-paper")},
    {N_("SSD1322, SSD1327, grey e-paper")},
    {N_("TFT_eSPI, LVGL, memory-mapped frame buffers")},
    {N_("ILI9341, ST7789, ST7735 over SPI")},
    // The Asm listing's syntaxes.
    {N_("db ABh")},
    {N_("db 0ABh, as NASM reads it")},
    {N_(".byte 0xAB, for GNU as")},
    {N_("C array")},
    {N_("db listing")},
    {N_("raw bytes")},
    {N_("C/C++ header: NAME_WIDTH, NAME_HEIGHT, NAME_SIZE and a static array")},
    {N_("X BitMap (mono-rows-lsb only)")},
    {N_("Intel HEX from the base address")},
    {N_("Python module: NAME_WIDTH, NAME_HEIGHT and bytes")},
    {N_("Rust module: NAME_WIDTH, NAME_HEIGHT and a static array")},

    // CLI11's parse errors. {0} is an option's or an argument's name.
    {N_("{0} is required")},
    {N_("The following argument was not expected: {0}")},
    {N_("The following arguments were not expected: {0}")},
    // TRANSLATORS: {1} is a number of values, {2} their kind as CLI11 names it (TEXT, INT).
    {N_("{0}: {1} required {2} missing")},
    {N_("{0}: Value {1} not in range {2} to {3}")},
    // TRANSLATORS: {1} is the value given, {2} the values taken, as {a,b}.
    {N_("{0}: {1} not in {2}")},
    {N_("{0} excludes {1}")},
    {N_("{0} requires {1}")},
    {N_("Could not convert: {0} = {1}")},
};

// The texts of the fields when `text` has the form `id` as a whole; fields match the shortest text that lets the
// rest match.
bool Match(std::string_view id, std::string_view text, std::vector<std::string_view>& fields) {
    if (id.empty()) {
        return text.empty();
    }
    if (id.size() >= 3 && id[0] == '{' && id[1] >= '0' && id[1] <= '9' && id[2] == '}') {
        const auto field = static_cast<std::size_t>(id[1] - '0');
        for (std::size_t length = 0; length <= text.size(); ++length) {
            if (Match(id.substr(3), text.substr(length), fields)) {
                fields.resize(std::max(fields.size(), field + 1));
                fields[field] = text.substr(0, length);
                return true;
            }
        }
        return false;
    }
    return !text.empty() && text[0] == id[0] && Match(id.substr(1), text.substr(1), fields);
}

} // namespace

std::string OutcomeWords(Outcome outcome) {
    switch (outcome) {
    case Outcome::Converted:
        // TRANSLATORS: the outcomes take the window's own texts in Traditional Chinese.
        return _("converted");
    case Outcome::NotEightBit:
        return _("not a 256-colour (8-bit) picture");
    case Outcome::TooLarge:
        return _("larger than 320 x 200");
    case Outcome::TargetOpenFailed:
        return _("cannot open the file for writing");
    case Outcome::TargetWriteFailed:
        return _("writing the file failed");
    case Outcome::CannotCarry:
        return _("the format cannot carry this data");
    }
    return {};
}

std::string ReasonWords(FileTarget::OpenFailure why) {
    switch (why) {
    case FileTarget::OpenFailure::NoName:
        return _("no file name was given");
    case FileTarget::OpenFailure::NoSuchFolder:
        return _("the folder does not exist; make it first");
    case FileTarget::OpenFailure::Folder:
        return _("this is a folder; name a file in it");
    case FileTarget::OpenFailure::InvalidName:
        return _("the file system takes no such name");
    case FileTarget::OpenFailure::PermissionDenied:
        return _("permission denied");
    case FileTarget::OpenFailure::ReadOnlyFileSystem:
        return _("the file system is read-only");
    case FileTarget::OpenFailure::None:
    case FileTarget::OpenFailure::Other:
        break;
    }
    return {};
}

std::string TargetOpenWords(FileTarget::OpenFailure why) {
    const std::string reason = ReasonWords(why);
    return reason.empty() ? OutcomeWords(Outcome::TargetOpenFailed)
                          // TRANSLATORS: {0} is "cannot open the file for writing", {1} why.
                          : Fill(_("{0} ({1})"), {OutcomeWords(Outcome::TargetOpenFailed), reason});
}

std::string FailureWords(const Exception& failure) {
    return WithFullStop(Reworded(failure.Message()));
}

std::string Reworded(std::string_view english) {
    std::vector<std::string_view> fields;
    for (const Form& form : kForms) {
        fields.clear();
        if (!Match(form.id, english, fields)) {
            continue;
        }
        std::vector<std::string> values;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            values.emplace_back((form.nested >> i & 1) != 0  ? Reworded(fields[i])
                                : (form.lists >> i & 1) != 0 ? ListWords(fields[i])
                                                             : std::string(fields[i]));
        }
        values.resize(4);
        return Fill(_(form.id), {values[0], values[1], values[2], values[3]});
    }
    return std::string(english);
}

std::string ListWords(std::string_view english) {
    const std::size_t last = english.rfind(" or ");
    if (last == std::string_view::npos) {
        return std::string(english);
    }
    // TRANSLATORS: joins the last two names of a list, as in "floyd-steinberg or atkinson"; keep the spaces you
    // need around it.
    return std::string(english.substr(0, last)) + _(" or ") + std::string(english.substr(last + 4));
}

std::string PicturesRead(bool all) {
    std::vector<std::string_view> names;
    for (const ReaderRow& row : Readers()) {
        if (row.picture && row.ReadsPicture()) {
            names.push_back(row.name);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // TRANSLATORS: " and " joins the last two kinds of picture, as in "BMP and PNG"; ", " the others.
        text += (i == 0                  ? std::string()
                 : i + 1 == names.size() ? std::string(all ? _(" and ") : _(" or "))
                                         : _(", ")) +
                std::string(names[i]);
    }
    return text;
}

} // namespace dotforge::cli
