// The formats that drop module data into a program's sources: a C/C++ header, an X BitMap, a Python module and
// a Rust module. Each is ASCII in LF lines, opens with the picture's size, its module and its bytes, and names its
// identifiers after WriteOptions::name (held to the language's rules in names.h by whoever takes it from a user).
#pragma once

#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/picture.h"

#include <string>
#include <string_view>

namespace dotforge {

// An include guard, <stdint.h>, NAME_WIDTH, NAME_HEIGHT and NAME_SIZE (the bytes) with NAME in upper case, then
// static const uint8_t name[SIZE], which every translation unit that includes it may use. For rgb565 the array
// is of uint16_t words, half as many, each the value of its little-endian pair: on the little-endian machines
// that take the format, its memory holds the bytes as they are. WriteOptions::attribute stands before the type.
void WriteHeader(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// #define name_width, name_height and static unsigned char name_bits[]: the mono-rows-lsb layout is XBM's.
void WriteXbm(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// NAME_WIDTH, NAME_HEIGHT and name as a bytes literal; for a layout MicroPython's framebuf knows, a comment
// naming its format.
void WritePython(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// pub const NAME_WIDTH: u32, NAME_HEIGHT and pub static name: [u8; SIZE], allowed a name in lower case.
void WriteRust(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// Why a header's attribute text (PROGMEM, __attribute__((aligned(4)))) cannot stand in the array's declaration;
// "" when it can. It must keep to the declaration's line and leave the declaration whole: at most 200
// characters of printable ASCII, with its parentheses and brackets balanced and its string literals closed, and,
// outside them, no ';', '{' or '}' (which would end the declaration) and no comment ("/*", "//", which would
// take the rest of it).
std::string AttributeProblem(std::string_view text);
bool IsAttributeText(std::string_view text);

} // namespace dotforge
