#include "core/prepare/colour_image.h"

#include "core/errors.h"
#include "core/read/forms.h"
#include "core/read/png.h"
#include "core/read/png_read.h"
#include "core/read/readers.h"

#include <algorithm>
#include <string_view>

namespace dotforge {

namespace {

constexpr std::size_t kMaxColours = 256;

PaletteRead Failed(std::string message) {
    return {std::nullopt, std::move(message)};
}

PaletteRead Read(const ColourTable& table) {
    return {table, {}};
}

std::string AtLine(std::size_t line, const std::string& message) {
    return "line " + std::to_string(line) + ": " + message;
}

// ---- text palettes ----------------------------------------------------------------------------------------

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && Blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && Blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The lines of a text file, numbered from 1, with LF or CR LF endings; a last line without an ending counts.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    bool Next(std::string_view& line) {
        if (rest_.empty()) {
            return false;
        }
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++number_;
        return true;
    }

    std::size_t Number() const { return number_; }

private:
    std::string_view rest_;
    std::size_t number_ = 0;
};

// A whole number from 0 to 255 at the start of `text`, digits only; `text` moves past it.
bool TakeValue(std::string_view& text, std::uint8_t& value) {
    std::size_t digits = 0;
    int number = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        number = std::min(number * 10 + (text[digits] - '0'), 1000); // stays past 255 once it is
        ++digits;
    }
    if (digits == 0 || number > 255) {
        return false;
    }
    value = static_cast<std::uint8_t>(number);
    text.remove_prefix(digits);
    return true;
}

// "R G B" at the start of a trimmed line, the values apart by spaces or tabs, followed by the end of the line or
// by a blank (before a colour's name, where the format has one).
bool TakeColour(std::string_view& text, Rgb& colour) {
    std::uint8_t* channels[] = {&colour.red, &colour.green, &colour.blue};
    for (std::size_t c = 0; c < 3; ++c) {
        if (c > 0) {
            if (text.empty() || !Blank(text.front())) {
                return false;
            }
            text = Trimmed(text);
        }
        if (!TakeValue(text, *channels[c])) {
            return false;
        }
    }
    return text.empty() || Blank(text.front());
}

const std::string kExpectedColour = "expected three values from 0 to 255 (red, green, blue)";

// A GIMP palette: "GIMP Palette", then a "Name:" and a "Columns:" line, comments from '#', blank lines, and one
// colour a line as "R G B" with the colour's name after it.
PaletteRead ReadGimp(Lines& lines) {
    ColourTable table;
    std::string_view line;
    while (lines.Next(line)) {
        line = Trimmed(line);
        if (line.empty() || line.front() == '#' || line.starts_with("Name:") || line.starts_with("Columns:")) {
            continue;
        }
        Rgb colour;
        if (!TakeColour(line, colour)) {
            return Failed(AtLine(lines.Number(), kExpectedColour + ", then the colour's name if it has one"));
        }
        if (table.count == kMaxColours) {
            return Failed(AtLine(lines.Number(), "a palette holds at most 256 colours"));
        }
        table.entries[table.count++] = colour;
    }
    if (table.count == 0) {
        return Failed("the GIMP palette holds no colours");
    }
    return Read(table);
}

// A JASC palette: "JASC-PAL", the version "0100", the number of colours, then exactly that many "R G B" lines.
PaletteRead ReadJasc(Lines& lines) {
    std::string_view line;
    if (!lines.Next(line) || Trimmed(line) != "0100") {
        return Failed(AtLine(2, "expected the JASC palette version 0100"));
    }
    std::string_view countText;
    std::size_t count = 0;
    if (lines.Next(countText)) {
        countText = Trimmed(countText);
        // Up to three digits, so that no count overflows on its way to being refused.
        if (!countText.empty() && countText.size() <= 3 &&
            std::all_of(countText.begin(), countText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            count = static_cast<std::size_t>(std::stoi(std::string(countText)));
        }
    }
    if (count < 1 || count > kMaxColours) {
        return Failed(AtLine(3, "expected the number of colours, from 1 to 256"));
    }
    ColourTable table;
    while (table.count < count) {
        if (!lines.Next(line)) {
            return Failed("the JASC palette names " + std::to_string(count) + " colours but holds only " +
                          std::to_string(table.count));
        }
        line = Trimmed(line);
        Rgb colour;
        if (!TakeColour(line, colour) || !line.empty()) {
            return Failed(AtLine(lines.Number(), kExpectedColour));
        }
        table.entries[table.count++] = colour;
    }
    while (lines.Next(line)) {
        if (!Trimmed(line).empty()) {
            return Failed(AtLine(lines.Number(),
                                 "the JASC palette names " + std::to_string(count) + " colours, but more follow"));
        }
    }
    return Read(table);
}

// ---- BMP --------------------------------------------------------------------------------------------------

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Only the headers and the colour table, as the format's documentation lays them out (BITMAPFILEHEADER, then
// BITMAPCOREHEADER or BITMAPINFOHEADER and its longer versions, then the table of RGBTRIPLE or RGBQUAD). The
// picture reader is no help here: it answers only for uncompressed pictures of 8 bits and insists on their pixel
// rows, where a palette may come from a picture of 1, 4 or 8 bits, compressed or not, whose pixels are never read.
PaletteRead ReadBmp(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFileHeaderSize = 14;
    constexpr std::size_t bfOffBits = 10;
    constexpr std::uint32_t kCoreHeaderSize = 12;
    constexpr std::size_t bcBitCount = 10;
    constexpr std::uint32_t kInfoHeaderSize = 40;
    constexpr std::size_t biBitCount = 14;
    constexpr std::size_t biClrUsed = 32;

    if (bytes.size() < kFileHeaderSize + 4) {
        return Failed("the BMP file ends inside its headers");
    }
    const std::uint64_t offBits = U32(bytes, bfOffBits);
    const std::uint32_t headerSize = U32(bytes, kFileHeaderSize);
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) {
        return Failed("the BMP file has a header of " + std::to_string(headerSize) + " bytes, of no known kind");
    }
    const bool core = headerSize == kCoreHeaderSize;
    if (bytes.size() < kFileHeaderSize + (core ? kCoreHeaderSize : kInfoHeaderSize)) {
        return Failed("the BMP file ends inside its headers");
    }
    const auto header = bytes.subspan(kFileHeaderSize);
    const std::uint32_t bitCount = U16(header, core ? bcBitCount : biBitCount);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) {
        return Failed("the BMP file has " + std::to_string(bitCount) +
                      " bits a pixel and no colour table; a palette comes from a picture of 1, 4 or 8 bits");
    }
    std::uint64_t colours = core ? 0 : U32(header, biClrUsed);
    if (colours > kMaxColours) {
        return Failed("the BMP file's colour table claims " + std::to_string(colours) +
                      " colours; a palette holds at most 256");
    }
    if (colours == 0) {
        colours = std::uint64_t{1} << bitCount;
    }
    // The table stands right behind the header, and the pixel rows at bfOffBits may cut it short, as they do for
    // the picture reader.
    const std::uint64_t entrySize = core ? 3 : 4;
    const std::uint64_t tableStart = kFileHeaderSize + std::uint64_t{headerSize};
    if (offBits < tableStart) {
        return Failed("the BMP file's pixels start inside its headers");
    }
    const std::uint64_t tableEnd = std::min(tableStart + colours * entrySize, offBits);
    if (bytes.size() < tableEnd) {
        return Failed("the BMP file ends inside its colour table");
    }
    ColourTable table;
    table.count = static_cast<std::size_t>((tableEnd - tableStart) / entrySize);
    if (table.count == 0) {
        return Failed("the BMP file has no colour table");
    }
    for (std::size_t i = 0; i < table.count; ++i) {
        const std::uint8_t* entry = bytes.data() + tableStart + i * entrySize; // blue, green, red
        table.entries[i] = Rgb{entry[2], entry[1], entry[0]};
    }
    return Read(table);
}

// ---- PNG --------------------------------------------------------------------------------------------------

struct PngPalette {
    bool palette = false;
    ColourTable table;
};

// The chunks up to the first of the image data, where PLTE stands, read with the pictures' own limits; no row is
// decoded, so any size will do. Under PngRead's error handling: nothing in this frame has a destructor.
void ReadPngInfo(png_structp png, png_infop info, void* context) {
    PngPalette& read = *static_cast<PngPalette*>(context);
    png_read_info(png, info);
    read.palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    png_colorp entries = nullptr;
    int count = 0;
    if (read.palette && png_get_PLTE(png, info, &entries, &count) == PNG_INFO_PLTE) {
        read.table.count = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kMaxColours)));
        for (std::size_t i = 0; i < read.table.count; ++i) {
            read.table.entries[i] = Rgb{entries[i].red, entries[i].green, entries[i].blue};
        }
    }
}

// A palette picture's PLTE; a true-colour picture's suggested palette (PLTE in an RGB file) is not its colours.
PaletteRead ReadPng(std::span<const std::uint8_t> bytes) {
    PngPalette read;
    SpanSource source(bytes);
    try {
        PngRead(source).Run(ReadPngInfo, &read);
    } catch (const EReadError&) {
        return Failed("the PNG file ends before its palette");
    } catch (const EInvalidGraphic&) {
        return Failed("the PNG file is damaged");
    }
    if (!read.palette) {
        return Failed("the PNG file is in grey or true colour and has no palette");
    }
    if (read.table.count == 0) {
        return Failed("the PNG file has an empty palette");
    }
    return Read(read.table);
}


// A UTF-8 byte order mark, as some editors write, is no part of the text.
std::string_view PaletteText(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return text;
}

// The text's first line, blanks around it dropped: what names the kind of a text palette.
std::string_view FirstLine(std::span<const std::uint8_t> bytes) {
    Lines lines(PaletteText(bytes));
    std::string_view first;
    return lines.Next(first) ? Trimmed(first) : std::string_view{};
}

// The lines after the first, for the reader of the kind it names.
template <PaletteRead (*read)(Lines&)> PaletteRead AfterFirstLine(std::span<const std::uint8_t> bytes) {
    Lines lines(PaletteText(bytes));
    std::string_view first;
    lines.Next(first);
    return read(lines);
}

} // namespace

bool IsGimpPalette(std::span<const std::uint8_t> start) {
    return FirstLine(start) == "GIMP Palette";
}

bool IsJascPalette(std::span<const std::uint8_t> start) {
    return FirstLine(start) == "JASC-PAL";
}

PaletteRead ReadGimpPalette(std::span<const std::uint8_t> bytes) {
    return AfterFirstLine<ReadGimp>(bytes);
}

PaletteRead ReadJascPalette(std::span<const std::uint8_t> bytes) {
    return AfterFirstLine<ReadJasc>(bytes);
}

PaletteRead ReadBmpPalette(std::span<const std::uint8_t> bytes) {
    return ReadBmp(bytes);
}

PaletteRead ReadPngPalette(std::span<const std::uint8_t> bytes) {
    return ReadPng(bytes);
}

PaletteRead ReadPalette(std::span<const std::uint8_t> bytes) {
    // Told by the content, as pictures are, through the table of kinds.
    if (const ReaderRow* kind = KindOf(bytes); kind != nullptr && kind->palette != nullptr) {
        return kind->palette(bytes);
    }
    if (PaletteText(bytes).empty()) {
        return Failed("the palette file is empty");
    }
    return Failed("not a palette: expected a GIMP palette, a JASC palette, or a BMP or PNG picture with a colour "
                  "table");
}

} // namespace dotforge
