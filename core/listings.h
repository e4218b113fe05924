// The three output formats of module data. The two text listings are ASCII, sixteen values a line, CR LF line
// ends, the last line without a line end.
#pragma once

#include "core/output_stream.h"
#include "core/picture.h"

namespace dotforge {

// The bytes as they are.
void WriteBinary(const ModuleView& data, OutputStream& stream);

// const unsigned char PIC[N]={ /* W x H */ ... };
void WriteCArray(const ModuleView& data, OutputStream& stream);

// PIC    ; W x H (size: N) followed by db lines.
void WriteAsmListing(const ModuleView& data, OutputStream& stream);

} // namespace dotforge
