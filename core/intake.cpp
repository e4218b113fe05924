#include "core/intake.h"

#include "core/bmp.h"
#include "core/state.h"

#include <cstring>

namespace dotforge {

bool LoadSourceImage(Reporter& ui) {
    // The source is closed again when this returns, before the target is ever opened.
    FileSource source(SourceFileName);
    return LoadSourceImage(ui, source);
}

bool LoadSourceImage(Reporter& ui, ByteSource& source) {
    const BmpPicture picture = ReadBmpHeaders(source);
    if (!picture.eightBit) {
        ui.ErrorBox(Message::NotEightBit);
        return false;
    }
    ImageWidth = picture.width;
    ImageHeight = picture.height;
    // Each side against its own limit: 400 x 100 is refused although it would fit the buffer.
    if (ImageWidth > kMaxWidth || ImageHeight > kMaxHeight) {
        ui.ErrorBox(Message::TooLarge);
        return false;
    }

    // Read the rows before touching PixelBuffer, so that a failing read leaves it as it was.
    const std::size_t area = static_cast<std::size_t>(picture.PixelAreaLength());
    const auto pixels = area > 0 ? source.Read(picture.pixelOffset, area) : std::span<const std::uint8_t>{};

    // Only the bytes past the picture need the 255 fill; the rows overwrite everything before them.
    const std::size_t width = static_cast<std::size_t>(ImageWidth);
    const std::size_t used = width * static_cast<std::size_t>(ImageHeight);
    std::memset(PixelBuffer.data() + used, 255, PixelBuffer.size() - used);
    const std::size_t stride = static_cast<std::size_t>(picture.stride);
    std::uint8_t* into = PixelBuffer.data();
    for (std::int32_t row = 0; row < ImageHeight; ++row) {
        const std::size_t stored = static_cast<std::size_t>(picture.topDown ? row : ImageHeight - 1 - row);
        if (width > 0) {
            std::memcpy(into, pixels.data() + stored * stride, width);
        }
        into += width;
    }
    return true;
}

} // namespace dotforge
