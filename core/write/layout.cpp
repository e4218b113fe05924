#include "core/write/layout.h"

#include <algorithm>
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

// The bytes of sixteen columns of one full page: bit k lit when row k's index is not 255.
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

// One column of a page that has `rows` rows of the picture (8 but on a last, partial page); the rows below
// the picture are unlit.
std::uint8_t PackColumn(const std::uint8_t* top, std::size_t width, unsigned rows) {
    std::uint8_t bits = 0;
    for (unsigned k = 0; k < rows; ++k) {
        bits |= static_cast<std::uint8_t>((top[k * width] != 255) << k);
    }
    return bits;
}

} // namespace

ModuleView CopyIndices(const Picture& picture, PictureStore into) {
    if (!picture.indices.empty()) { // an empty picture's indices may have no address at all
        std::memcpy(into.data(), picture.indices.data(), picture.indices.size());
    }
    return {picture.width, picture.height, {into.data(), picture.indices.size()}};
}

ModuleView PackMonoPages(const Picture& picture, PictureStore into) {
    const std::int32_t pages = PagesFor(picture.height);
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t size = static_cast<std::size_t>(pages) * width;
    // Every byte before size is written below; only the rest needs clearing.
    std::memset(into.data() + size, 0, into.size() - size);
    std::uint8_t* out = into.data();
    for (std::int32_t page = 0; page < pages; ++page, out += width) {
        const std::uint8_t* top = picture.indices.data() + static_cast<std::size_t>(page) * 8 * width;
        const auto rows = static_cast<unsigned>(std::min<std::int32_t>(8, picture.height - page * 8));
        if (width < kColumns || rows < 8) {
            for (std::size_t column = 0; column < width; ++column) {
                out[column] = PackColumn(top + column, width, rows);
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
    return {picture.width, picture.height, {into.data(), size}};
}

bool HasUnlitIndex(const Picture& picture) {
    return std::find(picture.indices.begin(), picture.indices.end(), std::uint8_t{255}) != picture.indices.end();
}

} // namespace dotforge
