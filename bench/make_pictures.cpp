// Writes COUNT different 320 x 200 8-bit pictures into FOLDER as pic0000.bmp ..., and beside each the bare
// block of its 64000 palette indices (pic0000.raw ...), top row first, for tools that take raw bytes.
#include "support/bmp_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures FOLDER COUNT\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    for (int n = 0; n < count; ++n) {
        // A pattern that differs for every picture and holds index 255, so the monochrome pages vary too.
        auto pixel = [n](int x, int y) {
            const unsigned v = static_cast<unsigned>(x * 7 + y * 13 + n * 31 + ((x ^ y) & n));
            return static_cast<std::uint8_t>(v % 5 == 0 ? 255 : v);
        };
        dotforge::testing::BmpLayout picture;
        picture.width = 320;
        picture.height = 200;
        picture.pixel = pixel;
        char name[32];
        std::snprintf(name, sizeof name, "/pic%04d", n);
        const auto bmp = dotforge::testing::MakeBmp(picture);
        std::ofstream bmpFile(folder + name + ".bmp", std::ios::binary);
        bmpFile.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        std::string raw(320 * 200, '\0');
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                raw[static_cast<std::size_t>(y * 320 + x)] = static_cast<char>(pixel(x, y));
            }
        }
        std::ofstream rawFile(folder + name + ".raw", std::ios::binary);
        rawFile.write(raw.data(), static_cast<std::streamsize>(raw.size()));
        bmpFile.close();
        rawFile.close();
        if (!bmpFile || !rawFile) {
            std::fprintf(stderr, "make_pictures: cannot write %s%s.bmp or .raw\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
