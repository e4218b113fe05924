// Writes the fuzzers' seed corpus: every named picture, listing and path that the tests also check (see
// tests/support/named_inputs.h). The fuzzers start from these and find their way to everything in between.
//
// Usage: make_fuzz_seeds FOLDER   (writes FOLDER/bmp/NAME.bmp, FOLDER/png/NAME.png, FOLDER/listing/NAME.txt and
//                                  FOLDER/path/NAME.txt)
#include "support/named_inputs.h"
#include "support/png_writer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Replaces the file whole and in binary mode, so the seed's bytes reach the disk without line-end
// translation. The folder must exist already, since an ofstream creates none. A failed open leaves
// the stream in a failed state and the write then does nothing, so the one test after it catches
// both cases.
void Put(const fs::path& file, const char* bytes, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    try {
        const fs::path pictures = fs::path(argv[1]) / "bmp", paths = fs::path(argv[1]) / "path";
        // Parents are created as needed and an existing folder is no error, so a second run
        // overwrites seeds of the same name and leaves other files alone.
        fs::create_directories(pictures);
        fs::create_directories(paths);
        const auto namedPictures = dotforge::testing::NamedPictures();
        for (const auto& [name, bytes] : namedPictures) {
            Put(pictures / (name + ".bmp"), reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        // Every accepted colour type and depth, interlaced too, and two refused ones; fuzz_png adds the signature
        // itself, so the seeds start after it.
        const fs::path pngs = fs::path(argv[1]) / "png";
        fs::create_directories(pngs);
        struct PngSeed {
            const char* name;
            int colourType, bitDepth;
            std::uint32_t width, height;
            bool interlaced;
        };
        // The sizes reach the edges of row packing: 13 pixels of 1 bit fill 2 bytes with 3 bits
        // spare, 7 of 2 bits leave 2 spare, 3 of 4 bits leave 4. At 5 x 3 the third interlace
        // pass, which starts at row 4, is empty.
        const PngSeed pngSeeds[] = {{"palette1", PNG_COLOR_TYPE_PALETTE, 1, 13, 5, false},
                                    {"palette2", PNG_COLOR_TYPE_PALETTE, 2, 7, 3, false},
                                    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, 3, 9, false},
                                    {"palette8", PNG_COLOR_TYPE_PALETTE, 8, 37, 21, false},
                                    {"palette8-interlaced", PNG_COLOR_TYPE_PALETTE, 8, 19, 13, true},
                                    {"grey8", PNG_COLOR_TYPE_GRAY, 8, 11, 9, false},
                                    {"grey8-interlaced", PNG_COLOR_TYPE_GRAY, 8, 5, 3, true},
                                    {"rgb", PNG_COLOR_TYPE_RGB, 8, 3, 2, false},
                                    {"grey16", PNG_COLOR_TYPE_GRAY, 16, 3, 2, false}};
        for (const PngSeed& seed : pngSeeds) {
            // A fresh layout for each seed, so fields not set here keep PngLayout's own defaults.
            dotforge::testing::PngLayout layout;
            layout.colourType = seed.colourType;
            layout.bitDepth = seed.bitDepth;
            layout.width = seed.width;
            layout.height = seed.height;
            layout.interlaced = seed.interlaced;
            const auto bytes = dotforge::testing::MakePng(layout);
            // Pointer and length both move by the signature's 8 bytes. Left in, it would stand
            // twice in what fuzz_png builds, and libpng would stop at the second. The seeds are
            // therefore not PNG files that a viewer opens.
            Put(pngs / (std::string(seed.name) + ".png"), reinterpret_cast<const char*>(bytes.data()) + 8,
                bytes.size() - 8);
        }
        const fs::path listings = fs::path(argv[1]) / "listing";
        fs::create_directories(listings);
        const auto namedListings = dotforge::testing::NamedListings();
        for (const auto& [name, bytes] : namedListings) {
            Put(listings / (name + ".txt"), reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        const auto namedPaths = dotforge::testing::NamedPaths();
        for (const auto& [name, path] : namedPaths) {
            // No line end is added: fuzz_split_path takes the whole input as the path, so a
            // newline would become part of it.
            Put(paths / (name + ".txt"), path.data(), path.size());
        }
        std::cout << namedPictures.size() << " pictures, " << namedListings.size() << " listings and "
                  << namedPaths.size() << " paths in " << argv[1] << "\n";
    } catch (const std::exception& failure) {
        // Seeds written before the failure stay in the folder. Exit code 1 tells this from wrong
        // usage, which gives 2.
        std::cerr << "make_fuzz_seeds: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
