#include "Pipeline.h"

#include "core/io/targets.h"

namespace dotforge {

std::string SourceFileName;
std::string TargetFileName;
std::array<std::uint8_t, kBufferSize> PixelBuffer{};
std::array<std::uint8_t, kBufferSize> ModuleData{};
std::int32_t ImageWidth = 0;
std::int32_t ImageHeight = 0;
std::int32_t DataSize = 0;

ConvertReport ConvertCommand(Module module, Format format) {
    // Never waiting for a reader: a named pipe with none fails to open at once rather than freeze the window.
    FileTarget target(TargetFileName, FileTarget::PipeWait::Never);
    const ConvertReport report =
        ConvertWithReport(SourceFileName, module, format, ColourRequest{}, target, Workspace{PixelBuffer, ModuleData});
    // Kept once the picture was laid out; a refused or unreadable source leaves them as they were.
    if (report.outcome == Outcome::Converted || ConcernsTarget(report.outcome)) {
        ImageWidth = report.laidOut.width;
        ImageHeight = report.laidOut.height;
        DataSize = report.laidOut.Size();
    }
    return report;
}

} // namespace dotforge
