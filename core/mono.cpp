#include "core/mono.h"

#include "core/state.h"

namespace dotforge {

void PackMonoPages() {
    ModuleData.fill(0);
    PageCount = PagesFor(ImageHeight);
    const std::size_t width = static_cast<std::size_t>(ImageWidth);
    std::uint8_t* out = ModuleData.data();
    // Rows below the picture read the 255 fill and stay unlit. A full picture's last page ends exactly at
    // the end of PixelBuffer, since 200 is a multiple of 8.
    for (std::int32_t page = 0; page < PageCount; ++page) {
        const std::uint8_t* top = PixelBuffer.data() + static_cast<std::size_t>(page) * 8 * width;
        for (std::size_t column = 0; column < width; ++column) {
            std::uint8_t bits = 0;
            for (unsigned k = 0; k < 8; ++k) {
                bits |= static_cast<std::uint8_t>((top[k * width + column] != 255) << k);
            }
            *out++ = bits;
        }
    }
}

} // namespace dotforge
