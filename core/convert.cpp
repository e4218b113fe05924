#include "core/convert.h"

#include "core/intake.h"
#include "core/listings.h"
#include "core/mono.h"
#include "core/state.h"

#include <cstring>

namespace dotforge {

void LayOut(std::int32_t moduleKind) {
    if (moduleKind == kColorModule) {
        DataSize = ImageWidth * ImageHeight;
        std::memcpy(ModuleData.data(), PixelBuffer.data(), static_cast<std::size_t>(DataSize));
    } else {
        PageCount = PagesFor(ImageHeight);
        DataSize = PageCount * ImageWidth;
        PackMonoPages();
    }
}

bool LoadAndLayOut(Reporter& ui, std::int32_t moduleKind) {
    if (!LoadSourceImage(ui)) {
        return false;
    }
    LayOut(moduleKind);
    return true;
}

void WriteOutput(OutputStream& stream, std::int32_t outputFormat) {
    if (outputFormat == kFormatBinary) {
        if (DataSize > 0) {
            stream.Write({ModuleData.data(), static_cast<std::size_t>(DataSize)});
        }
    } else if (outputFormat == kFormatC) {
        WriteCArray(stream);
    } else {
        WriteAsmListing(stream);
    }
}

void WriteAndReport(Reporter& ui, FileStream& target, std::int32_t outputFormat) {
    WriteOutput(target, outputFormat);
    if (!target.Close()) {
        ui.ErrorBox(Message::TargetWriteFailed);
        return;
    }
    ui.Beep();
    ui.InfoBox(Message::Converted);
}

void ConvertCommand(Reporter& ui, std::int32_t moduleKind, std::int32_t outputFormat) {
    if (!LoadAndLayOut(ui, moduleKind)) {
        return;
    }
    FileStream target;
    if (!target.Open(TargetFileName)) {
        ui.ErrorBox(Message::TargetOpenFailed);
        return;
    }
    WriteAndReport(ui, target, outputFormat);
}

} // namespace dotforge
