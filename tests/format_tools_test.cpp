// Each output format read back by the tools of its own world, on a small picture of every module laid out by the
// core: the C/C++ header compiled by gcc and g++ into two translation units of one program that prints the bytes
// back, the Python module run by python3, the Rust module built by rustc, Intel HEX turned into binary by objcopy,
// the Asm listing assembled by NASM and GNU as, and XBM read by ImageMagick and Pillow as the same picture. What
// comes back must be the module's binary data, exactly. A case whose tool is not installed is skipped and says
// which it is; scripts/setup.sh test installs them all.
#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/write/panel_layout.h"
#include "support/colour_images.h"
#include "support/reference.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace dotforge::testing {
namespace {

// ---- The tools, as the build found them ("" where it did not).

struct Tool {
    const char* name;
    const char* path;
};
constexpr Tool kGcc{"gcc", DOTFORGE_GCC};
constexpr Tool kGxx{"g++", DOTFORGE_GXX};
constexpr Tool kPython{"python3", DOTFORGE_PYTHON3};
constexpr Tool kRustc{"rustc", DOTFORGE_RUSTC};
constexpr Tool kObjcopy{"objcopy", DOTFORGE_OBJCOPY};
constexpr Tool kObjdump{"objdump", DOTFORGE_OBJDUMP};
constexpr Tool kNasm{"nasm", DOTFORGE_NASM};
constexpr Tool kAs{"as (GNU)", DOTFORGE_AS};
constexpr Tool kConvert{"convert (ImageMagick)", DOTFORGE_CONVERT};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs a command in the folder; its standard output, or nothing with the failure (and what it said) recorded.
std::optional<std::string> RunIn(const std::filesystem::path& dir, const std::string& command) {
    const std::filesystem::path out = dir / "run.out", err = dir / "run.err";
    const int status = std::system(
        ("cd " + Quoted(dir.string()) + " && " + command + " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()))
            .c_str());
    if (status != 0) {
        ADD_FAILURE() << command << "\nexited with " << status << ":\n" << Text(ReadFile(err));
        return std::nullopt;
    }
    return Text(ReadFile(out));
}

// A python3 that has Pillow: the one on the PATH, or Debian's, for which python3-pil is installed.
std::optional<std::string> PythonWithPillow(const std::filesystem::path& dir) {
    for (const char* python : {DOTFORGE_PYTHON3, DOTFORGE_DEBIAN_PYTHON3}) {
        if (*python != '\0' &&
            std::system(
                ("cd " + Quoted(dir.string()) + " && " + Quoted(python) + " -c 'import PIL' 2>/dev/null").c_str()) ==
                0) {
            return python;
        }
    }
    return std::nullopt;
}

// ---- The pictures: each module's data of a small picture that shows its order (odd sides, a partial page or
// byte, every channel changing).

struct Data {
    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
    ModuleView View() const { return {width, height, bytes}; }
};

Data DataOf(Module module, std::int32_t width, std::int32_t height) {
    if (RowOf(module).Indexed()) {
        const Indices indices(width, height, [](int x, int y) {
            return static_cast<std::uint8_t>((x * 37 + y * 11) % 7 == 0 ? 255 : x * 19 + y);
        });
        std::vector<std::uint8_t> store(kBufferSize);
        const ModuleView view = LayOut(indices.Of(), module, PictureStore{store.data(), kBufferSize});
        return {view.width, view.height, {view.bytes.begin(), view.bytes.end()}};
    }
    const ColourImage image = Image(width, height, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 23 + y * 5), static_cast<std::uint8_t>(255 - x * 7 - y * 29),
                    static_cast<std::uint8_t>((x ^ y) * 41), 255};
    });
    return {width, height, LayOutPanel(image, module, PanelOptions{})};
}

// ---- The readers.

enum class Reader { Gcc, Gxx, Python, Rustc, Objcopy, Nasm, GnuAs, ImageMagick, Pillow };

struct Case {
    std::string name;
    Format format;
    Reader reader;
    Module module;
    std::int32_t width, height;
    std::string dataName; // the identifiers' stem
    WriteOptions options; // all but the name
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The program that includes the header in two translation units and writes the bytes of the array back.
constexpr const char* kHeaderMain = R"(#include "pic.h"
#include <stdio.h>
size_t other_size(void);
int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    FILE* out = fopen(argv[1], "wb");
    if (out == NULL || fwrite(NAME, 1, STEM_SIZE, out) != (size_t)STEM_SIZE || fclose(out) != 0) {
        return 1;
    }
    printf("%d %d %d %d %d\n%d\n", STEM_WIDTH, STEM_HEIGHT, STEM_SIZE, (int)sizeof NAME, (int)other_size(),
           (int)((uintptr_t)NAME % 4));
    return 0;
}
)";
constexpr const char* kHeaderOther = R"(#include "pic.h"
#include "pic.h"
#include <stddef.h>
size_t other_size(void);
size_t other_size(void) {
    return sizeof NAME;
}
)";
constexpr const char* kPythonMain = R"(import sys
sys.path.insert(0, ".")
import pic
with open(sys.argv[1], "wb") as out:
    out.write(pic.NAME)
print(pic.STEM_WIDTH, pic.STEM_HEIGHT, len(pic.NAME))
)";
constexpr const char* kRustMain = R"(mod pic;
fn main() {
    let out = std::env::args().nth(1).expect("the output file");
    std::fs::write(out, &pic::NAME[..]).expect("written");
    println!("{} {} {}", pic::STEM_WIDTH, pic::STEM_HEIGHT, pic::NAME.len());
}
)";
constexpr const char* kPillowRead = R"(import sys
from PIL import Image
image = Image.open(sys.argv[1])
print(image.format, image.mode, *image.size)
print("".join("1" if value else "0" for value in image.getdata()))
)";

std::string Replaced(std::string text, const std::string& name, const std::string& stem) {
    for (const auto& [from, to] : {std::pair{std::string("STEM"), stem}, std::pair{std::string("NAME"), name}}) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteFile(path, {text.begin(), text.end()});
}

// The file each format is written to.
const char* FileName(Format format, AsmSyntax syntax) {
    switch (format) {
    case Format::Header:
        return "pic.h";
    case Format::Python:
        return "pic.py";
    case Format::Rust:
        return "pic.rs";
    case Format::Ihex:
        return "pic.hex";
    case Format::Xbm:
        return "pic.xbm";
    case Format::Asm:
        return syntax == AsmSyntax::Gas ? "pic.s" : "pic.asm";
    default:
        return "pic.out";
    }
}

// Each pixel of mono-rows-lsb data lit or not, rows from the top, as "1" and "0": bit x % 8 of the row's byte
// x / 8.
std::string LitDots(const Data& data) {
    const std::size_t rowBytes = (static_cast<std::size_t>(data.width) + 7) / 8;
    std::string dots;
    for (std::int32_t y = 0; y < data.height; ++y) {
        for (std::int32_t x = 0; x < data.width; ++x) {
            dots += data.bytes[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] >> (x % 8) & 1
                        ? '1'
                        : '0';
        }
    }
    return dots;
}

class ReadBack : public TempDirTest, public ::testing::WithParamInterface<Case> {
protected:
    // Skips the case, naming the tool, where the build found none.
    bool Have(const Tool& tool) {
        if (*tool.path == '\0') {
            missing_ = std::string(tool.name) + " not found; scripts/setup.sh test installs it";
            return false;
        }
        return true;
    }
    std::string missing_;
};

TEST_P(ReadBack, ByItsOwnTool) {
    const Case& c = GetParam();
    const Data data = DataOf(c.module, c.width, c.height);
    WriteOptions options = c.options;
    options.name = c.dataName;
    MemoryTarget written;
    RowOf(c.format).write(data.View(), written, options);
    WriteFile(dir / FileName(c.format, options.asmSyntax), written.Bytes());
    const std::string name = c.dataName, stem = Upper(c.dataName);
    const std::string size = std::to_string(data.bytes.size());
    const std::string sizes = std::to_string(data.width) + " " + std::to_string(data.height) + " ";
    std::optional<std::string> said;
    switch (c.reader) {
    case Reader::Gcc:
    case Reader::Gxx: {
        const bool cxx = c.reader == Reader::Gxx;
        if (!Have(cxx ? kGxx : kGcc)) {
            GTEST_SKIP() << missing_;
        }
        WriteText(dir / "main.c", Replaced(kHeaderMain, name, stem));
        WriteText(dir / "other.c", Replaced(kHeaderOther, name, stem));
        said = RunIn(dir, Quoted(cxx ? kGxx.path : kGcc.path) + (cxx ? " -x c++ -std=c++17" : " -std=c99") +
                              " -Wall -Wextra -Wpedantic -Werror -o program main.c other.c && ./program back.bin");
        ASSERT_TRUE(said);
        // The sizes, the array's in both units, and where the attribute asks for it, the alignment.
        const std::size_t lineEnd = said->find('\n');
        EXPECT_EQ(said->substr(0, lineEnd), sizes + size + " " + size + " " + size);
        if (!c.options.attribute.empty()) {
            EXPECT_EQ(said->substr(lineEnd + 1), "0\n") << "the array is not aligned to 4 bytes";
        }
        break;
    }
    case Reader::Python:
        if (!Have(kPython)) {
            GTEST_SKIP() << missing_;
        }
        WriteText(dir / "main.py", Replaced(kPythonMain, name, stem));
        said = RunIn(dir, Quoted(kPython.path) + " -B main.py back.bin");
        EXPECT_EQ(said, sizes + size + "\n");
        break;
    case Reader::Rustc:
        if (!Have(kRustc)) {
            GTEST_SKIP() << missing_;
        }
        WriteText(dir / "main.rs", Replaced(kRustMain, name, stem));
        said = RunIn(dir, Quoted(kRustc.path) + " -D warnings --edition 2021 -o program main.rs && ./program back.bin");
        EXPECT_EQ(said, sizes + size + "\n");
        break;
    case Reader::Objcopy: {
        if (!Have(kObjcopy) || !Have(kObjdump)) {
            GTEST_SKIP() << missing_;
        }
        ASSERT_TRUE(RunIn(dir, Quoted(kObjcopy.path) + " -I ihex -O binary pic.hex back.bin"));
        // The bytes start where the base address says: the lowest section of what objdump reads.
        said = RunIn(dir, Quoted(kObjdump.path) + " -h -b ihex pic.hex");
        char vma[9];
        std::snprintf(vma, sizeof vma, "%08x", c.options.baseAddress);
        ASSERT_TRUE(said);
        EXPECT_NE(said->find(std::string("  ") + vma + "  " + vma), std::string::npos)
            << "no section at the base address " << vma << " in:\n"
            << *said;
        break;
    }
    case Reader::Nasm:
        if (!Have(kNasm)) {
            GTEST_SKIP() << missing_;
        }
        ASSERT_TRUE(RunIn(dir, Quoted(kNasm.path) + " -f bin -w+error=all -o back.bin pic.asm"));
        break;
    case Reader::GnuAs:
        if (!Have(kAs) || !Have(kObjcopy)) {
            GTEST_SKIP() << missing_;
        }
        ASSERT_TRUE(RunIn(dir, Quoted(kAs.path) + " --fatal-warnings -o pic.o pic.s && " + Quoted(kObjcopy.path) +
                                   " -O binary -j .text pic.o back.bin"));
        break;
    case Reader::ImageMagick: {
        if (!Have(kConvert)) {
            GTEST_SKIP() << missing_;
        }
        // Plain PBM: the size, then 1 for each dot in the foreground.
        said = RunIn(dir, Quoted(kConvert.path) + " pic.xbm -compress none pbm:-");
        ASSERT_TRUE(said);
        std::istringstream in(*said);
        std::string magic, dots, dot;
        int width = 0, height = 0;
        in >> magic >> width >> height;
        while (in >> dot) {
            dots += dot;
        }
        EXPECT_EQ(magic + " " + std::to_string(width) + " " + std::to_string(height),
                  "P1 " + std::to_string(data.width) + " " + std::to_string(data.height));
        EXPECT_EQ(dots, LitDots(data));
        return;
    }
    case Reader::Pillow: {
        const std::optional<std::string> python = PythonWithPillow(dir);
        if (!python) {
            GTEST_SKIP() << "no python3 with Pillow found; scripts/setup.sh test installs python3-pil";
        }
        WriteText(dir / "read.py", kPillowRead);
        // Pillow reads XBM as a picture of one bit a pixel, a set bit (XBM's foreground) 1.
        said = RunIn(dir, Quoted(*python) + " -B read.py pic.xbm");
        EXPECT_EQ(said, "XBM 1 " + sizes.substr(0, sizes.size() - 1) + "\n" + LitDots(data) + "\n");
        return;
    }
    }
    ASSERT_TRUE(std::filesystem::exists(dir / "back.bin")) << "nothing written back";
    EXPECT_EQ(ReadFile(dir / "back.bin"), data.bytes) << "the tool's bytes are not the module's data";
}

// Every module's picture through the header (both compilers), Python, Rust and Intel HEX; larger pictures across
// Intel HEX's 64 KiB boundaries from a high base address; the Asm listing's syntaxes on a few modules; XBM's one
// module on odd widths.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto add = [&](std::string name, Format format, Reader reader, Module module, std::int32_t width,
                         std::int32_t height, std::string dataName, AsmSyntax syntax = AsmSyntax::Classic,
                         std::string_view attribute = "", std::uint32_t base = 0) {
        Case c{name + "_" + std::string(RowOf(module).cliName),
               format,
               reader,
               module,
               width,
               height,
               std::move(dataName),
               {}};
        for (char& ch : c.name) {
            ch = ch == '-' ? '_' : ch;
        }
        c.options.module = module;
        c.options.asmSyntax = syntax;
        c.options.attribute = attribute;
        c.options.baseAddress = base;
        cases.push_back(std::move(c));
    };
    for (std::size_t i = 0; i < Modules().size(); ++i) {
        const Module module = Modules()[i].module;
        // Names in lower and in upper case, and the attribute, on every other module.
        const std::string name = i % 2 == 0 ? "pic" : "LOGO";
        const std::string_view attribute = i % 2 == 0 ? "__attribute__((aligned(4)))" : "";
        add("header_gcc", Format::Header, Reader::Gcc, module, 13, 11, name, AsmSyntax::Classic, attribute);
        add("header_gxx", Format::Header, Reader::Gxx, module, 13, 11, name, AsmSyntax::Classic, attribute);
        add("python", Format::Python, Reader::Python, module, 13, 11, name);
        add("rust", Format::Rust, Reader::Rustc, module, 13, 11, name);
        add("ihex", Format::Ihex, Reader::Objcopy, module, 13, 11, name);
    }
    add("ihex_past_64KiB_from_0x0800FFF0", Format::Ihex, Reader::Objcopy, Module::Rgb565, 200, 200, "PIC",
        AsmSyntax::Classic, "", 0x0800FFF0);
    add("ihex_past_64KiB_from_0x12345", Format::Ihex, Reader::Objcopy, Module::Rgb888, 150, 160, "PIC",
        AsmSyntax::Classic, "", 0x12345);
    for (const Module module : {Module::Mono, Module::Colour, Module::Gray4, Module::Rgb565}) {
        add("asm_nasm", Format::Asm, Reader::Nasm, module, 19, 13, "pic", AsmSyntax::Intel);
        add("asm_gas", Format::Asm, Reader::GnuAs, module, 19, 13, "pic", AsmSyntax::Gas);
    }
    for (const std::int32_t width : {1, 8, 13, 17}) {
        for (const Reader reader : {Reader::ImageMagick, Reader::Pillow}) {
            add(std::string(reader == Reader::Pillow ? "xbm_pillow_" : "xbm_imagemagick_") + std::to_string(width) +
                    "_wide",
                Format::Xbm, reader, Module::MonoRowsLsb, width, 5, "pic");
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadBack, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace dotforge::testing
