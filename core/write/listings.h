// The main form's three output formats of module data. The two text listings are ASCII, sixteen values a line,
// CR LF line ends, the last line without a line end; the Asm listing's other syntaxes end every line.
#pragma once

#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/picture.h"
#include "core/write/names.h"

#include <string_view>

namespace dotforge {

// The bytes as they are; there is no name in binary data.
void WriteBinary(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// const unsigned char NAME[N]={ /* W x H */ ... }; a panel module's data names the module after the size,
// /* W x H rgb565 */, and so does the Asm listing's header.
void WriteCArray(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// NAME    ; W x H (size: N) followed by db lines, in the classic syntax. In NASM's, NAME: then db lines with a
// leading 0 before a value that starts with a letter (0ABh); in GNU as's, NAME: and a /* */ comment, then .byte
// lines (0xAB).
void WriteAsmListing(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

} // namespace dotforge
