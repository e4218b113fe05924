// The formats beyond the main form's three, and the Asm listing's other syntaxes: worked examples that pin the
// writers and the references alike, and the checks of names, attributes and base addresses the CLI refuses by.
#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/write/code_formats.h"
#include "core/write/intel_hex.h"
#include "core/write/names.h"
#include "support/reference.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace dotforge::testing {
namespace {

// Checks the text writers for code formats and Intel HEX against fixed expected output, then the
// rules that refuse bad names, attributes and base addresses. Small helpers build the options and
// bytes of each worked example. A parameterised test sends the example through the format's table
// row and through a separate reference, and compares both with the same literal. Larger sweeps
// over formats and modules have no literal and rest on the reference instead, which is sound only
// while the worked examples pin it. The refusal checks compare whole messages, where an empty
// message means the input is taken.
struct Worked {
    const char* name;
    Format format;
    WriteOptions options;
    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
    std::string expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a parameter would be printed as a dump of its raw bytes.
void PrintTo(const Worked& c, std::ostream* os) {
    *os << c.name;
}

WriteOptions Options(const char* name, Module module) {
    WriteOptions options(name);
    options.module = module;
    return options;
}
// Takes the options by value and hands back the changed copy, as the next two helpers do, so that
// calls nest inside the initialiser of an example: WithSyntax(Options("pic", Module::Gray4),
// AsmSyntax::Intel).
WriteOptions WithSyntax(WriteOptions options, AsmSyntax syntax) {
    options.asmSyntax = syntax;
    return options;
}
WriteOptions WithAttribute(WriteOptions options, const char* attribute) {
    options.attribute = attribute;
    return options;
}
WriteOptions From(WriteOptions options, std::uint32_t baseAddress) {
    options.baseAddress = baseAddress;
    return options;
}

// The cast keeps the low eight bits, so the values wrap from 0xFF to 0x00. Counting(13, 0xF4)
// gives 0xF4 to 0xFF in twelve bytes and then 0x00, which is the lone byte on the second line of
// the HeaderOfBytes example.
std::vector<std::uint8_t> Counting(std::size_t count, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// Copies byte for byte with no newline conversion, so a CR LF in the output stays visible to the
// comparison and a wrong line end fails the test.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class WorkedFormat : public ::testing::TestWithParam<Worked> {};

TEST_P(WorkedFormat, WriterAndReferenceGiveIt) {
    const Worked& c = GetParam();
    const ModuleView data{c.width, c.height, c.bytes};
    MemoryTarget out;
    // Goes through the format's table row instead of naming a writer, so each example also pins
    // which writer the table gives that format.
    RowOf(c.format).write(data, out, c.options);
    EXPECT_EQ(out.Text(), c.expected);
    // The reference is held to the literal and not to the writer's output. If both changed in the
    // same way they would still agree with each other, but not with the literal.
    EXPECT_EQ(Text(ReferenceOutput(c.format, data, c.options)), c.expected);
}

// Each example's name becomes the suffix of its test name, so it must be unique and made of
// letters, digits and underscores. The last byte of an Intel HEX record brings the record's sum to
// 0 modulo 256: in :0100100010DF the bytes 01, 00, 10, 00 and 10 add up to 0x21, and 0x100 - 0x21
// = 0xDF. In the example from 0xFFF8, 0x10000 - 0xFFF8 = 8 bytes fit before the boundary, so the
// first record holds eight of the ten.
INSTANTIATE_TEST_SUITE_P(
    Examples, WorkedFormat,
    ::testing::Values(
        // Thirteen bytes: a full line of twelve and one more.
        Worked{"HeaderOfBytes", Format::Header, Options("pic", Module::MonoRows), 13, 8, Counting(13, 0xF4),
               "/* 13 x 8 mono-rows, 13 bytes */\n"
               "#ifndef DOTFORGE_PIC_H\n#define DOTFORGE_PIC_H\n\n#include <stdint.h>\n\n"
               "#define PIC_WIDTH 13\n#define PIC_HEIGHT 8\n#define PIC_SIZE 13\n\n"
               "static const uint8_t pic[13] = {\n"
               "    0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,\n"
               "    0x00,\n"
               "};\n\n#endif /* DOTFORGE_PIC_H */\n"},
        // Each word the value of its pair, low byte first; rgb565be stays bytes, in the order sent.
        Worked{"HeaderOfWordsWithAttribute",
               Format::Header,
               WithAttribute(Options("Logo", Module::Rgb565), "__attribute__((aligned(4)))"),
               3,
               1,
               {0x1F, 0x00, 0x00, 0xF8, 0xE0, 0x07},
               "/* 3 x 1 rgb565, 6 bytes as little-endian 16-bit words */\n"
               "#ifndef DOTFORGE_LOGO_H\n#define DOTFORGE_LOGO_H\n\n#include <stdint.h>\n\n"
               "#define LOGO_WIDTH 3\n#define LOGO_HEIGHT 1\n#define LOGO_SIZE 6\n\n"
               "static const __attribute__((aligned(4))) uint16_t Logo[3] = {\n"
               "    0x001F, 0xF800, 0x07E0,\n"
               "};\n\n#endif /* DOTFORGE_LOGO_H */\n"},
        Worked{"HeaderOfBigEndianPixels",
               Format::Header,
               Options("PIC", Module::Rgb565Be),
               1,
               1,
               {0xF8, 0x00},
               "/* 1 x 1 rgb565be, 2 bytes */\n"
               "#ifndef DOTFORGE_PIC_H\n#define DOTFORGE_PIC_H\n\n#include <stdint.h>\n\n"
               "#define PIC_WIDTH 1\n#define PIC_HEIGHT 1\n#define PIC_SIZE 2\n\n"
               "static const uint8_t PIC[2] = {\n    0xF8, 0x00,\n};\n\n#endif /* DOTFORGE_PIC_H */\n"},
        Worked{"HeaderOfNoData",
               Format::Header,
               Options("pic", Module::Gray8),
               0,
               5,
               {},
               "/* 0 x 5 gray8, 0 bytes */\n"
               "#ifndef DOTFORGE_PIC_H\n#define DOTFORGE_PIC_H\n\n#include <stdint.h>\n\n"
               "#define PIC_WIDTH 0\n#define PIC_HEIGHT 5\n#define PIC_SIZE 0\n\n"
               "static const uint8_t pic[1] = {0}; /* no data: PIC_SIZE is 0 */\n\n#endif /* DOTFORGE_PIC_H */\n"},
        // 10 x 2 in rows of two bytes, the last six bits of each row padding.
        Worked{"XbmOfTwoRows",
               Format::Xbm,
               Options("icon", Module::MonoRowsLsb),
               10,
               2,
               {0x01, 0x02, 0xFF, 0x03},
               "#define icon_width 10\n#define icon_height 2\nstatic unsigned char icon_bits[] = {\n"
               "    0x01, 0x02, 0xff, 0x03,\n};\n"},
        Worked{"PythonWithFramebuf", Format::Python, Options("pic", Module::MonoRows), 9, 1, Counting(17, 0x90),
               "# 9 x 1 mono-rows, 17 bytes\n"
               "# MicroPython: framebuf.FrameBuffer(bytearray(pic), PIC_WIDTH, PIC_HEIGHT, framebuf.MONO_HLSB)\n"
               "PIC_WIDTH = 9\nPIC_HEIGHT = 1\npic = (\n"
               "    b\"\\x90\\x91\\x92\\x93\\x94\\x95\\x96\\x97\\x98\\x99\\x9A\\x9B\\x9C\\x9D\\x9E\\x9F\"\n"
               "    b\"\\xA0\"\n)\n"},
        // gray2's order is not framebuf's GS2_HMSB: no comment names one.
        Worked{"PythonWithoutFramebuf",
               Format::Python,
               Options("PIC", Module::Gray2),
               5,
               1,
               {0x1B, 0xC0},
               "# 5 x 1 gray2, 2 bytes\nPIC_WIDTH = 5\nPIC_HEIGHT = 1\nPIC = (\n    b\"\\x1B\\xC0\"\n)\n"},
        Worked{"PythonOfNoData",
               Format::Python,
               Options("pic", Module::Gray2),
               0,
               0,
               {},
               "# 0 x 0 gray2, 0 bytes\nPIC_WIDTH = 0\nPIC_HEIGHT = 0\npic = b\"\"\n"},
        Worked{"RustInLowerCase",
               Format::Rust,
               Options("pic", Module::Rgb332),
               2,
               1,
               {0xE0, 0x1C},
               "// 2 x 1 rgb332, 2 bytes\npub const PIC_WIDTH: u32 = 2;\npub const PIC_HEIGHT: u32 = 1;\n"
               "#[allow(non_upper_case_globals)]\npub static pic: [u8; 2] = [\n    0xE0, 0x1C,\n];\n"},
        Worked{"RustInUpperCase",
               Format::Rust,
               Options("PIC_2", Module::Mono),
               1,
               8,
               {0x81},
               "// 1 x 8 mono, 1 bytes\npub const PIC_2_WIDTH: u32 = 1;\npub const PIC_2_HEIGHT: u32 = 8;\n"
               "pub static PIC_2: [u8; 1] = [\n    0x81,\n];\n"},
        Worked{"RustOfNoData",
               Format::Rust,
               Options("PIC", Module::Mono),
               0,
               0,
               {},
               "// 0 x 0 mono, 0 bytes\npub const PIC_WIDTH: u32 = 0;\npub const PIC_HEIGHT: u32 = 0;\n"
               "pub static PIC: [u8; 0] = [\n];\n"},
        Worked{"IntelHexOfSeventeenBytes", Format::Ihex, Options("PIC", Module::Mono), 17, 8, Counting(17),
               ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
               ":0100100010DF\r\n"
               ":00000001FF\r\n"},
        // From 0xFFF8 the first record stops at the 64 KiB boundary and an extended address opens the next 64 KiB.
        Worked{"IntelHexAcrossSixtyFourKiB", Format::Ihex, From(Options("PIC", Module::Mono), 0xFFF8), 10, 1,
               Counting(10, 0xF0),
               ":08FFF800F0F1F2F3F4F5F6F765\r\n"
               ":020000040001F9\r\n"
               ":02000000F8F90D\r\n"
               ":00000001FF\r\n"},
        // A base address past the first 64 KiB is given before the first record.
        Worked{"IntelHexFromAHighBase",
               Format::Ihex,
               From(Options("PIC", Module::Rgb888), 0x08000010),
               1,
               1,
               {0xFF, 0x80, 0x00},
               ":020000040800F2\r\n:03001000FF80006E\r\n:00000001FF\r\n"},
        Worked{"IntelHexOfNoData", Format::Ihex, Options("PIC", Module::Mono), 0, 0, {}, ":00000001FF\r\n"},
        Worked{"AsmForNasm",
               Format::Asm,
               WithSyntax(Options("pic", Module::Gray4), AsmSyntax::Intel),
               3,
               1,
               {0x12, 0x9F, 0xA0},
               "pic:    ; 3 x 1 gray4 (size: 3)\r\n       db 12h,9Fh,0A0h\r\n"},
        Worked{"AsmForNasmOfSeventeen", Format::Asm, WithSyntax(Options("PIC", Module::Mono), AsmSyntax::Intel), 17, 1,
               Counting(17, 0xF0),
               "PIC:    ; 17 x 1 (size: 17)\r\n"
               "       db 0F0h,0F1h,0F2h,0F3h,0F4h,0F5h,0F6h,0F7h,0F8h,0F9h,0FAh,0FBh,0FCh,0FDh,0FEh,0FFh\r\n"
               "       db 00h\r\n"},
        Worked{"AsmForGnuAs",
               Format::Asm,
               WithSyntax(Options("pic", Module::Rgb565Be), AsmSyntax::Gas),
               1,
               1,
               {0xAB, 0x01},
               "pic:    /* 1 x 1 rgb565be (size: 2) */\n       .byte 0xAB,0x01\n"},
        Worked{"AsmForGnuAsOfNoData",
               Format::Asm,
               WithSyntax(Options("PIC", Module::Mono), AsmSyntax::Gas),
               0,
               0,
               {},
               "PIC:    /* 0 x 0 (size: 0) */\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The longest name every language takes, in every format and module: the lines that name it three times and
// more are as long as they come.
TEST(FormatNames, TheLongestNameFitsEveryFormat) {
    // 1 + 62 = 63 characters, the most a checked name may have; the table of names below has one
    // of 64 that is refused as too long.
    const std::string longest = "p" + std::string(62, 'x');
    // The same 40 bytes serve every module, though a 40 x 1 picture would not take 40 bytes in
    // each of them. The count is even, so it also splits into whole 16-bit words, 20 of them, for
    // a module whose header is written in words.
    const std::vector<std::uint8_t> bytes = Counting(40);
    for (const FormatRow& format : Formats()) {
        // A null takesName means the format puts no condition on the name. The assertion ends the
        // test at the first format that refuses, since comparing output for a refused name would
        // say nothing.
        ASSERT_TRUE(format.takesName == nullptr || format.takesName(longest)) << format.cliName;
        for (const ModuleRow& module : Modules()) {
            const WriteOptions options = Options(longest.c_str(), module.module);
            MemoryTarget out;
            format.write({40, 1, bytes}, out, options);
            // With every format paired with every module there are too many texts to spell out, so
            // the reference stands in for a literal. The message names the pair, as the loops
            // would otherwise hide which one failed.
            EXPECT_EQ(out.Text(), Text(ReferenceOutput(format.format, {40, 1, bytes}, options)))
                << format.cliName << ", " << module.cliName;
        }
    }
}

// ---- Names.

struct NameCase {
    const char* name;
    Format format;
    const char* problem; // "" when the format takes the name
};

// The refusals of each language, and names that look close to one but are taken.
const NameCase kNames[] = {
    {"pic", Format::C, ""},
    {"int", Format::C, "is taken by C or GNU C (a keyword, or a macro gcc and clang predefine)"},
    {"_Pic", Format::Asm, "is reserved for the compiler (a leading __, or _ and a capital letter)"},
    {"2pic", Format::C, "is not an identifier (letters, digits and _, not starting with a digit)"},
    {"pic-2", Format::Xbm, "is not an identifier (letters, digits and _, not starting with a digit)"},
    {"", Format::Rust, "is empty"},
    {"a123456789b123456789c123456789d123456789e123456789f123456789g123", Format::Header,
     "is longer than 63 characters"},
    {"a123456789b123456789c123456789d123456789e123456789f123456789g12", Format::Python, ""},
    {"class", Format::Header, "is a keyword of C++"},
    {"class", Format::C, ""},
    {"uint8_t", Format::Header,
     "is taken by <stdint.h> (int..._t, uint..._t, and INT... or UINT... ending in _MAX, _MIN, _C or _WIDTH)"},
    {"INT8_MAX", Format::Header,
     "is taken by <stdint.h> (int..._t, uint..._t, and INT... or UINT... ending in _MAX, _MIN, _C or _WIDTH)"},
    {"SIZE_MAX", Format::Header,
     "is taken by <stdint.h> (int..._t, uint..._t, and INT... or UINT... ending in _MAX, _MIN, _C or _WIDTH)"},
    {"int8", Format::Header, "makes a constant _WIDTH that <stdint.h> defines"},
    {"uint_least16", Format::Header, "makes a constant _WIDTH that <stdint.h> defines"},
    {"size", Format::Header, "makes a constant _WIDTH that <stdint.h> defines"},
    {"intro", Format::Header, ""},
    {"int128", Format::Header, ""},
    {"_a", Format::Header,
     "is reserved for the compiler in upper case, as the constants beside the array take it (_ and a letter)"},
    {"_a", Format::C, ""},
    {"_8x8", Format::Header, ""},
    {"None", Format::Python, "is a keyword of Python"},
    {"lambda", Format::Python, "is a keyword of Python"},
    {"__name__", Format::Python, "is one of Python's special names (__x__)"},
    {"__pic", Format::Python, ""},
    {"match", Format::Python, ""},
    {"fn", Format::Rust, "is a keyword of Rust (strict or reserved)"},
    {"Self", Format::Rust, "is a keyword of Rust (strict or reserved)"},
    {"gen", Format::Rust, "is a keyword of Rust (strict or reserved)"},
    {"_", Format::Rust, "is _, which Rust takes for no name"},
    {"union", Format::Rust, ""},
    {"int", Format::Rust, ""},
    {"not a name", Format::Binary, ""},
    {"not a name", Format::Ihex, ""},
};

// Compares the full text, so rewording a message means changing the table too. The same name can
// differ by format: _a is taken in C, but the header also makes constants from its upper case, and
// _A begins with an underscore and a capital. Likewise int8 would make INT8_WIDTH, which
// <stdint.h> defines, while int128 makes a constant that it does not define and is taken.
TEST(FormatNames, EachLanguageSaysWhyItRefusesAName) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(NameProblem(c.format, c.name), c.problem) << c.name << " as " << RowOf(c.format).cliName;
    }
}

// The table's check and the text never disagree, for every format and every name above.
TEST(FormatNames, EveryRowsCheckAgreesWithItsText) {
    // Runs each name against every format, not just the one it is listed with, so a rule added to
    // the text but not to the row's check, or the other way round, shows up here.
    for (const FormatRow& format : Formats()) {
        for (const NameCase& c : kNames) {
            const bool taken = NameProblem(format.format, c.name).empty();
            // A row without a check takes any name, so its text must be empty for every name in
            // the table, the empty name and "not a name" included.
            EXPECT_EQ(format.takesName == nullptr || format.takesName(c.name), taken)
                << c.name << " as " << format.cliName;
        }
        // The default name has to pass in every format as well, so a new format or a stricter rule
        // that refuses it fails here.
        EXPECT_TRUE(format.takesName == nullptr || format.takesName(kDefaultName)) << format.cliName;
    }
}

// ---- The header's attribute.

TEST(HeaderAttribute, TextThatKeepsTheDeclarationWholeIsTaken) {
    // Some cases are there for what a simpler check would miss. In __attribute__)( the counts
    // match but the closing parenthesis comes first. In [[gnu::aligned(4])] the counts match too,
    // but a bracket closes while a parenthesis is still open, so the kinds must nest. In the last
    // case the quote is never closed, so the parentheses after it belong to the literal, and the
    // open literal is what gets reported.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"", ""},
        {"PROGMEM", ""},
        {"__attribute__((aligned(4)))", ""},
        {"__attribute__((section(\".rodata;{pic}\")))", ""}, // inside a string, ';' and braces end nothing
        {"[[gnu::aligned(4)]]", ""},
        {"PROGMEM\n#include <x>", "holds a line end or another control character"},
        {"PROGMEM\t", "holds a line end or another control character"},
        {"\xC3\xA9", "holds a character outside printable ASCII"},
        {"\x7F", "holds a character outside printable ASCII"},
        {"x; int y", "holds ';', '{' or '}', which would end the declaration"},
        {"{", "holds ';', '{' or '}', which would end the declaration"},
        {"PROGMEM /* fast */", "opens a comment, which would take the rest of the declaration"},
        {"PROGMEM // fast", "opens a comment, which would take the rest of the declaration"},
        {"__attribute__((aligned(4))", "has unbalanced parentheses or brackets"},
        {"__attribute__)(", "has unbalanced parentheses or brackets"},
        {"[[gnu::aligned(4])]", "has unbalanced parentheses or brackets"},
        {"__attribute__((section(\".data)))", "leaves a string or character literal open"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AttributeProblem(c.text), c.problem) << c.text;
        // The yes-or-no form has to agree with the text for the same input: true exactly when the
        // message is empty.
        EXPECT_EQ(IsAttributeText(c.text), std::string(c.problem).empty()) << c.text;
    }
    // The limit is inclusive: 200 characters are taken and 201 refused. Plain letters break no
    // other rule, so length alone decides.
    EXPECT_EQ(AttributeProblem(std::string(200, 'A')), "");
    EXPECT_EQ(AttributeProblem(std::string(201, 'A')), "is longer than 200 characters");
}

// ---- Intel HEX's addresses.

TEST(IntelHexAddresses, DataMustEndByTheLastAddress) {
    EXPECT_EQ(BaseAddressProblem(0, 0), "");
    // 2^32 bytes from address 0 end exactly at 0xFFFFFFFF, so this is the largest size that fits.
    // The size has to be 64 bits wide to express it.
    EXPECT_EQ(BaseAddressProblem(0, std::uint64_t{1} << 32), "");
    EXPECT_EQ(BaseAddressProblem(0xFFFFFFFF, 1), "");
    // The second byte would land on 0x100000000. The highest base that works is 0x100000000 - 2 =
    // 0xFFFFFFFE, the one the message offers.
    EXPECT_EQ(BaseAddressProblem(0xFFFFFFFF, 2),
              "the 2 bytes from the base address 0xFFFFFFFF run past 0xFFFFFFFF, the last address Intel HEX "
              "reaches: take a base address of at most 0xFFFFFFFE");
    // Cut to 32 bits this size would be 1 and would seem to fit at 0x10, so the case shows that
    // the whole 64-bit count is used.
    EXPECT_EQ(BaseAddressProblem(0x10, (std::uint64_t{1} << 32) + 1),
              "the 4294967297 bytes from the base address 0x00000010 run past 0xFFFFFFFF, the last address Intel HEX "
              "reaches: take a base address of at most 0x00000000");
    // A base past the last address is refused even with no bytes to place, and with a message of
    // its own about the base.
    EXPECT_EQ(BaseAddressProblem(std::uint64_t{1} << 32, 0),
              "the base address 0x100000000 is past 0xFFFFFFFF, the last address Intel HEX reaches");

    const std::vector<std::uint8_t> bytes = Counting(16);
    MemoryTarget out;
    // The sixteen bytes end exactly at 0xFFFFFFFF, so this is the highest base the writer can take
    // for them.
    WriteIntelHex({4, 4, bytes}, out, From(WriteOptions{}, 0xFFFFFFF0));
    // The upper half of the address, 0xFFFF, goes into the extended record and the lower half,
    // 0xFFF0, into the data record. Reaching the end of the address space exactly opens no further
    // extended record.
    EXPECT_EQ(out.Text(), ":02000004FFFFFC\r\n:10FFF000000102030405060708090A0B0C0D0E0F89\r\n:00000001FF\r\n");
    // One address higher, the last byte would lie at 0xFFFFFFF1 + 15 = 0x100000000. The writer
    // checks this itself and throws, so a caller that skips BaseAddressProblem gets no wrapped
    // addresses.
    EXPECT_THROW(WriteIntelHex({4, 4, bytes}, out, From(WriteOptions{}, 0xFFFFFFF1)), std::invalid_argument);
}

// Every 64 KiB boundary from address 0 takes its extended address record, and the records' checksums bring each
// line's sum to 0.
TEST(IntelHexAddresses, EachBoundaryCrossedIsTold) {
    // 196613 bytes: three full blocks of 64 KiB and five bytes more, so that data follows the
    // third boundary and its record is needed too. Starting at 7 keeps each byte different from
    // the low byte of its address, so a mix-up of the two would show.
    const std::vector<std::uint8_t> bytes = Counting(3 * 65536 + 5, 7);
    MemoryTarget out;
    // Width and height can be 0 because Intel HEX records carry only addresses and bytes, not the
    // picture's size.
    const ModuleView data{0, 0, bytes};
    WriteIntelHex(data, out);
    const std::string text = out.Text();
    EXPECT_EQ(text, Text(ReferenceOutput(Format::Ihex, data)));
    std::vector<std::string> extended;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        // Must stop the test, not just record a failure: with no line end found, end + 2 would
        // wrap round to 1 and the loop would start over near the beginning of the text.
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        unsigned sum = 0;
        // Starts at 1 to skip the colon, then reads two hex digits a step, the checksum included.
        // For :00000001FF the sum is 0x01 + 0xFF = 0x100, which is 0 modulo 256.
        for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
            sum += static_cast<unsigned>(std::stoul(line.substr(i, 2), nullptr, 16));
        }
        EXPECT_EQ(sum % 256, 0u) << line;
        // The record type sits after the colon, two digits of count and four of address: 1 + 2 + 4
        // = 7. Type 04 is the extended linear address, which gives the upper 16 bits for the
        // records that follow.
        if (line.substr(7, 2) == "04") {
            extended.push_back(line);
        }
        at = end + 2;
    }
    // The upper halves 1, 2 and 3 in order, each told once. The first 64 KiB has no such record,
    // as the upper half is 0 until one is given. The checksums follow: 02 + 04 + 01 = 07, and
    // 0x100 - 0x07 = 0xF9.
    EXPECT_EQ(extended, (std::vector<std::string>{":020000040001F9", ":020000040002F8", ":020000040003F7"}));
}

} // namespace
} // namespace dotforge::testing
