// The rules of the module data and the listings, written the plain way: one pixel, one formatted value at a
// time, exactly as the rule is said. The unit tests and the fuzz invariants compare the core against these and
// nothing else. They are meant to be read, not to be fast: they must never grow into a second implementation.
#pragma once

#include "core/kinds.h"
#include "core/picture.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge::testing {

// One value or header line as printf formats it.
template <typename... Args> std::string Printed(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

inline unsigned ByteAt(const ModuleView& data, int i) {
    return data.bytes[static_cast<std::size_t>(i)];
}

// The name as the identifiers' stem: in upper case for the constants beside the data.
inline std::string Upper(std::string_view name) {
    std::string upper;
    for (const char c : name) {
        upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return upper;
}

// The listings of the main form's formats name a panel module after the size: " rgb565".
inline std::string PanelNote(Module module) {
    return RowOf(module).Indexed() ? "" : " " + std::string(RowOf(module).cliName);
}

// const unsigned char NAME[N]={ /* W x H */ , a line end; then every sixteen values a new line (a line end and
// seven spaces), each value 0xHH followed by a comma but the very last; then };  and two spaces.
inline std::string ReferenceCArray(const ModuleView& data, const WriteOptions& options = {}) {
    const int n = data.Size();
    const std::string name(options.name);
    std::string text = Printed("const unsigned char %s[%d]={ /* %d x %d%s */ \r\n", name.c_str(), n, data.width,
                               data.height, PanelNote(options.module).c_str());
    for (int i = 0; i < n; ++i) {
        if (i % 16 == 0) {
            text += "\r\n       ";
        }
        const bool last = i == n - 1;
        text += Printed(last ? "0x%02X" : "0x%02X,", ByteAt(data, i));
    }
    return text + "};  ";
}

// Classic: NAME    ; W x H (size: N) , a line end; then every sixteen values a new line (a line end, seven spaces
// and "db "), each value HHh followed by a comma but the last of its line. Nothing after the last value.
// NASM's: "NAME:    ; W x H (size: N)" and CR LF, then lines of seven spaces, "db " and sixteen values HHh, with a 0
// before those from A0h, each line ending in CR LF. GNU as's: "NAME:    /* W x H (size: N) */" and LF, then lines
// of seven spaces, ".byte " and sixteen values 0xHH, each ending in LF.
inline std::string ReferenceAsmListing(const ModuleView& data, const WriteOptions& options = {}) {
    const int n = data.Size();
    const std::string name(options.name), note = PanelNote(options.module);
    if (options.asmSyntax == AsmSyntax::Classic) {
        std::string text = Printed("%s    ; %d x %d%s (size: %d) \r\n", name.c_str(), data.width, data.height,
                                   note.c_str(), n);
        for (int i = 0; i < n; ++i) {
            if (i % 16 == 0) {
                text += "\r\n       db ";
            }
            const bool lastOfLine = i % 16 == 15 || i == n - 1;
            text += Printed(lastOfLine ? "%02Xh" : "%02Xh,", ByteAt(data, i));
        }
        return text;
    }
    const bool intel = options.asmSyntax == AsmSyntax::Intel;
    const std::string lineEnd = intel ? "\r\n" : "\n";
    std::string text = Printed(intel ? "%s:    ; %d x %d%s (size: %d)" : "%s:    /* %d x %d%s (size: %d) */",
                               name.c_str(), data.width, data.height, note.c_str(), n) +
                       lineEnd;
    for (int i = 0; i < n; ++i) {
        text += i % 16 == 0 ? (intel ? "       db " : "       .byte ") : ",";
        const unsigned value = ByteAt(data, i);
        text += intel ? Printed(value >= 0xA0 ? "0%02Xh" : "%02Xh", value) : Printed("0x%02X", value);
        if (i % 16 == 15 || i == n - 1) {
            text += lineEnd;
        }
    }
    return text;
}

// What the first comment of the formats for programs says: "W x H module, N bytes".
inline std::string Summary(const ModuleView& data, Module module) {
    return Printed("%d x %d %s, %d bytes", data.width, data.height, std::string(RowOf(module).cliName).c_str(),
                   data.Size());
}

// Values on lines of `perLine`, each line four spaces, the values as `value` prints them with ", " between them,
// and "," and LF at its end.
inline std::string ValueLines(const std::vector<unsigned>& values, std::size_t perLine, const char* value) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += i % perLine == 0 ? "    " : ", ";
        text += Printed(value, values[i]);
        if (i % perLine == perLine - 1 || i + 1 == values.size()) {
            text += ",\n";
        }
    }
    return text;
}

inline std::vector<unsigned> Bytes(const ModuleView& data) {
    return {data.bytes.begin(), data.bytes.end()};
}

// The header: /* summary */, the guard DOTFORGE_NAME_H, <stdint.h>, NAME_WIDTH, NAME_HEIGHT and NAME_SIZE, then
// "static const ATTRIBUTE uint8_t name[N] = {" with twelve values 0xHH a line. For rgb565 uint16_t words, each
// byte pair low byte first, eight a line. No data: one 0 stands in.
inline std::string ReferenceHeader(const ModuleView& data, const WriteOptions& options = {}) {
    const std::string name(options.name), upper = Upper(options.name);
    const bool words = options.module == Module::Rgb565 && data.Size() % 2 == 0;
    std::vector<unsigned> values;
    for (int i = 0; i < data.Size(); i += words ? 2 : 1) {
        values.push_back(words ? ByteAt(data, i) + 256 * ByteAt(data, i + 1) : ByteAt(data, i));
    }
    std::string text = "/* " + Summary(data, options.module) + (words ? " as little-endian 16-bit words" : "") +
                       " */\n#ifndef DOTFORGE_" + upper + "_H\n#define DOTFORGE_" + upper +
                       "_H\n\n#include <stdint.h>\n\n";
    text += Printed("#define %s_WIDTH %d\n", upper.c_str(), data.width);
    text += Printed("#define %s_HEIGHT %d\n", upper.c_str(), data.height);
    text += Printed("#define %s_SIZE %d\n\n", upper.c_str(), data.Size());
    text += "static const " + (options.attribute.empty() ? "" : std::string(options.attribute) + " ") +
            (words ? "uint16_t " : "uint8_t ") + name;
    if (values.empty()) {
        text += "[1] = {0}; /* no data: " + upper + "_SIZE is 0 */\n";
    } else {
        text += Printed("[%d] = {\n", static_cast<int>(values.size())) +
                ValueLines(values, words ? 8u : 12u, words ? "0x%04X" : "0x%02X") + "};\n";
    }
    return text + "\n#endif /* DOTFORGE_" + upper + "_H */\n";
}

// #define name_width W, #define name_height H, static unsigned char name_bits[] = {, twelve values 0xhh a line,
// };.
inline std::string ReferenceXbm(const ModuleView& data, const WriteOptions& options = {}) {
    const std::string name(options.name);
    return Printed("#define %s_width %d\n#define %s_height %d\n", name.c_str(), data.width, name.c_str(),
                   data.height) +
           "static unsigned char " + name + "_bits[] = {\n" + ValueLines(Bytes(data), 12, "0x%02x") + "};\n";
}

// # summary, # the framebuf format where the module has one, NAME_WIDTH = W, NAME_HEIGHT = H, name = ( and lines of
// b"..." with sixteen \xHH each, then ); or name = b"" for no data.
inline std::string ReferencePython(const ModuleView& data, const WriteOptions& options = {}) {
    const std::string name(options.name), upper = Upper(options.name);
    std::string text = "# " + Summary(data, options.module) + "\n";
    if (const std::string_view framebuf = RowOf(options.module).framebuf; !framebuf.empty()) {
        text += "# MicroPython: framebuf.FrameBuffer(bytearray(" + name + "), " + upper + "_WIDTH, " + upper +
                "_HEIGHT, framebuf." + std::string(framebuf) + ")\n";
    }
    text += Printed("%s_WIDTH = %d\n%s_HEIGHT = %d\n", upper.c_str(), data.width, upper.c_str(), data.height);
    if (data.Size() == 0) {
        return text + name + " = b\"\"\n";
    }
    text += name + " = (\n";
    for (int i = 0; i < data.Size(); ++i) {
        text += i % 16 == 0 ? "    b\"" : "";
        text += Printed("\\x%02X", ByteAt(data, i));
        text += i % 16 == 15 || i + 1 == data.Size() ? "\"\n" : "";
    }
    return text + ")\n";
}

// // summary, pub const NAME_WIDTH: u32 = W; and NAME_HEIGHT, the lint allowed for a name with lower case letters,
// pub static name: [u8; N] = [ with twelve values 0xHH a line, ];.
inline std::string ReferenceRust(const ModuleView& data, const WriteOptions& options = {}) {
    const std::string name(options.name), upper = Upper(options.name);
    return "// " + Summary(data, options.module) + "\n" +
           Printed("pub const %s_WIDTH: u32 = %d;\npub const %s_HEIGHT: u32 = %d;\n", upper.c_str(), data.width,
                   upper.c_str(), data.height) +
           (name != upper ? "#[allow(non_upper_case_globals)]\n" : "") +
           Printed("pub static %s: [u8; %d] = [\n", name.c_str(), data.Size()) + ValueLines(Bytes(data), 12, "0x%02X") +
           "];\n";
}

// Intel HEX, one byte at a time: a record is ":", count, address, type, bytes and the checksum, in upper-case hex
// and CR LF. A data record takes the following bytes until it holds 16 or the next byte's address ends in 0000;
// before a byte whose upper 16 address bits differ from the last extended linear address record's (0 at the
// start), a type 04 record gives them. Then the end record.
inline std::string ReferenceIntelHex(const ModuleView& data, const WriteOptions& options = {}) {
    const auto record = [](unsigned address, unsigned type, const std::vector<unsigned>& bytes) {
        unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 255) + type;
        std::string text = Printed(":%02X%04X%02X", static_cast<unsigned>(bytes.size()), address, type);
        for (const unsigned byte : bytes) {
            text += Printed("%02X", byte);
            sum += byte;
        }
        return text + Printed("%02X\r\n", (256 - sum % 256) % 256);
    };
    std::string text;
    unsigned upper = 0;
    std::vector<unsigned> pending;
    unsigned pendingAddress = 0;
    const auto flush = [&] {
        if (!pending.empty()) {
            text += record(pendingAddress & 0xFFFF, 0, pending);
            pending.clear();
        }
    };
    for (int i = 0; i < data.Size(); ++i) {
        const std::uint32_t address = options.baseAddress + static_cast<std::uint32_t>(i);
        if (pending.size() == 16 || (address & 0xFFFF) == 0) {
            flush();
        }
        if (address >> 16 != upper) {
            upper = address >> 16;
            text += record(0, 4, {upper >> 8, upper & 255});
        }
        if (pending.empty()) {
            pendingAddress = address;
        }
        pending.push_back(ByteAt(data, i));
    }
    flush();
    return text + record(0, 1, {});
}

// What the format's writer must write for the data.
inline std::vector<std::uint8_t> ReferenceOutput(Format format, const ModuleView& data,
                                                 const WriteOptions& options = {}) {
    std::string text;
    switch (format) {
    case Format::C:
        text = ReferenceCArray(data, options);
        break;
    case Format::Asm:
        text = ReferenceAsmListing(data, options);
        break;
    case Format::Binary:
        return {data.bytes.begin(), data.bytes.end()};
    case Format::Header:
        text = ReferenceHeader(data, options);
        break;
    case Format::Xbm:
        text = ReferenceXbm(data, options);
        break;
    case Format::Ihex:
        text = ReferenceIntelHex(data, options);
        break;
    case Format::Python:
        text = ReferencePython(data, options);
        break;
    case Format::Rust:
        text = ReferenceRust(data, options);
        break;
    }
    return {text.begin(), text.end()};
}

// The line end of the format's text: CR LF for the main form's listings, the Asm listing in NASM's syntax and
// Intel HEX; LF for the rest; none for binary data.
inline std::string LineEnd(Format format, const WriteOptions& options = {}) {
    switch (format) {
    case Format::C:
    case Format::Ihex:
        return "\r\n";
    case Format::Asm:
        return options.asmSyntax == AsmSyntax::Gas ? "\n" : "\r\n";
    case Format::Binary:
        return "";
    case Format::Header:
    case Format::Xbm:
    case Format::Python:
    case Format::Rust:
        return "\n";
    }
    return "";
}

// One byte per column of each page of eight rows, pages from the top: the pixel in row y of column x is bit
// y % 8 of byte (y / 8) * width + x, lit unless its index is 255. Rows below the picture stay unlit.
inline std::vector<std::uint8_t> ReferenceMonoPages(const Picture& picture) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t pages = static_cast<std::size_t>((picture.height + 7) / 8);
    std::vector<std::uint8_t> bytes(pages * width, 0);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            if (picture.At(x, y) != 255) {
                bytes[static_cast<std::size_t>(y / 8) * width + static_cast<std::size_t>(x)] |=
                    static_cast<std::uint8_t>(1u << (y % 8));
            }
        }
    }
    return bytes;
}

// The module's data for the picture: the indices as they are for the 256-colour module.
inline std::vector<std::uint8_t> ReferenceLayout(Module module, const Picture& picture) {
    switch (module) {
    case Module::Colour:
        return {picture.indices.begin(), picture.indices.end()};
    case Module::Mono:
        return ReferenceMonoPages(picture);
    }
    return {};
}

} // namespace dotforge::testing
