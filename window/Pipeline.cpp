#include "Pipeline.h"

#include "core/convert.h"
#include "core/read/intake.h"
#include "core/write/layout.h"
#include "core/write/listings.h"
#include "core/io/targets.h"

namespace dotforge {

std::string SourceFileName;
std::string TargetFileName;
std::array<std::uint8_t, kBufferSize> PixelBuffer{};
std::array<std::uint8_t, kBufferSize> ModuleData{};
std::int32_t ImageWidth = 0;
std::int32_t ImageHeight = 0;
std::int32_t DataSize = 0;
std::int32_t PageCount = 0;

namespace {

Picture LoadedPicture() {
    return {ImageWidth, ImageHeight,
            {PixelBuffer.data(), static_cast<std::size_t>(ImageWidth) * static_cast<std::size_t>(ImageHeight)},
            {}};
}

ModuleView LaidOutData() {
    return {ImageWidth, ImageHeight, {ModuleData.data(), static_cast<std::size_t>(DataSize)}};
}

void Keep(const ModuleView& data) {
    DataSize = data.Size();
}

} // namespace

std::optional<Outcome> LoadSourceImage() {
    const LoadResult loaded = LoadPictureFile(SourceFileName, PixelBuffer);
    if (loaded.refusal != Outcome::NotEightBit) {
        ImageWidth = loaded.picture.width;
        ImageHeight = loaded.picture.height;
    }
    return loaded.refusal;
}

void PackMonoPages() {
    Keep(PackMonoPages(LoadedPicture(), ModuleData));
    PageCount = PagesFor(ImageHeight);
}

void LayOutModuleData(Module module) {
    if (module == Module::Mono) {
        PackMonoPages();
    } else {
        Keep(LayOut(LoadedPicture(), module, ModuleData));
    }
}

void WriteCArray(OutputStream& stream) {
    WriteCArray(LaidOutData(), stream);
}

void WriteAsmListing(OutputStream& stream) {
    WriteAsmListing(LaidOutData(), stream);
}

Outcome ConvertCommand(Module module, Format format) {
    if (const std::optional<Outcome> refusal = LoadSourceImage()) {
        return *refusal;
    }
    LayOutModuleData(module);
    // Never waiting for a reader: a named pipe with none fails to open at once rather than freeze the window.
    FileTarget target(TargetFileName, FileTarget::PipeWait::Never);
    return Deliver(LaidOutData(), format, target);
}

} // namespace dotforge
