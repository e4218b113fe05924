// The three output formats of module data. The two text listings are ASCII, sixteen values a line, CR LF line
// ends, the last line without a line end.
#pragma once

#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/picture.h"

#include <string_view>

namespace dotforge {

// Whether `name` may name the array and the label: a C identifier of at most 63 characters, the length every C
// compiler tells apart, that is no keyword of C or GNU C and not reserved for the compiler (a leading "__", or '_'
// and a capital letter).
bool IsListingName(std::string_view name);

// The bytes as they are; there is no name in binary data.
void WriteBinary(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// const unsigned char NAME[N]={ /* W x H */ ... }; a panel module's data names the module after the size,
// /* W x H rgb565 */, and so does the Asm listing's header.
void WriteCArray(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// NAME    ; W x H (size: N) followed by db lines.
void WriteAsmListing(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

} // namespace dotforge
