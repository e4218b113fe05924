// The convert command, from the source file to the finished target file and the report to the user.
#pragma once

#include "core/output_stream.h"
#include "core/report.h"

#include <cstdint>

namespace dotforge {

// Intake and layout: loads SourceFileName and lays its indices out in ModuleData for the module, setting
// DataSize. False when the picture was refused (already reported). Loader failures leave as exceptions.
bool LoadAndLayOut(Reporter& ui, std::int32_t moduleKind);

// Lays the picture in PixelBuffer out for the module: a straight copy for index 0, the monochrome pages for
// every other index (-1 included).
void LayOut(std::int32_t moduleKind);

// Writes the first DataSize bytes of ModuleData in the format: raw for 2, the C array for 0, the Asm listing
// for every other index (-1 included).
void WriteOutput(OutputStream& stream, std::int32_t outputFormat);

// Writes and closes the opened target, then reports: the write-failure box when a write or the close
// failed, otherwise a beep and the success box.
void WriteAndReport(Reporter& ui, FileStream& target, std::int32_t outputFormat);

// The whole command on SourceFileName and TargetFileName. The target is opened only after the picture has
// been read completely and laid out, so a refused or unreadable source never creates or changes it, and a
// target that names the source itself is correct. A partly written file is never deleted.
void ConvertCommand(Reporter& ui, std::int32_t moduleKind, std::int32_t outputFormat);

} // namespace dotforge
