// The block the text formats are written through, and the data lines they share. Internal to the core's writers.
#pragma once

#include "core/io/output_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace dotforge {

// Room for the longest listing of the main form's modules, the C array of 64000 values (356054 bytes), and the
// formatters' slack, so that every such listing leaves in a single write: each write to a file costs the system as
// much as formatting thousands of values. Longer output (a panel module's) leaves in blocks of this size. Pages of
// the block that a smaller listing never reaches stay untouched.
inline constexpr std::size_t kChunkSize = 360 * 1024;

// Formats into a block and hands the stream whole blocks. Each thread has a block of its own, made the first
// time it writes a listing and kept until it ends, so writers on several threads never meet and nothing is
// allocated per picture. A writer that runs while the thread's block is in use (a stream whose Write writes a
// listing of its own) gets a fresh block for itself.
class Chunk {
public:
    explicit Chunk(OutputStream& stream);
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk();

    // Room for `length` bytes at the returned place, flushing first where the block has less.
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
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    void DropLast() { --used_; }
    void Flush() {
        stream_.Write({reinterpret_cast<const std::uint8_t*>(buffer_), used_});
        used_ = 0;
    }

private:
    OutputStream& stream_;
    std::size_t used_ = 0;
    char* buffer_ = nullptr;
    bool* busy_ = nullptr;        // the thread's flag while its block is ours
    std::unique_ptr<char[]> own_; // a nested writer's block
};

// Formats straight into the block: a line of names takes what its names take, and room for a longer one is made
// once its length is known.
template <typename... Args> void AppendFormatted(Chunk& chunk, const char* format, Args... args) {
    constexpr std::size_t kRoom = 512;
    char* at = chunk.Reserve(kRoom);
    auto length = static_cast<std::size_t>(std::snprintf(at, kRoom, format, args...));
    if (length >= kRoom) {
        at = chunk.Reserve(length + 1);
        length = static_cast<std::size_t>(std::snprintf(at, length + 1, format, args...));
    }
    chunk.Commit(at + length);
}

// How the text formats beyond the main form's two listings lay out their values: `perLine` values a line, each
// line `start`, the values with `separator` between them, `end` and the line end. A value is `step` bytes of the
// data, written by `value` at the given place (at most 16 characters), which returns the end of what it wrote.
struct ValueLines {
    std::size_t perLine;
    std::string_view start;
    std::string_view separator;
    std::string_view end;
    std::string_view lineEnd;
    std::size_t step;
    char* (*value)(const std::uint8_t* at, char* out);
};

// Every value of the data on lines as `lines` says, the last line shorter where the values run out; nothing for no
// data. The data's size is a multiple of the step.
void AppendValueLines(Chunk& chunk, std::span<const std::uint8_t> data, const ValueLines& lines);

// The values' texts: 0xAB (upper or lower case digits); \xAB; ABh or 0ABh (a leading 0 before a letter); and a
// 16-bit little-endian word 0xABCD.
char* HexUpper(const std::uint8_t* at, char* out);
char* HexLower(const std::uint8_t* at, char* out);
char* HexEscaped(const std::uint8_t* at, char* out);
char* HexSuffixed(const std::uint8_t* at, char* out);
char* HexSuffixedIntel(const std::uint8_t* at, char* out);
char* HexWordLittleEndian(const std::uint8_t* at, char* out);

// The two digits of a byte, upper case.
inline char* TwoDigits(std::uint8_t value, char* out) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[value >> 4];
    out[1] = kDigits[value & 15];
    return out + 2;
}

} // namespace dotforge
