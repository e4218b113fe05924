// Writes the pictures of the README's conversion-by-colour section, in true colour, as PNG: the photo-like picture
// (320 x 200), or with --ramp a ramp of greys (256 x 96: a smooth ramp above eight flat greys).
#include "core/write/png_write.h"
#include "core/io/targets.h"
#include "support/photo.h"

#include <cstdio>
#include <cstring>

namespace {

// Above, grey x in column x; below, eight bands of one grey each, 16 to 240, where the tone and the patterns that
// dithering draws on a flat area show best.
dotforge::RgbImage Ramp() {
    dotforge::RgbImage image;
    image.width = 256;
    image.height = 96;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto grey = static_cast<std::uint8_t>(y < 48 ? x : x / 32 * 32 + 16);
            image.rgb.insert(image.rgb.end(), {grey, grey, grey});
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    const bool ramp = argc == 3 && std::strcmp(argv[1], "--ramp") == 0;
    if (argc != 2 && !ramp) {
        std::fprintf(stderr, "usage: dotforge_photo [--ramp] OUT.png\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    dotforge::FileTarget target(path);
    const dotforge::RgbImage image = ramp ? Ramp() : dotforge::testing::PhotoLike(320, 200);
    const bool written = target.Open() && (dotforge::WritePngRgb(image, target), target.Finish());
    if (!written) {
        std::fprintf(stderr, "dotforge_photo: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
