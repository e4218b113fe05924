#include "core/listings.h"

#include "core/state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace dotforge {

namespace {

// Each value is copied from a table as a whole 8-byte word and the write position moves on by the value's
// real length; the bytes past it are overwritten by what follows. One formatted write per value would be
// several times slower.
struct ValueTable {
    std::array<std::array<char, 8>, 256> c{};   // "0xHH,"
    std::array<std::array<char, 8>, 256> asm_{}; // "HHh,"
    constexpr ValueTable() {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int v = 0; v < 256; ++v) {
            const char hi = digits[v >> 4], lo = digits[v & 15];
            c[v] = {'0', 'x', hi, lo, ',', 0, 0, 0};
            asm_[v] = {hi, lo, 'h', ',', 0, 0, 0, 0};
        }
    }
};
constexpr ValueTable kValues;

constexpr std::size_t kValuesPerLine = 16;
constexpr std::size_t kChunkSize = 32 * 1024;
constexpr std::size_t kLongestLine = 12 + kValuesPerLine * 5 + 8; // line start, values, table slack

// Formats into a fixed block and hands the stream whole blocks.
class Chunk {
public:
    explicit Chunk(OutputStream& stream) : stream_(stream) {}
    char* Reserve(std::size_t length) {
        if (used_ + length > kChunkSize) {
            Flush();
        }
        return buffer_ + used_;
    }
    void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }
    void Append(const char* text, std::size_t length) {
        std::memcpy(Reserve(length), text, length);
        used_ += length;
    }
    void Flush() {
        stream_.Write({reinterpret_cast<const std::uint8_t*>(buffer_), used_});
        used_ = 0;
    }

private:
    OutputStream& stream_;
    std::size_t used_ = 0;
    static char buffer_[kChunkSize];
};
alignas(64) char Chunk::buffer_[kChunkSize];

template <typename... Args> void AppendFormatted(Chunk& chunk, const char* format, Args... args) {
    char line[128];
    const int length = std::snprintf(line, sizeof line, format, args...);
    chunk.Append(line, static_cast<std::size_t>(length));
}

// The data lines shared by both listings: each begins with CR LF and the line start, then the values from
// the table; the last value of every line drops its comma when dropComma says so for that line.
template <typename DropComma>
void AppendLines(Chunk& chunk, const char* lineStart, std::size_t lineStartLength,
                 const std::array<std::array<char, 8>, 256>& table, std::size_t valueLength, DropComma dropComma) {
    const std::size_t count = static_cast<std::size_t>(DataSize);
    const std::uint8_t* data = ModuleData.data();
    for (std::size_t first = 0; first < count; first += kValuesPerLine) {
        const std::size_t last = std::min(first + kValuesPerLine, count);
        char* p = chunk.Reserve(kLongestLine);
        std::memcpy(p, lineStart, lineStartLength);
        p += lineStartLength;
        for (std::size_t i = first; i < last; ++i) {
            std::memcpy(p, table[data[i]].data(), 8);
            p += valueLength;
        }
        if (dropComma(last == count)) {
            --p;
        }
        chunk.Commit(p);
    }
}

} // namespace

void WriteCArray(OutputStream& stream) {
    Chunk chunk(stream);
    AppendFormatted(chunk, "const unsigned char PIC[%d]={ /* %d x %d */ \r\n", DataSize, ImageWidth, ImageHeight);
    // Every value keeps its comma but the very last one of the array.
    AppendLines(chunk, "\r\n       ", 9, kValues.c, 5, [](bool lastLine) { return lastLine; });
    chunk.Append("};  ", 4);
    chunk.Flush();
}

void WriteAsmListing(OutputStream& stream) {
    Chunk chunk(stream);
    AppendFormatted(chunk, "PIC    ; %d x %d (size: %d) \r\n", ImageWidth, ImageHeight, DataSize);
    // No db line ends with a comma.
    AppendLines(chunk, "\r\n       db ", 12, kValues.asm_, 4, [](bool) { return true; });
    chunk.Flush();
}

} // namespace dotforge
