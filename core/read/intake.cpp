#include "core/read/intake.h"

#include "core/read/bmp.h"
#include "core/read/forms.h"
#include "core/read/readers.h"

#include <algorithm>
#include <cstring>

namespace dotforge {

namespace {

ColourTable ReadColourTable(ByteSource& source, const BmpPicture& bmp) {
    ColourTable table;
    table.count = bmp.tableEntries;
    if (table.count == 0) {
        return table;
    }
    const auto bytes = source.Read(bmp.tableOffset, table.count * bmp.tableEntrySize);
    for (std::size_t i = 0; i < table.count; ++i) {
        const std::uint8_t* entry = bytes.data() + i * bmp.tableEntrySize; // stored blue, green, red
        table.entries[i] = Rgb{entry[2], entry[1], entry[0]};
    }
    return table;
}

} // namespace

LoadResult LoadPicture(ByteSource& source, PictureStore pixels) {
    // By the first bytes, never the name: a PNG saved as .bmp is still read. Everything else goes to the BMP
    // reader, which says whether it is a bitmap at all.
    const ReaderRow* kind = KindOf(source);
    return (kind != nullptr && kind->indexed != nullptr ? kind->indexed : LoadBmp)(source, pixels);
}

LoadResult LoadBmp(ByteSource& source, PictureStore pixels) {
    const BmpPicture bmp = ReadBmpHeaders(source);
    LoadResult result;
    if (!bmp.eightBit) {
        result.refusal = Outcome::NotEightBit;
        return result;
    }
    Picture& picture = result.picture;
    picture.width = bmp.width;
    picture.height = bmp.height;
    // Each side against its own limit: 400 x 100 is refused although it would fit the store.
    if (picture.width > kMaxWidth || picture.height > kMaxHeight) {
        result.refusal = Outcome::TooLarge;
        return result;
    }
    picture.colours = ReadColourTable(source, bmp);

    // Read the rows before touching the store, so that a failing read leaves it as it was.
    const std::size_t area = static_cast<std::size_t>(bmp.PixelAreaLength());
    const auto rows = area > 0 ? source.Read(bmp.pixelOffset, area) : std::span<const std::uint8_t>{};

    // Only the bytes past the picture need the 255 fill; the rows overwrite everything before them.
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t used = width * static_cast<std::size_t>(picture.height);
    std::memset(pixels.data() + used, 255, pixels.size() - used);
    const std::size_t stride = static_cast<std::size_t>(bmp.stride);
    std::uint8_t* into = pixels.data();
    for (std::int32_t row = 0; row < picture.height; ++row) {
        const std::size_t stored = static_cast<std::size_t>(bmp.topDown ? row : picture.height - 1 - row);
        if (width > 0) {
            std::memcpy(into, rows.data() + stored * stride, width);
        }
        into += width;
    }
    picture.indices = {pixels.data(), used};
    return result;
}

LoadResult LoadPictureFile(const std::string& path, PictureStore pixels) {
    FileSource source(path);
    return LoadPicture(source, pixels);
}

} // namespace dotforge
