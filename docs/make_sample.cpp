// Writes the sample picture that the README's previews are made from: a 128 x 64 label in the way a panel's
// pictures are usually drawn, index 255 for the background and other indices for what lights up, with a
// colour table that makes it look right on screen too.
#include "core/write/bmp_write.h"
#include "core/io/targets.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 64;

// 5 x 7 letters, one row a string, '#' lit.
struct Glyph {
    char letter;
    std::array<std::string_view, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
};

std::array<std::uint8_t, kWidth * kHeight> g_pixels;

void Put(int x, int y, std::uint8_t index) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
        g_pixels[static_cast<std::size_t>(y * kWidth + x)] = index;
    }
}

// Each letter cell of the glyph drawn as a 2 x 2 block.
void Text(std::string_view text, int left, int top, std::uint8_t index) {
    for (const char letter : text) {
        for (const Glyph& glyph : kGlyphs) {
            if (glyph.letter != letter) {
                continue;
            }
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    if (glyph.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#') {
                        for (int d = 0; d < 4; ++d) {
                            Put(left + column * 2 + d % 2, top + row * 2 + d / 2, index);
                        }
                    }
                }
            }
        }
        left += 12;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample OUT.bmp\n");
        return 2;
    }
    g_pixels.fill(255);
    for (int x = 0; x < kWidth; ++x) { // a frame with rounded corners
        for (int y = 0; y < kHeight; ++y) {
            const bool edge = x == 1 || y == 1 || x == kWidth - 2 || y == kHeight - 2;
            const bool corner = (x < 3 || x > kWidth - 4) && (y < 3 || y > kHeight - 4);
            if (edge && !corner) {
                Put(x, y, 0);
            }
        }
    }
    Text("DOTFORGE", 17, 8, 0);
    for (int x = 8; x < kWidth - 8; ++x) { // a rule under the name, in the second colour
        Put(x, 26, 2);
    }
    for (int y = 0; y < 22; ++y) { // a bar chart: eight bars of rising height, in colour 1
        for (int bar = 0; bar < 8; ++bar) {
            const int height = 3 + bar * 19 / 7;
            if (21 - y < height) {
                for (int x = 0; x < 9; ++x) {
                    Put(12 + bar * 13 + x, 34 + y, 1);
                }
            }
        }
    }
    dotforge::ColourTable colours;
    colours.count = 256;
    colours.entries[0] = {0x20, 0x20, 0x20};
    colours.entries[1] = {0x2E, 0x86, 0xDE};
    colours.entries[2] = {0xE0, 0x6C, 0x1F};
    colours.entries[255] = {0xFF, 0xFF, 0xFF};
    const dotforge::Picture picture{kWidth, kHeight, g_pixels, colours};
    dotforge::FileTarget target(argv[1]);
    if (!target.Open()) {
        std::fprintf(stderr, "make_sample: cannot open %s\n", argv[1]);
        return 1;
    }
    dotforge::WriteBmp8(picture, target);
    if (!target.Finish()) {
        std::fprintf(stderr, "make_sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
