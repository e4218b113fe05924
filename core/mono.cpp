#include "core/mono.h"

#include "core/state.h"

#include <cstring>

namespace dotforge {

namespace {

// Sixteen columns side by side in one vector register (the compilers' generic vectors: SSE2 on x86-64, NEON
// on ARM, plain words elsewhere), so a page is packed with a handful of byte-wise operations per sixteen
// columns at every optimisation level, not only where the compiler happens to vectorise the plain loop.
using Columns = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kColumns = sizeof(Columns);

// Bit k in every lane.
constexpr Columns RowBit(unsigned k) {
    const auto b = static_cast<std::uint8_t>(1u << k);
    return Columns{b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b};
}

// The bytes of sixteen columns of one page: bit k lit when row k's index is not 255.
Columns PackColumns(const std::uint8_t* top, std::size_t width) {
    Columns bits{};
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k) {
        Columns row;
        std::memcpy(&row, top + k * width, kColumns);
        bits |= RowBit(k) & ~reinterpret_cast<Columns>(row == 255);
    }
    return bits;
}

std::uint8_t PackColumn(const std::uint8_t* top, std::size_t width) {
    std::uint8_t bits = 0;
    for (unsigned k = 0; k < 8; ++k) {
        bits |= static_cast<std::uint8_t>((top[k * width] != 255) << k);
    }
    return bits;
}

} // namespace

void PackMonoPages() {
    PageCount = PagesFor(ImageHeight);
    const std::size_t width = static_cast<std::size_t>(ImageWidth);
    const std::size_t size = static_cast<std::size_t>(PageCount) * width;
    // Every byte before size is written below; only the rest needs clearing.
    std::memset(ModuleData.data() + size, 0, ModuleData.size() - size);
    std::uint8_t* out = ModuleData.data();
    // Rows below the picture read the 255 fill and stay unlit. A full picture's last page ends exactly at
    // the end of PixelBuffer, since 200 is a multiple of 8.
    for (std::int32_t page = 0; page < PageCount; ++page, out += width) {
        const std::uint8_t* top = PixelBuffer.data() + static_cast<std::size_t>(page) * 8 * width;
        if (width < kColumns) {
            for (std::size_t column = 0; column < width; ++column) {
                out[column] = PackColumn(top + column, width);
            }
            continue;
        }
        // The last block is aligned to the right edge and may overlap the one before it; the overlapping
        // columns get the same bytes twice.
        for (std::size_t column = 0;; column += kColumns) {
            column = column + kColumns <= width ? column : width - kColumns;
            const Columns bits = PackColumns(top + column, width);
            std::memcpy(out + column, &bits, kColumns);
            if (column + kColumns == width) {
                break;
            }
        }
    }
}

} // namespace dotforge
