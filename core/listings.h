// The two text listings of the first DataSize bytes of ModuleData: ASCII, sixteen values a line, CR LF line
// ends, the last line without a line end.
#pragma once

#include "core/output_stream.h"

namespace dotforge {

// const unsigned char PIC[N]={ /* W x H */ ... };
void WriteCArray(OutputStream& stream);

// PIC    ; W x H (size: N) followed by db lines.
void WriteAsmListing(OutputStream& stream);

} // namespace dotforge
