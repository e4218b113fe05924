// Writes the photo-like picture of the README's conversion-by-colour pictures: 320 x 200 in true colour, as PNG.
#include "core/write/png_write.h"
#include "core/io/targets.h"
#include "support/photo.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dotforge_photo OUT.png\n");
        return 2;
    }
    dotforge::FileTarget target(argv[1]);
    const bool written = target.Open() && (dotforge::WritePngRgb(dotforge::testing::PhotoLike(320, 200), target),
                                           target.Finish());
    if (!written) {
        std::fprintf(stderr, "dotforge_photo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
