// Writes the fuzzers' seed corpus with the tests' BMP writer: every header variant the reader knows in both row
// orders, short colour tables, the size limits, other depths and compressions, and broken files; and paths for
// SplitPath. The fuzzers start from these and find their way to everything in between.
//
// Usage: make_fuzz_seeds FOLDER   (writes FOLDER/bmp and FOLDER/path)
#include "support/bmp_writer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dotforge::testing::BmpSpec;
using dotforge::testing::MakeBmp;
using dotforge::testing::MakeSpec;

BmpSpec Small() {
    return MakeSpec(40, false, 4, 4);
}

class Corpus {
public:
    explicit Corpus(fs::path folder) : folder_(std::move(folder)) { fs::create_directories(folder_); }
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + (folder_ / name).string());
        }
        ++count;
    }
    void Put(const std::string& name, const std::string& text) {
        Put(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    int count = 0;

private:
    fs::path folder_;
};

void WritePictures(Corpus& corpus) {
    // The header variants in both row orders; the core header's height is unsigned, so it has no top-down form.
    for (const std::uint32_t header : {12u, 40u, 52u, 56u, 108u, 124u}) {
        for (const bool topDown : {false, true}) {
            if (header == 12 && topDown) {
                continue;
            }
            for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 9}}) {
                for (const std::uint32_t colours : {0u, 1u, 16u}) {
                    corpus.Put("h" + std::to_string(header) + (topDown ? "-topdown-" : "-bottomup-") +
                                   std::to_string(w) + "x" + std::to_string(h) + "-c" + std::to_string(colours) +
                                   ".bmp",
                               MakeBmp(MakeSpec(header, topDown, w, h, colours)));
                }
            }
        }
    }

    // The limits, with one colour so that the largest files stay small.
    const std::pair<const char*, BmpSpec> limits[] = {
        {"limit-320x200.bmp", MakeSpec(40, false, 320, 200, 1)},
        {"limit-320x200-topdown.bmp", MakeSpec(124, true, 320, 200, 1)},
        {"limit-core-320x200.bmp", MakeSpec(12, false, 320, 200, 1)},
        {"limit-321x1.bmp", MakeSpec(40, false, 321, 1, 1)},
        {"limit-1x201.bmp", MakeSpec(40, false, 1, 201, 1)},
        {"limit-400x100.bmp", MakeSpec(40, false, 400, 100, 1)},
        {"limit-0x5.bmp", MakeSpec(40, false, 0, 5, 1)},
        {"limit-7x0.bmp", MakeSpec(40, false, 7, 0, 1)},
        {"mono-3x10.bmp", MakeSpec(40, false, 3, 10, 1)},
        {"mono-16x9.bmp", MakeSpec(40, true, 16, 9, 1)},
    };
    for (const auto& [name, layout] : limits) {
        corpus.Put(name, MakeBmp(layout));
    }

    // Pixels far behind the headers, beyond what the file reader takes in at its first read.
    for (const bool topDown : {false, true}) {
        auto far = MakeBmp(MakeSpec(40, topDown, 64, 64, 1));
        const std::size_t offBits = 14 + 40 + 4;
        far.insert(far.begin() + offBits, 70 * 1024, 0xEE);
        dotforge::testing::Put32(far, 10, static_cast<std::uint32_t>(offBits + 70 * 1024));
        corpus.Put(topDown ? "far-offset-topdown.bmp" : "far-offset.bmp", far);
    }

    // Refused with the 256-colour message: other depths, compressions and header sizes.
    for (const std::uint16_t bits : {1, 4, 16, 24, 32}) {
        BmpSpec s = Small();
        s.bitCount = bits;
        corpus.Put("depth-" + std::to_string(bits) + ".bmp", MakeBmp(s));
    }
    for (const std::uint32_t compression : {1u, 2u, 3u, 4u, 5u}) {
        BmpSpec s = Small();
        s.compression = compression;
        corpus.Put("compression-" + std::to_string(compression) + ".bmp", MakeBmp(s));
    }
    for (const std::uint32_t header : {16u, 20u, 39u, 64u}) {
        BmpSpec s = Small();
        s.headerSize = header;
        corpus.Put("header-" + std::to_string(header) + ".bmp", MakeBmp(s));
    }

    // Broken: cut short at every structure's edge, and headers that lie.
    const auto whole = MakeBmp(Small());
    for (const std::size_t keep : {0, 1, 2, 10, 14, 16, 18, 30, 53, 54, 100, 1077, 1078, 1090}) {
        corpus.Put("cut-" + std::to_string(keep) + ".bmp",
                   std::vector<std::uint8_t>(whole.begin(), whole.begin() + keep));
    }
    const auto lie = [&](const std::string& name, void (*change)(BmpSpec&)) {
        BmpSpec s = Small();
        change(s);
        corpus.Put("lie-" + name + ".bmp", MakeBmp(s));
    };
    lie("planes-0", [](BmpSpec& s) { s.planes = 0; });
    lie("planes-2", [](BmpSpec& s) { s.planes = 2; });
    lie("width-negative", [](BmpSpec& s) { s.rawWidth = -4; });
    lie("width-huge", [](BmpSpec& s) { s.rawWidth = 0x7FFFFFFF; });
    lie("height-huge", [](BmpSpec& s) { s.rawHeight = 0x7FFFFFFF; });
    lie("height-huge-topdown", [](BmpSpec& s) { s.rawHeight = -0x7FFFFFFF; });
    lie("height-min", [](BmpSpec& s) { s.rawHeight = std::numeric_limits<std::int32_t>::min(); });
    lie("colours-257", [](BmpSpec& s) { s.rawClrUsed = 257; });
    lie("colours-all-ones", [](BmpSpec& s) { s.rawClrUsed = 0xFFFFFFFF; });
    lie("offset-0", [](BmpSpec& s) { s.rawOffBits = 0; });
    lie("offset-in-headers", [](BmpSpec& s) { s.rawOffBits = 30; });
    lie("offset-past-end", [](BmpSpec& s) { s.rawOffBits = 5000; });
    lie("offset-all-ones", [](BmpSpec& s) { s.rawOffBits = 0xFFFFFFFF; });
    auto sized = whole;
    dotforge::testing::Put32(sized, 2, 0xFFFFFFFF);
    corpus.Put("lie-file-size.bmp", sized);
    corpus.Put("text.bmp", std::string("This is a plain text file, not a picture.\n"));
}

void WritePaths(Corpus& corpus) {
    const std::string han = "\xE6\xBC\xA2"; // three bytes
    std::string longName;
    while (longName.size() < 300) {
        longName += han;
    }
    const std::string paths[] = {
        "/home/pics/logo.bmp",
        "C:\\pics\\logo.bmp",
        "C:\\pics\\a.b.bmp",
        "D:\\my.data\\logo",
        "\\\\server\\share\\pic.bmp",
        "/pics/.bmp",
        "/pics/..",
        "C:..",
        ".",
        "/a:b/c:d.bmp",
        "/p/*?.bmp",
        "/\xE5\x9C\x96\xE7\x89\x87.\xE7\x9B\xB8/\xE6\xA8\x99.bmp",
        "/" + std::string(150, 'f') + "/" + longName + ".bmp",
        "/" + std::string(100, 'd') + "/" + std::string(157, 'n') + han + ".bmp",
        std::string(254, 'x') + han + ".bmp",
        "C:/" + std::string(200, 'f') + "/" + std::string(40, 'n') + ".bitmap",
    };
    int i = 0;
    for (const std::string& path : paths) {
        corpus.Put("path-" + std::to_string(i++) + ".txt", path);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    try {
        Corpus pictures(fs::path(argv[1]) / "bmp");
        WritePictures(pictures);
        Corpus paths(fs::path(argv[1]) / "path");
        WritePaths(paths);
        std::cout << pictures.count << " pictures and " << paths.count << " paths in " << argv[1] << "\n";
    } catch (const std::exception& failure) {
        std::cerr << "make_fuzz_seeds: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
