// The kinds of source files and paths Dotforge meets, each under a name that says what it is. The fuzzers'
// seed corpus is written from these lists (fuzz/make_seeds.cpp) and the tests run the fuzzers' invariants on
// them, so a kind of file added here is both a starting point for the fuzzers and an ordinary test case.
// The names are identifiers: they serve as test names and as file names.
#pragma once

#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/picture.h"
#include "core/write/listings.h"
#include "support/bmp_writer.h"
#include "support/png_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dotforge::testing {

struct NamedInput {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
inline void PrintTo(const NamedInput& input, std::ostream* os) {
    *os << input.name;
}

struct NamedPath {
    std::string name;
    std::string path;
};
inline void PrintTo(const NamedPath& path, std::ostream* os) {
    *os << path.name;
}

namespace named {

// A picture whose indices take many values and, scattered, 255: the one index the monochrome layout treats
// apart.
inline BmpLayout Patterned(std::uint32_t header, bool topDown, int width, int height, std::uint32_t colours = 0) {
    BmpLayout s = MakeLayout(header, topDown, width, height, colours);
    s.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 31 + y * 17) % 7 == 0 ? 255 : x * 5 + y); };
    return s;
}

// A 4 x 4 picture with the full colour table, which the broken files below start from.
inline BmpLayout Small() {
    return Patterned(40, false, 4, 4);
}

// A change to a picture's description, made before it is written.
using Change = void (*)(BmpLayout&);

inline std::vector<std::uint8_t> Changed(BmpLayout layout, Change change) {
    change(layout);
    return MakeBmp(layout);
}

inline std::vector<std::uint8_t> Text(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace named

inline std::vector<NamedInput> NamedPictures() {
    using named::Changed;
    using named::Patterned;
    using named::Small;
    std::vector<NamedInput> inputs;

    // Every header variant the reader knows in both row orders (the core header's height is unsigned, so it
    // has no top-down form), at sizes below, at and across a listing line and a page, with the full colour
    // table, one colour and a short table.
    for (const std::uint32_t header : {12u, 40u, 52u, 56u, 108u, 124u}) {
        for (const bool topDown : {false, true}) {
            if (header == 12 && topDown) {
                continue;
            }
            for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 9}}) {
                for (const std::uint32_t colours : {0u, 1u, 16u}) {
                    inputs.push_back({"Header" + std::to_string(header) + (topDown ? "TopDown_" : "BottomUp_") +
                                          std::to_string(w) + "x" + std::to_string(h) + "_Colours" +
                                          std::to_string(colours),
                                      MakeBmp(Patterned(header, topDown, w, h, colours))});
                }
            }
        }
    }

    // The size limits, each side on its own, and empty pictures; one colour keeps the largest files small.
    const std::pair<const char*, BmpLayout> sizes[] = {
        {"Largest320x200", Patterned(40, false, 320, 200, 1)},
        {"Largest320x200TopDownV5", Patterned(124, true, 320, 200, 1)},
        {"Largest320x200Core", Patterned(12, false, 320, 200, 1)},
        {"TooWide321x1", Patterned(40, false, 321, 1, 1)},
        {"TooHigh1x201", Patterned(40, false, 1, 201, 1)},
        {"TooHigh1x201TopDown", Patterned(40, true, 1, 201, 1)},
        {"TooLarge400x100", Patterned(40, false, 400, 100, 1)},
        {"ZeroWidth0x5", Patterned(40, false, 0, 5, 1)},
        {"ZeroHeight7x0", Patterned(40, false, 7, 0, 1)},
        {"LastPageOfTwoRows3x10", Patterned(40, false, 3, 10, 1)},
        {"LastPageOfTwoRows3x10TopDown", Patterned(40, true, 3, 10, 2)},
        {"FullPages16x9TopDown", Patterned(40, true, 16, 9, 1)},
        {"OneColourV3_33x1", Patterned(56, false, 33, 1, 1)},
    };
    for (const auto& [name, layout] : sizes) {
        inputs.push_back({name, MakeBmp(layout)});
    }

    // Pixels far behind the headers, beyond what the file reader takes in at its first read.
    for (const bool topDown : {false, true}) {
        std::vector<std::uint8_t> far = MakeBmp(Patterned(40, topDown, 64, 64, 1));
        const std::size_t offBits = 14 + 40 + 4;
        far.insert(far.begin() + offBits, 70 * 1024, 0xEE);
        Put32(far, 10, static_cast<std::uint32_t>(offBits + 70 * 1024));
        inputs.push_back({topDown ? "FarOffsetTopDown" : "FarOffset", std::move(far)});
    }

    // Refused with the 256-colour message: other depths, compressions and header sizes.
    for (const std::uint16_t bits : {1, 4, 16, 24, 32}) {
        BmpLayout s = Small();
        s.bitCount = bits;
        inputs.push_back({"Depth" + std::to_string(bits), MakeBmp(s)});
    }
    for (const std::uint32_t compression : {1u, 2u, 3u, 4u, 5u}) {
        BmpLayout s = Small();
        s.compression = compression;
        inputs.push_back({"Compression" + std::to_string(compression), MakeBmp(s)});
    }
    for (const std::uint32_t header : {16u, 20u, 39u, 64u}) {
        BmpLayout s = Small();
        s.headerSize = header;
        inputs.push_back({"UnknownHeader" + std::to_string(header), MakeBmp(s)});
    }

    // Cut short at every structure's edge: in the file header, the info header, the colour table, the rows.
    const std::vector<std::uint8_t> whole = MakeBmp(Small()); // 14 + 40 + 1024 + 16 bytes
    for (const std::size_t keep : {0, 1, 2, 10, 14, 16, 18, 30, 40, 53, 54, 100, 1077, 1078, 1090, 1092}) {
        inputs.push_back({"CutAfter" + std::to_string(keep),
                          std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep))});
    }

    // Headers that lie.
    const std::pair<const char*, named::Change> lies[] = {
        {"Planes0", [](auto& s) { s.planes = 0; }},
        {"Planes2", [](auto& s) { s.planes = 2; }},
        {"WidthNegative", [](auto& s) { s.rawWidth = -4; }},
        {"WidthHuge", [](auto& s) { s.rawWidth = 0x7FFFFFFF; }},
        {"HeightHuge", [](auto& s) { s.rawHeight = 0x7FFFFFFF; }},
        {"HeightHugeTopDown", [](auto& s) { s.rawHeight = -0x7FFFFFFF; }},
        {"HeightSmallest", [](auto& s) { s.rawHeight = std::numeric_limits<std::int32_t>::min(); }},
        {"WidthAndHeightHuge", [](auto& s) { s.rawWidth = s.rawHeight = 0x7FFFFFFF; }},
        {"Colours257", [](auto& s) { s.rawClrUsed = 257; }},
        {"ColoursAllOnes", [](auto& s) { s.rawClrUsed = 0xFFFFFFFF; }},
        {"Offset0", [](auto& s) { s.rawOffBits = 0; }},
        {"OffsetInsideTheHeaders", [](auto& s) { s.rawOffBits = 30; }},
        {"OffsetPastTheEnd", [](auto& s) { s.rawOffBits = 5000; }},
        {"OffsetAllOnes", [](auto& s) { s.rawOffBits = 0xFFFFFFFF; }},
    };
    for (const auto& [name, change] : lies) {
        inputs.push_back({std::string("Lie") + name, Changed(Small(), change)});
    }
    std::vector<std::uint8_t> fileSizeLie = whole;
    Put32(fileSizeLie, 2, 0xFFFFFFFF);
    inputs.push_back({"LieFileSize", std::move(fileSizeLie)});

    // PNG, told by its signature: each palette depth and 8-bit grey as the intake takes them, interlaced, a
    // picture in true colour and one too wide (refused), and files cut short in the header and in the data.
    const auto png = [](int colourType, int depth, std::uint32_t width, std::uint32_t height, bool interlaced) {
        PngLayout layout;
        layout.colourType = colourType;
        layout.bitDepth = depth;
        layout.width = width;
        layout.height = height;
        layout.interlaced = interlaced;
        return MakePng(layout);
    };
    for (const int depth : {1, 2, 4, 8}) {
        inputs.push_back({"PngPalette" + std::to_string(depth), png(PNG_COLOR_TYPE_PALETTE, depth, 17, 9, false)});
    }
    inputs.push_back({"PngGrey8", png(PNG_COLOR_TYPE_GRAY, 8, 17, 9, false)});
    inputs.push_back({"PngInterlaced", png(PNG_COLOR_TYPE_PALETTE, 8, 17, 9, true)});
    inputs.push_back({"PngRgb", png(PNG_COLOR_TYPE_RGB, 8, 3, 2, false)});
    inputs.push_back({"PngTooWide321x1", png(PNG_COLOR_TYPE_PALETTE, 8, 321, 1, false)});
    const std::vector<std::uint8_t> wholePng = png(PNG_COLOR_TYPE_PALETTE, 8, 3, 2, false);
    for (const std::size_t keep : {20, 60}) {
        inputs.push_back({"PngCutAfter" + std::to_string(keep),
                          std::vector<std::uint8_t>(wholePng.begin(), wholePng.begin() + static_cast<std::ptrdiff_t>(keep))});
    }

    // Not pictures at all.
    inputs.push_back({"TextFile", named::Text("hello, world.\n\n")});
    inputs.push_back({"TextSentence", named::Text("This is a plain text file, not a picture.\n")});
    return inputs;
}

inline std::vector<NamedPath> NamedPaths() {
    const std::string han = "\xE6\xBC\xA2"; // three bytes
    std::string longName;
    while (longName.size() < 300) {
        longName += han;
    }
    return {
        {"Empty", ""},
        {"UnixPath", "/home/pics/logo.bmp"},
        {"DrivePath", "C:\\pics\\logo.bmp"},
        {"OnlyLastExtension", "C:\\pics\\a.b.bmp"},
        {"DottedFolderNoExtension", "D:\\my.data\\logo"},
        {"NetworkPath", "\\\\server\\share\\pic.bmp"},
        {"OnlyAnExtension", "/pics/.bmp"},
        {"DotDot", "/pics/.."},
        {"DriveDotDot", "C:.."},
        {"Dot", "."},
        {"ColonElsewhere", "/a:b/c:d.bmp"},
        {"Wildcards", "/p/*?.bmp"},
        {"MultiByteNames", "/\xE5\x9C\x96\xE7\x89\x87.\xE7\x9B\xB8/\xE6\xA8\x99.bmp"},
        {"LongMultiByteName", "/" + std::string(150, 'f') + "/" + longName + ".bmp"},
        {"WholeCutAfterACharacter", "/" + std::string(100, 'd') + "/" + std::string(157, 'n') + han + ".bmp"},
        {"NameCutBeforeACharacter", std::string(254, 'x') + han + ".bmp"},
        {"NameCutBeforeACharacterNoExtension", std::string(254, 'x') + han},
        {"NameCutBeforeAFourByteCharacter", std::string(252, 'x') + "\xF0\x9F\x98\x80.bmp"},
        {"DirectoryCutBeforeACharacter", "/" + std::string(253, 'd') + han + "/n.bmp"},
        {"ExtensionCutBeforeACharacter", "/n." + std::string(253, 'e') + han},
        {"StrayContinuationAfterACharacterAtTheLimit", std::string(253, 'x') + "\xC3\xA9\x80.bmp"},
        {"WithinTheLimits", "C:/" + std::string(200, 'f') + "/" + std::string(40, 'n') + ".bitmap"},
        {"OnlyDots", std::string(300, '.')},
        {"OnlySeparators", "C:" + std::string(270, '/')},
        {"StrayContinuationBytes", std::string(258, 'a') + "\x80\x80\x80\x80"},
        {"FourByteCharacterAtTheLimit", std::string(259, 'a') + "\xF0\x9F\x98\x80"},
        {"DirectoryCut", "/" + std::string(256, 'd') + "/" + std::string(2, 'n')},
    };
}

// Listings as the writers make them, for sizes at and across a line of sixteen values and a page, and as an
// editor or another tool may leave them: some the reader takes, some it must refuse at the right place.
inline std::vector<NamedInput> NamedListings() {
    std::vector<NamedInput> inputs;
    struct Size {
        std::int32_t width, height, values;
    };
    for (const auto& [w, h, n] : {Size{0, 0, 0}, Size{1, 1, 1}, Size{3, 2, 6}, Size{16, 1, 16}, Size{17, 9, 153},
                                  Size{17, 9, 34}, Size{320, 200, 8000}}) {
        std::vector<std::uint8_t> values(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        const ModuleView data{w, h, values};
        const std::string size = std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(n);
        MemoryTarget c, asm_;
        WriteCArray(data, c);
        WriteAsmListing(data, asm_);
        inputs.push_back({"WrittenC" + size, c.Bytes()});
        inputs.push_back({"WrittenAsm" + size, asm_.Bytes()});
    }
    // Each panel module's data of a size whose rows pad, its name in the header.
    for (const ModuleRow& row : Modules()) {
        if (row.Indexed()) {
            continue;
        }
        std::vector<std::uint8_t> values(LaidOutSize(row.module, 13, 3));
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        WriteOptions options;
        options.module = row.module;
        MemoryTarget c, asm_;
        WriteCArray({13, 3, values}, c, options);
        WriteAsmListing({13, 3, values}, asm_, options);
        std::string name(row.cliName);
        std::replace(name.begin(), name.end(), '-', '_');
        inputs.push_back({"WrittenC_" + name, c.Bytes()});
        inputs.push_back({"WrittenAsm_" + name, asm_.Bytes()});
    }
    const std::pair<const char*, std::string_view> edited[] = {
        {"CLineFeeds", "const unsigned char PIC[3]={ /* 3 x 1 */ \n\n       0x12,0xAB,0xFF};"},
        {"CLowerCaseOtherName", "const unsigned char logo_1[3]={/* 3 x 1 */ 0x12,0xab,0xff,};"},
        {"CTabsEverywhere", "const\tunsigned\tchar\tPIC [ 2 ] = { /*2x1*/\t0x00 ,\t0x01 } ;"},
        {"CEmpty", "const unsigned char PIC[0]={ /* 0 x 0 */ };"},
        {"COneValueMissing", "const unsigned char PIC[3]={ /* 3 x 1 */ 0x12,0xAB};"},
        {"COneValueTooMany", "const unsigned char PIC[2]={ /* 2 x 1 */ 0x12,0xAB,0xFF};"},
        {"CValueTooLong", "const unsigned char PIC[1]={ /* 1 x 1 */ 0x100};"},
        {"CCutInAValue", "const unsigned char PIC[2]={ /* 2 x 1 */ 0x12,0x"},
        {"CWidth321", "const unsigned char PIC[1]={ /* 321 x 1 */ 0x00};"},
        {"CHeight201", "const unsigned char PIC[1]={ /* 1 x 201 */ 0x00};"},
        {"CSize64001", "const unsigned char PIC[64001]={ /* 320 x 200 */ 0x00};"},
        {"CSizeHuge", "const unsigned char PIC[99999999999999999999]={ /* 1 x 1 */ 0x00};"},
        {"CAsmValues", "const unsigned char PIC[1]={ /* 1 x 1 */ db 00h};"},
        {"CTextAfter", "const unsigned char PIC[1]={ /* 1 x 1 */ 0x00};\r\nint x;"},
        {"AsmLineFeedsLowerCase", "logo ; 2 x 1 (size: 2)\n\n db 0ah,ffh"},
        {"AsmManyDbLines", "PIC    ; 2 x 2 (size: 4) \r\n db 01h\r\n db 02h,03h\r\n db 04h"},
        {"AsmOneValueMissing", "PIC    ; 2 x 1 (size: 2) \r\n\r\n       db 12h"},
        {"AsmCValues", "PIC    ; 1 x 1 (size: 1) \r\n\r\n       db 0x12"},
        {"AsmCommaAtTheEnd", "PIC    ; 1 x 1 (size: 1) \r\n\r\n       db 12h,"},
        {"AsmNoSize", "PIC    ; 1 x 1 \r\n\r\n       db 12h"},
        {"CPanelWidth4097", "const unsigned char PIC[1]={ /* 4097 x 1 gray8 */ 0x00};"},
        {"CUnknownModule", "const unsigned char PIC[1]={ /* 1 x 1 rgb555 */ 0x00};"},
        {"CPanelPaddingSet", "const unsigned char PIC[2]={ /* 3 x 2 mono-rows-lsb */ 0xFF,0xF8};"},
        {"AsmIntelValues", "PIC    ; 2 x 1 gray8 (size: 2) \r\n\r\n       db 0ABh,0FFh"},
        {"AsmPanelSizeOfAnother", "PIC    ; 3 x 1 rgb565 (size: 3) \r\n\r\n       db 01h,02h,03h"},
        {"Empty", ""},
        {"OnlyWhitespace", " \r\n\t"},
        {"BinaryBytes", std::string_view("\x00\xFF\x12"
                                         "const",
                                         8)},
        {"NulInAValue", std::string_view("PIC ; 1 x 1 (size: 1) db 1\x00h", 28)},
    };
    for (const auto& [name, text] : edited) {
        inputs.push_back({std::string("Edited") + name, named::Text(text)});
    }
    return inputs;
}

} // namespace dotforge::testing
