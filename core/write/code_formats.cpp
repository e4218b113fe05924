/*
 * Writes a module's converted bytes as source text: a C header, an XBM picture, a Python module or
 * a Rust file. Each writer derives its identifiers from the given name, puts the size ahead of the
 * values, lets AppendValueLines lay the values out by a per-format constant, and ends by flushing
 * its Chunk. The attribute check at the end belongs to the C header alone, whose declaration takes
 * a caller's text word for word.
 */
#include "core/write/code_formats.h"

#include "core/write/names.h"
#include "core/write/text_chunk.h"

#include <algorithm>
#include <string>

namespace dotforge {

namespace {

// As the listings: a longer name than any check takes is cut rather than let overrun a line.
constexpr std::size_t kLongestName = 63;

// `data` is a view into the caller's text, so that must outlive this object. It has no terminating
// zero of its own, hence the %.*s with Length() in the writers. It must stay declared before
// `upper`, which is built from it: members are initialised in declaration order.
struct Names {
    explicit Names(std::string_view name) : data(name.substr(0, kLongestName)), upper(UpperName(data)) {}
    std::string_view data; // the array's, the static's
    std::string upper;     // the constants' stem
    int Length() const { return static_cast<int>(data.size()); }
};

// "W x H module, N bytes": what every format's first comment says of its data.
std::string Summary(const ModuleView& data, Module module) {
    return std::to_string(data.width) + " x " + std::to_string(data.height) + " " + std::string(RowOf(module).cliName) +
           ", " + std::to_string(data.bytes.size()) + " bytes";
}

// A module's 16-bit pixels that go low byte first, which a header gives as words.
bool LittleEndianWords(Module module) {
    const Packing& packing = RowOf(module).packing;
    return packing.bitsPerPixel == 16 && !packing.highByteFirst;
}

constexpr ValueLines kHeaderBytes{12, "    ", ", ", ",", "\n", 1, HexUpper};
constexpr ValueLines kHeaderWords{8, "    ", ", ", ",", "\n", 2, HexWordLittleEndian};
constexpr ValueLines kXbmBytes{12, "    ", ", ", ",", "\n", 1, HexLower};
// Each line is a bytes literal of its own, so the values have no separator; Python joins the
// neighbouring literals inside the parentheses that WritePython puts round them.
constexpr ValueLines kPythonBytes{16, "    b\"", "", "\"", "\n", 1, HexEscaped};
constexpr ValueLines kRustBytes{12, "    ", ", ", ",", "\n", 1, HexUpper};

} // namespace

void WriteHeader(const ModuleView& data, OutputStream& stream, const WriteOptions& options) {
    const Names names(options.name);
    // Words need whole pairs: 10 bytes become 5 uint16_t, while 9 stay 9 uint8_t, so that no odd
    // last byte is lost. The array's type, its length and the line layout all follow this one
    // choice and must agree.
    const bool words = LittleEndianWords(options.module) && data.bytes.size() % 2 == 0;
    const std::size_t count = words ? data.bytes.size() / 2 : data.bytes.size();
    Chunk chunk(stream);
    AppendFormatted(chunk, "/* %s%s */\n", Summary(data, options.module).c_str(),
                    words ? " as little-endian 16-bit words" : "");
    const char* upper = names.upper.c_str();
    AppendFormatted(chunk, "#ifndef DOTFORGE_%s_H\n#define DOTFORGE_%s_H\n\n#include <stdint.h>\n\n", upper, upper);
    // The size is taken from the data, not from `count`, so it does not halve when the array is
    // given as words.
    AppendFormatted(chunk, "#define %s_WIDTH %d\n#define %s_HEIGHT %d\n#define %s_SIZE %d\n\n", upper, data.width,
                    upper, data.height, upper, data.Size());
    chunk.Append("static const ");
    // The attribute lands between "static const" and the element type, unaltered and unchecked
    // here; text that AttributeProblem objects to could break the declaration.
    if (!options.attribute.empty()) {
        chunk.Append(options.attribute);
        chunk.Append(" ");
    }
    if (count == 0) {
        // C takes no empty array; the byte that stands in is no part of the data.
        AppendFormatted(chunk, "%s %.*s[1] = {0}; /* no data: %s_SIZE is 0 */\n", words ? "uint16_t" : "uint8_t",
                        names.Length(), names.data.data(), upper);
    } else {
        AppendFormatted(chunk, "%s %.*s[%d] = {\n", words ? "uint16_t" : "uint8_t", names.Length(), names.data.data(),
                        static_cast<int>(count));
        AppendValueLines(chunk, data.bytes, words ? kHeaderWords : kHeaderBytes);
        chunk.Append("};\n");
    }
    AppendFormatted(chunk, "\n#endif /* DOTFORGE_%s_H */\n", upper);
    chunk.Flush();
}

// The bytes go out in the order and bit order they have, so the module must already be packed as
// XBM wants it, the leftmost pixel in the lowest bit.
void WriteXbm(const ModuleView& data, OutputStream& stream, const WriteOptions& options) {
    const Names names(options.name);
    Chunk chunk(stream);
    // Readers find the size by the first lines' "#define ..._width": nothing may come before them.
    AppendFormatted(chunk, "#define %.*s_width %d\n#define %.*s_height %d\nstatic unsigned char %.*s_bits[] = {\n",
                    names.Length(), names.data.data(), data.width, names.Length(), names.data.data(), data.height,
                    names.Length(), names.data.data());
    AppendValueLines(chunk, data.bytes, kXbmBytes);
    chunk.Append("};\n");
    chunk.Flush();
}

void WritePython(const ModuleView& data, OutputStream& stream, const WriteOptions& options) {
    const Names names(options.name);
    Chunk chunk(stream);
    AppendFormatted(chunk, "# %s\n", Summary(data, options.module).c_str());
    const std::string_view framebuf = RowOf(options.module).framebuf;
    if (!framebuf.empty()) {
        AppendFormatted(chunk,
                        "# MicroPython: framebuf.FrameBuffer(bytearray(%.*s), %s_WIDTH, %s_HEIGHT, framebuf.%.*s)\n",
                        names.Length(), names.data.data(), names.upper.c_str(), names.upper.c_str(),
                        static_cast<int>(framebuf.size()), framebuf.data());
    }
    AppendFormatted(chunk, "%s_WIDTH = %d\n%s_HEIGHT = %d\n", names.upper.c_str(), data.width, names.upper.c_str(),
                    data.height);
    // A bytes literal, which MicroPython keeps as it is (in flash, frozen), where bytes((...)) would build a tuple
    // of every value first.
    if (data.bytes.empty()) {
        // With no lines between them the parentheses below would make an empty tuple, not bytes.
        AppendFormatted(chunk, "%.*s = b\"\"\n", names.Length(), names.data.data());
    } else {
        AppendFormatted(chunk, "%.*s = (\n", names.Length(), names.data.data());
        AppendValueLines(chunk, data.bytes, kPythonBytes);
        chunk.Append(")\n");
    }
    chunk.Flush();
}

void WriteRust(const ModuleView& data, OutputStream& stream, const WriteOptions& options) {
    const Names names(options.name);
    Chunk chunk(stream);
    AppendFormatted(chunk, "// %s\n", Summary(data, options.module).c_str());
    AppendFormatted(chunk, "pub const %s_WIDTH: u32 = %d;\npub const %s_HEIGHT: u32 = %d;\n", names.upper.c_str(),
                    data.width, names.upper.c_str(), data.height);
    // Rust warns about a static that is not in upper case. A name equal to its upper-case form
    // needs no exception, so the line is left out.
    if (names.data != names.upper) {
        chunk.Append("#[allow(non_upper_case_globals)]\n");
    }
    // Rust checks the stated length against the list, so it must equal the number of bytes written
    // below. An empty list with length 0 is valid, which is why there is no separate case as in C.
    AppendFormatted(chunk, "pub static %.*s: [u8; %d] = [\n", names.Length(), names.data.data(), data.Size());
    AppendValueLines(chunk, data.bytes, kRustBytes);
    chunk.Append("];\n");
    chunk.Flush();
}

// Gives the first problem as a phrase to follow a subject, or an empty string when the text will
// do. The whole-text checks run first, so the scan below meets neither line ends nor other control
// characters.
std::string AttributeProblem(std::string_view text) {
    if (text.size() > 200) {
        return "is longer than 200 characters";
    }
    // Where char is signed, the byte 0xC3 is -61 and so below 0x20; `c >= 0` leaves it to the next
    // check, which has the fitting message.
    if (std::any_of(text.begin(), text.end(), [](char c) { return c < 0x20 && c >= 0; })) {
        return "holds a line end or another control character";
    }
    if (std::any_of(text.begin(), text.end(), [](char c) { return c < 0 || c == 0x7F; })) {
        return "holds a character outside printable ASCII";
    }
    // Holds the closers still awaited, so a closing character need only equal the last one. For
    // "a(b[0])" it grows to ")]" and empties again; in "a(4]" the ']' meets ')' and fails.
    std::string open; // the brackets not yet closed, innermost last
    char quote = 0;   // inside a string or character literal: its quote
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            // Skips the escaped character, so that \" does not end the literal. A backslash at the
            // very end leaves `quote` set, and the text is refused after the loop.
            if (c == '\\') {
                ++i;
            } else if (c == quote) {
                quote = 0;
            }
            // Brackets, semicolons and comment signs inside a literal are plain text and skip the
            // checks below.
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Only a pair counts: the single slash in "aligned(8/2)" passes.
        if (c == '/' && (next == '*' || next == '/')) {
            return "opens a comment, which would take the rest of the declaration";
        }
        if (c == ';' || c == '{' || c == '}') {
            return "holds ';', '{' or '}', which would end the declaration";
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            open.push_back(c == '(' ? ')' : ']');
        } else if (c == ')' || c == ']') {
            if (open.empty() || open.back() != c) {
                return "has unbalanced parentheses or brackets";
            }
            open.pop_back();
        }
    }
    if (quote != 0) {
        return "leaves a string or character literal open";
    }
    return open.empty() ? "" : "has unbalanced parentheses or brackets";
}

bool IsAttributeText(std::string_view text) {
    return AttributeProblem(text).empty();
}

} // namespace dotforge
