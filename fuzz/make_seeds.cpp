// Writes the fuzzers' seed corpus: every named picture and every named path that the tests also check (see
// tests/support/named_inputs.h). The fuzzers start from these and find their way to everything in between.
//
// Usage: make_fuzz_seeds FOLDER   (writes FOLDER/bmp/NAME.bmp and FOLDER/path/NAME.txt)
#include "support/named_inputs.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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
        fs::create_directories(pictures);
        fs::create_directories(paths);
        const auto namedPictures = dotforge::testing::NamedPictures();
        for (const auto& [name, bytes] : namedPictures) {
            Put(pictures / (name + ".bmp"), reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        const auto namedPaths = dotforge::testing::NamedPaths();
        for (const auto& [name, path] : namedPaths) {
            Put(paths / (name + ".txt"), path.data(), path.size());
        }
        std::cout << namedPictures.size() << " pictures and " << namedPaths.size() << " paths in " << argv[1] << "\n";
    } catch (const std::exception& failure) {
        std::cerr << "make_fuzz_seeds: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
