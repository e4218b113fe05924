#include "core/io/output_stream.h"
#include "core/kinds.h"
#include "core/write/listing_lines.h"
#include "core/write/listings.h"
#include "support/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dotforge::testing {
namespace {

// Module data of the given header size whose bytes follow a rule; the bytes are held exactly, so that the
// sanitizer stops a writer that reads past them.
struct Data {
    Data(std::int32_t width, std::int32_t height, std::size_t size, std::uint8_t (*value)(std::size_t))
        : width(width), height(height), bytes(size) {
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = value(i);
        }
    }
    ModuleView View() const { return {width, height, bytes}; }

    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
};

std::string Written(Format format, const ModuleView& data) {
    MemoryTarget out;
    RowOf(format).write(data, out, kDefaultName);
    return out.Text();
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Equal texts, or where they first differ: a whole listing of 64000 values is too long to show.
::testing::AssertionResult SameText(const std::string& got, const std::string& expected) {
    if (got == expected) {
        return ::testing::AssertionSuccess();
    }
    const auto at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin());
    return ::testing::AssertionFailure() << got.size() << " bytes against " << expected.size()
                                         << " expected, first difference at byte " << at << ": \"" << got.substr(at, 24)
                                         << "\" instead of \"" << expected.substr(at, 24) << "\"";
}

// Every byte value at every position of a line, in another order on every line.
std::uint8_t Mixed(std::size_t i) {
    return static_cast<std::uint8_t>(i * 17 + i / 256);
}

// ---- Worked examples, which pin the writers and the reference alike.

struct Worked {
    const char* name;
    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
    std::string cArray, asmListing;
};
void PrintTo(const Worked& c, std::ostream* os) {
    *os << c.name;
}

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

class WorkedListing : public ::testing::TestWithParam<Worked> {};

TEST_P(WorkedListing, WritersAndReferenceGiveIt) {
    const Worked& c = GetParam();
    const ModuleView data{c.width, c.height, c.bytes};
    EXPECT_EQ(Written(Format::C, data), c.cArray);
    EXPECT_EQ(Written(Format::Asm, data), c.asmListing);
    EXPECT_EQ(ReferenceCArray(data), c.cArray);
    EXPECT_EQ(ReferenceAsmListing(data), c.asmListing);
}

const std::string kSixteen0A = "       " + Repeated("0x0A,", 15) + "0x0A";
const std::string kSixteenDb0A = "       db " + Repeated("0Ah,", 15) + "0Ah";

INSTANTIATE_TEST_SUITE_P(
    Examples, WorkedListing,
    ::testing::Values(
        Worked{"ThreeValues",
               3,
               1,
               {0x12, 0xAB, 0xFF},
               "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n"
               "\r\n"
               "       0x12,0xAB,0xFF};  ",
               "PIC    ; 3 x 1 (size: 3) \r\n"
               "\r\n"
               "       db 12h,ABh,FFh"},
        Worked{"SeventeenValues",
               17,
               1,
               {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
               "const unsigned char PIC[17]={ /* 17 x 1 */ \r\n"
               "\r\n"
               "       0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,\r\n"
               "       0x10};  ",
               "PIC    ; 17 x 1 (size: 17) \r\n"
               "\r\n"
               "       db 00h,01h,02h,03h,04h,05h,06h,07h,08h,09h,0Ah,0Bh,0Ch,0Dh,0Eh,0Fh\r\n"
               "       db 10h"},
        Worked{
            "NoValues", 0, 5, {}, "const unsigned char PIC[0]={ /* 0 x 5 */ \r\n};  ", "PIC    ; 0 x 5 (size: 0) \r\n"},
        Worked{"OneFullLine", 16, 2, std::vector<std::uint8_t>(16, 0xA0),
               "const unsigned char PIC[16]={ /* 16 x 2 */ \r\n\r\n       " + Repeated("0xA0,", 15) + "0xA0};  ",
               "PIC    ; 16 x 2 (size: 16) \r\n\r\n       db " + Repeated("A0h,", 15) + "A0h"},
        Worked{"TwoFullLines", 32, 1, std::vector<std::uint8_t>(32, 0x0A),
               "const unsigned char PIC[32]={ /* 32 x 1 */ \r\n\r\n" + kSixteen0A + ",\r\n" + kSixteen0A + "};  ",
               "PIC    ; 32 x 1 (size: 32) \r\n\r\n" + kSixteenDb0A + "\r\n" + kSixteenDb0A},
        // Monochrome data: the header names the picture's size and the packed length, which differ.
        Worked{"MonochromeHeader",
               3,
               10,
               {0xFF, 0x01, 0x00, 0x03, 0x00, 0x02},
               "const unsigned char PIC[6]={ /* 3 x 10 */ \r\n\r\n       0xFF,0x01,0x00,0x03,0x00,0x02};  ",
               "PIC    ; 3 x 10 (size: 6) \r\n\r\n       db FFh,01h,00h,03h,00h,02h"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Properties of the rule, held by the writers and by the reference.

// The size formulas, the line ends and the character set, for lengths around every boundary and the largest
// block.
TEST(Listings, SizesLineEndsAndCharacters) {
    for (const std::size_t n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 255, 256, 257, 1024, 8000, 63999, 64000}) {
        const Data data(320, 200, n, Mixed);
        const std::size_t lines = (n + 15) / 16;
        const std::size_t hc = ("const unsigned char PIC[" + std::to_string(n) + "]={ /* 320 x 200 */ ").size();
        const std::size_t ha = ("PIC    ; 320 x 200 (size: " + std::to_string(n) + ") ").size();
        const struct {
            const char* what;
            std::string text;
            std::size_t size;
        } listings[] = {
            {"C writer", Written(Format::C, data.View()), n > 0 ? hc + 2 + 9 * lines + 5 * n + 3 : hc + 2 + 4},
            {"C reference", ReferenceCArray(data.View()), n > 0 ? hc + 2 + 9 * lines + 5 * n + 3 : hc + 2 + 4},
            {"Asm writer", Written(Format::Asm, data.View()), ha + 2 + 11 * lines + 4 * n},
            {"Asm reference", ReferenceAsmListing(data.View()), ha + 2 + 11 * lines + 4 * n},
        };
        for (const auto& [what, text, size] : listings) {
            EXPECT_EQ(text.size(), size) << what << ", N = " << n;
            std::size_t lineEnds = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const char ch = text[i];
                if (ch == '\n') {
                    ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << what << ": bare line feed at " << i;
                    ++lineEnds;
                } else if (ch == '\r') {
                    ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << what << ": bare CR at " << i;
                } else {
                    ASSERT_TRUE(ch >= ' ' && ch <= '~') << what << ": byte " << int(ch) << " at " << i;
                }
            }
            EXPECT_EQ(lineEnds, lines + 1) << what << ", N = " << n;
        }
    }
}

// ---- The writers against the reference.

// The options each format is written with in the comparisons: the main form's defaults, and for every format
// that takes them a name in lower case, data of a panel module (named in the headers, words in the C/C++ header),
// each Asm syntax, a header's attribute and Intel HEX from a base address whose data crosses 64 KiB boundaries.
struct Variant {
    const FormatRow* format;
    WriteOptions options;
};
std::vector<Variant> Variants() {
    std::vector<Variant> variants;
    for (const FormatRow& format : Formats()) {
        for (const Module module : {Module::Mono, Module::Colour, Module::Rgb565, Module::MonoRowsLsb}) {
            if (!format.Takes(module)) {
                continue;
            }
            WriteOptions options(module == Module::Mono ? kDefaultName : "pic");
            options.module = module;
            for (const AsmSyntaxRow& syntax : AsmSyntaxes()) {
                options.asmSyntax = syntax.syntax;
                options.attribute = format.format == Format::Header && module == Module::Rgb565 ? "PROGMEM" : "";
                options.baseAddress = format.format == Format::Ihex && module != Module::Mono ? 0x0801FFF8 : 0;
                variants.push_back({&format, options});
                if (format.format != Format::Asm) {
                    break;
                }
            }
        }
    }
    return variants;
}

// Every format, byte for byte, for lengths around a line and around the writers' batches of lines and blocks.
TEST(Listings, EveryFormatMatchesTheReference) {
    for (const std::size_t n : {0, 1, 15, 16, 17, 48, 250, 16368, 16383, 16384, 16385, 16400, 32768, 63999, 64000}) {
        const Data data(320, 200, n, Mixed);
        for (const auto& [format, options] : Variants()) {
            MemoryTarget out;
            format->write(data.View(), out, options);
            ASSERT_TRUE(SameText(out.Text(), Text(ReferenceOutput(format->format, data.View(), options))))
                << format->cliName << " (" << RowOf(options.module).cliName << ", " << RowOf(options.asmSyntax).cliName
                << "), N = " << n;
        }
    }
}

// Panel data runs to megabytes, past the writers' block of 360 KiB: the formats for programs and the listings alike.
TEST(Listings, DataPastOneBlockMatchesTheReference) {
    const Data data(600, 500, 300007, Mixed); // some 1.2 to 2 MB of text
    for (const auto& [format, options] : Variants()) {
        MemoryTarget out;
        format->write(data.View(), out, options);
        ASSERT_TRUE(SameText(out.Text(), Text(ReferenceOutput(format->format, data.View(), options))))
            << format->cliName << " (" << RowOf(options.module).cliName << ", " << RowOf(options.asmSyntax).cliName
            << ")";
    }
}

// Every variant of the line formatter that this processor runs, the portable one included, on lines that hold
// every byte value in every column: their lines are the reference's data lines, each value with its comma in
// the C array.
TEST(Listings, EveryLineFormatterMatchesTheReference) {
    constexpr std::size_t kLines = 17 * 16;
    std::vector<std::uint8_t> values(kLines * 16);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<std::uint8_t>(i % 16 * 16 + i / 17); // 17 is prime to 16: every value everywhere
    }
    const ModuleView data{static_cast<std::int32_t>(values.size()), 1, values};
    const auto dataLines = [](const std::string& listing) { return listing.substr(listing.find("\r\n") + 2); };
    std::string expectedC = dataLines(ReferenceCArray(data));
    ASSERT_TRUE(expectedC.ends_with("};  "));
    expectedC.replace(expectedC.size() - 4, 4, ",");
    std::string expectedAsm = dataLines(ReferenceAsmListing(data));

    ASSERT_FALSE(UsableLinesFormatters().empty());
    EXPECT_STREQ(UsableLinesFormatters().front().name, "portable");
    for (const LinesFormatters& variant : UsableLinesFormatters()) {
        std::vector<char> out(expectedC.size() + 64, '~');
        for (const auto& [format, expected] :
             {std::pair{variant.cArray, &expectedC}, std::pair{variant.asmListing, &expectedAsm}}) {
            std::fill(out.begin(), out.end(), '~');
            char* end = format(values.data(), kLines, out.data());
            ASSERT_EQ(end - out.data(), static_cast<std::ptrdiff_t>(expected->size())) << variant.name;
            EXPECT_TRUE(SameText(std::string(out.data(), end), *expected)) << variant.name;
            // Nothing beyond the promised 16 bytes of slack.
            EXPECT_TRUE(std::all_of(end + 16, out.data() + out.size(), [](char c) { return c == '~'; }))
                << variant.name;
        }
    }
}

// A stream that holds each writer inside its Write until the other writer is inside its own, so that both have
// formatted a block before either block is copied: writers sharing any formatting storage would hand one of
// them the other's bytes.
//
// The meeting is a mutex and a condition variable rather than std::barrier, whose waiting on an atomic hangs now
// and then under wine.
class Meeting {
public:
    explicit Meeting(int count) : expected_(count) {}
    // Waits until every writer still writing has arrived at this meeting.
    void ArriveAndWait() {
        std::unique_lock lock(mutex_);
        const unsigned long round = round_;
        if (++arrived_ >= expected_) {
            Next();
            return;
        }
        met_.wait(lock, [&] { return round_ != round; });
    }
    // A writer that is done: the others no longer wait for it.
    void ArriveAndDrop() {
        std::lock_guard lock(mutex_);
        --expected_;
        if (arrived_ > 0 && arrived_ >= expected_) {
            Next();
        }
    }

private:
    void Next() {
        arrived_ = 0;
        ++round_;
        met_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable met_;
    int expected_;
    int arrived_ = 0;
    unsigned long round_ = 0;
};

class MeetingStream final : public OutputStream {
public:
    explicit MeetingStream(Meeting& meeting) : meeting_(meeting) {}
    void Write(std::span<const std::uint8_t> bytes) override {
        meeting_.ArriveAndWait();
        text.append(bytes.begin(), bytes.end());
    }
    std::string text;

private:
    Meeting& meeting_;
};

TEST(Listings, TwoWritersAtOnceEachWriteTheirOwnData) {
    for (const FormatRow& format : Formats()) {
        if (format.format == Format::Binary) {
            continue; // writes the data as it is, with no storage of its own
        }
        // The same length gives both writers the same number of blocks; the values differ.
        const Data first(320, 200, 64000, Mixed);
        const Data second(320, 200, 64000, [](std::size_t i) { return static_cast<std::uint8_t>(255 - i % 251); });
        Meeting meeting(2);
        MeetingStream firstOut(meeting), secondOut(meeting);
        const auto write = [&](const Data& data, MeetingStream& out) {
            format.write(data.View(), out, kDefaultName);
            meeting.ArriveAndDrop(); // a writer with fewer blocks must not hold the other up
        };
        std::thread firstWriter(write, std::cref(first), std::ref(firstOut));
        std::thread secondWriter(write, std::cref(second), std::ref(secondOut));
        firstWriter.join();
        secondWriter.join();
        EXPECT_TRUE(SameText(firstOut.text, Text(ReferenceOutput(format.format, first.View())))) << format.cliName;
        EXPECT_TRUE(SameText(secondOut.text, Text(ReferenceOutput(format.format, second.View())))) << format.cliName;
    }
}

} // namespace
} // namespace dotforge::testing
