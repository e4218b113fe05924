#include "core/write/listings.h"

#include "core/write/listing_lines.h"
#include "core/write/text_chunk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DOTFORGE_SSSE3_LINES 1
#endif

namespace dotforge {

namespace {

constexpr std::size_t kValuesPerLine = 16;

// Each value is copied from a table as a whole 8-byte word and the write position moves on by the value's
// real length; the bytes past it are overwritten by what follows. One formatted write per value would be
// several times slower.
using ValueTable = std::array<std::array<char, 8>, 256>;

constexpr ValueTable MakeTable(bool cArray) {
    constexpr char digits[] = "0123456789ABCDEF";
    ValueTable table{};
    for (int v = 0; v < 256; ++v) {
        const char hi = digits[v >> 4], lo = digits[v & 15];
        table[v] = cArray ? std::array<char, 8>{'0', 'x', hi, lo, ','} : std::array<char, 8>{hi, lo, 'h', ','};
    }
    return table;
}

// What sets the two listings' data lines apart. The line start is padded to sixteen bytes so that it goes out
// as one store; the values that follow overwrite the padding.
struct CArrayLines {
    static constexpr std::size_t kWidth = 5;    // "0xHH,"
    static constexpr char kPattern[] = "0xHL,"; // H and L: the value's two digits
    static constexpr std::array<char, 16> kStart{'\r', '\n', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    static constexpr std::size_t kStartLength = 9;
    static constexpr std::size_t kLineLength = kStartLength + kValuesPerLine * kWidth;
    static constexpr bool kEndsWithComma = true; // every value keeps its comma but the very last one
    static constexpr ValueTable kTable = MakeTable(true);
};
struct AsmLines {
    static constexpr std::size_t kWidth = 4; // "HHh,"
    static constexpr char kPattern[] = "HLh,";
    static constexpr std::array<char, 16> kStart{'\r', '\n', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'd', 'b', ' '};
    static constexpr std::size_t kStartLength = 12;
    static constexpr std::size_t kLineLength = kStartLength + kValuesPerLine * kWidth - 1;
    static constexpr bool kEndsWithComma = false; // no db line ends with a comma
    static constexpr ValueTable kTable = MakeTable(false);
};

template <typename Lines> char* PortableLines(const std::uint8_t* values, std::size_t lines, char* out) {
    for (std::size_t line = 0; line < lines; ++line, values += kValuesPerLine, out += Lines::kLineLength) {
        std::memcpy(out, Lines::kStart.data(), 16);
        char* p = out + Lines::kStartLength;
        for (std::size_t i = 0; i < kValuesPerLine; ++i) {
            std::memcpy(p + i * Lines::kWidth, Lines::kTable[values[i]].data(), 8);
        }
    }
    return out;
}

#ifdef DOTFORGE_SSSE3_LINES
// The values of a line take kWidth vectors of sixteen bytes. Each of their bytes is either fixed text or one
// of the line's 32 hex digits, which lie in two vectors: the digit pairs of values 0 to 7 and those of values
// 8 to 15. A byte shuffle picks the digits from one of them; only the vector that straddles values 7 and 8
// needs both. The shuffle masks are worked out here from one value's pattern.
template <typename Lines> struct Shuffles {
    static_assert(sizeof Lines::kPattern == Lines::kWidth + 1, "one pattern character per byte of a value");
    static constexpr std::size_t kBytes = kValuesPerLine * Lines::kWidth;
    static constexpr std::size_t kVectors = kBytes / 16;  // as many as a value has bytes
    alignas(16) std::array<std::int8_t, kBytes> first{};  // where in the first digit pairs; -128: not there
    alignas(16) std::array<std::int8_t, kBytes> second{}; // the same in the second
    alignas(16) std::array<char, kBytes> fixed{};
    std::array<bool, kVectors> usesFirst{}, usesSecond{};
    constexpr Shuffles() {
        for (std::size_t at = 0; at < kBytes; ++at) {
            const std::size_t value = at / Lines::kWidth;
            const char c = Lines::kPattern[at % Lines::kWidth];
            first[at] = second[at] = -128;
            if (c == 'H' || c == 'L') {
                const auto digit = static_cast<std::int8_t>(value % 8 * 2 + (c == 'L' ? 1 : 0));
                (value < 8 ? first : second)[at] = digit;
                (value < 8 ? usesFirst : usesSecond)[at / 16] = true;
            } else {
                fixed[at] = c;
            }
        }
    }
};

template <typename T> __attribute__((target("ssse3"))) inline __m128i Load(const T* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

template <typename Lines, std::size_t... Vector>
__attribute__((target("ssse3"))) char* Ssse3Lines(const std::uint8_t* values, std::size_t lines, char* out,
                                                  std::index_sequence<Vector...>) {
    static constexpr Shuffles<Lines> kShuffles;
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i digits =
        _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
    const __m128i start = Load(Lines::kStart.data());
    for (std::size_t line = 0; line < lines; ++line, values += kValuesPerLine, out += Lines::kLineLength) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), start);
        const __m128i data = Load(values);
        const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(data, 4), nibble));
        const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(data, nibble));
        const __m128i first = _mm_unpacklo_epi8(high, low);
        const __m128i second = _mm_unpackhi_epi8(high, low);
        char* p = out + Lines::kStartLength;
        const auto put = [&](std::size_t at, bool usesFirst, bool usesSecond) __attribute__((target("ssse3"))) {
            __m128i bytes = Load(kShuffles.fixed.data() + at);
            if (usesFirst) {
                bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(first, Load(kShuffles.first.data() + at)));
            }
            if (usesSecond) {
                bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(second, Load(kShuffles.second.data() + at)));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + at), bytes);
        };
        (put(Vector * 16, kShuffles.usesFirst[Vector], kShuffles.usesSecond[Vector]), ...);
    }
    return out;
}

template <typename Lines>
__attribute__((target("ssse3"))) char* Ssse3Lines(const std::uint8_t* values, std::size_t lines, char* out) {
    return Ssse3Lines<Lines>(values, lines, out, std::make_index_sequence<Lines::kWidth>());
}
#endif

constexpr std::size_t kLinesPerBatch = 1024;
constexpr std::size_t kSlack = 16;

// The data lines of either listing: the full ones in batches through the formatter, a shorter last one value
// by value from the table. The very last value never has a comma.
template <typename Lines>
void AppendLines(Chunk& chunk, std::span<const std::uint8_t> bytes, LinesFormatter fullLines) {
    static_assert(kLinesPerBatch * Lines::kLineLength + kSlack <= kChunkSize, "a batch fits one block");
    const std::size_t count = bytes.size();
    const std::uint8_t* data = bytes.data();
    const std::size_t full = count / kValuesPerLine;
    for (std::size_t done = 0; done < full;) {
        const std::size_t batch = std::min(full - done, kLinesPerBatch);
        char* p = chunk.Reserve(batch * Lines::kLineLength + kSlack);
        chunk.Commit(fullLines(data + done * kValuesPerLine, batch, p));
        done += batch;
    }
    const std::size_t rest = count % kValuesPerLine;
    if (rest == 0) {
        if (count > 0 && Lines::kEndsWithComma) {
            chunk.DropLast();
        }
        return;
    }
    char* p = chunk.Reserve(Lines::kStartLength + kValuesPerLine * Lines::kWidth + kSlack);
    std::memcpy(p, Lines::kStart.data(), Lines::kStartLength);
    p += Lines::kStartLength;
    for (std::size_t i = count - rest; i < count; ++i) {
        std::memcpy(p, Lines::kTable[data[i]].data(), 8);
        p += Lines::kWidth;
    }
    chunk.Commit(p - 1);
}

const LinesFormatters& Chosen() {
    static const LinesFormatters& chosen = UsableLinesFormatters().back();
    return chosen;
}

} // namespace

std::span<const LinesFormatters> UsableLinesFormatters() {
    static const LinesFormatters portable{"portable", PortableLines<CArrayLines>, PortableLines<AsmLines>};
#ifdef DOTFORGE_SSSE3_LINES
    static const LinesFormatters both[] = {portable, {"ssse3", Ssse3Lines<CArrayLines>, Ssse3Lines<AsmLines>}};
    if (__builtin_cpu_supports("ssse3")) {
        return both;
    }
#endif
    return {&portable, 1};
}

void WriteBinary(const ModuleView& data, OutputStream& stream, const WriteOptions&) {
    if (!data.bytes.empty()) {
        stream.Write(data.bytes);
    }
}

// The names are held to IsListingName by whoever takes them from a user; a longer one would not fit the header's
// line, so it is cut there rather than overrun it.
constexpr std::size_t kLongestName = 63;

// " rgb565" after the size in a header, for a panel module's data; nothing for the main form's modules, whose
// listings have always been written without it.
std::string ModuleNote(Module module) {
    const ModuleRow& row = RowOf(module);
    return row.Indexed() ? std::string() : " " + std::string(row.cliName);
}

void WriteCArray(const ModuleView& data, OutputStream& stream, const WriteOptions& options) {
    const std::string_view name = options.name;
    const std::string note = ModuleNote(options.module);
    Chunk chunk(stream);
    AppendFormatted(chunk, "const unsigned char %.*s[%d]={ /* %d x %d%s */ \r\n",
                    static_cast<int>(std::min(name.size(), kLongestName)), name.data(), data.Size(), data.width,
                    data.height, note.c_str());
    AppendLines<CArrayLines>(chunk, data.bytes, Chosen().cArray);
    chunk.Append("};  ", 4);
    chunk.Flush();
}

namespace {

// The Asm listing in the syntaxes beyond the classic one, a line end after every line: NASM's (Intel's) with a
// colon after the label and "0ABh" for a value that starts with a letter, in CR LF lines as the classic listing;
// and GNU as's, whose comments in /* */ every target reads (its line comment character differs between them),
// in LF lines.
struct AsmSyntaxLines {
    const char* header; // printf format: the name, the width and height, the module's note, the size
    ValueLines lines;
};
constexpr AsmSyntaxLines kIntelLines{"%.*s:    ; %d x %d%s (size: %d)\r\n",
                                     {kValuesPerLine, "       db ", ",", "", "\r\n", 1, HexSuffixedIntel}};
constexpr AsmSyntaxLines kGasLines{"%.*s:    /* %d x %d%s (size: %d) */\n",
                                   {kValuesPerLine, "       .byte ", ",", "", "\n", 1, HexUpper}};

} // namespace

void WriteAsmListing(const ModuleView& data, OutputStream& stream, const WriteOptions& options) {
    const std::string_view name = options.name;
    const int nameLength = static_cast<int>(std::min<std::size_t>(name.size(), kLongestName));
    const std::string note = ModuleNote(options.module);
    Chunk chunk(stream);
    if (options.asmSyntax != AsmSyntax::Classic) {
        const AsmSyntaxLines& syntax = options.asmSyntax == AsmSyntax::Intel ? kIntelLines : kGasLines;
        AppendFormatted(chunk, syntax.header, nameLength, name.data(), data.width, data.height, note.c_str(),
                        data.Size());
        AppendValueLines(chunk, data.bytes, syntax.lines);
        chunk.Flush();
        return;
    }
    AppendFormatted(chunk, "%.*s    ; %d x %d%s (size: %d) \r\n", nameLength, name.data(), data.width, data.height,
                    note.c_str(), data.Size());
    AppendLines<AsmLines>(chunk, data.bytes, Chosen().asmListing);
    chunk.Flush();
}

} // namespace dotforge
