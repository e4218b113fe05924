// Module data as Intel HEX: the bytes from a base address, for the tools that program memory.
#pragma once

#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/picture.h"

#include <cstdint>
#include <string>

namespace dotforge {

// Data records of 16 bytes from WriteOptions::baseAddress on, none across a 64 KiB boundary, each boundary
// crossed (and a base address past the first 64 KiB) told by an extended linear address record; then the end
// record. Upper-case digits, CR LF line ends, as the format has been written from the start. Data that would run
// past the last address is no argument to pass (BaseAddressProblem tells it): std::invalid_argument.
void WriteIntelHex(const ModuleView& data, OutputStream& stream, const WriteOptions& options = {});

// Why `size` bytes cannot be written from `baseAddress`: it or the data's last byte lies past 0xFFFFFFFF, the last
// address Intel HEX reaches; "" when they fit.
std::string BaseAddressProblem(std::uint64_t baseAddress, std::uint64_t size);
// The same for the data and the options' base address, as the format's row asks it.
std::string IntelHexProblem(const ModuleView& data, const WriteOptions& options);

} // namespace dotforge
