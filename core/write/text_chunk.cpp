/*
 * Lends each writer a text block and formats bytes into it as lines of values. Room for the
 * longest line is reserved first, then each piece writes at a pointer and returns its end for the
 * next. Chunk's destructor flushes nothing, so a writer must call Flush before it ends.
 */
#include "core/write/text_chunk.h"

#include <algorithm>

namespace dotforge {

Chunk::Chunk(OutputStream& stream) : stream_(stream) {
    thread_local std::unique_ptr<char[]> block;
    thread_local bool busy = false;
    if (busy) {
        // busy_ stays null here, so the end of this nested chunk leaves the outer one's flag set.
        own_.reset(new char[kChunkSize]);
        buffer_ = own_.get();
        return;
    }
    if (!block) {
        block.reset(new char[kChunkSize]);
    }
    buffer_ = block.get();
    busy_ = &busy;
    // Set after the allocation: if that throws, no destructor runs to clear the flag.
    busy = true;
}

Chunk::~Chunk() {
    if (busy_ != nullptr) {
        *busy_ = false;
    }
}

namespace {

char* Put(std::string_view text, char* out) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

constexpr std::size_t kLongestValue = 16;

} // namespace

void AppendValueLines(Chunk& chunk, std::span<const std::uint8_t> data, const ValueLines& lines) {
    const std::size_t values = data.size() / lines.step;
    // An upper bound that must stay within kChunkSize: Reserve flushes but never grows the block.
    const std::size_t longestLine = lines.start.size() + lines.end.size() + lines.lineEnd.size() +
                                    lines.perLine * (kLongestValue + lines.separator.size());
    for (std::size_t first = 0; first < values; first += lines.perLine) {
        const std::size_t last = std::min(values, first + lines.perLine);
        char* p = Put(lines.start, chunk.Reserve(longestLine));
        for (std::size_t i = first; i < last; ++i) {
            if (i != first) {
                p = Put(lines.separator, p);
            }
            p = lines.value(data.data() + i * lines.step, p);
        }
        p = Put(lines.end, p);
        chunk.Commit(Put(lines.lineEnd, p));
    }
}

char* HexUpper(const std::uint8_t* at, char* out) {
    return TwoDigits(*at, Put("0x", out));
}

char* HexLower(const std::uint8_t* at, char* out) {
    char* end = HexUpper(at, out);
    // Starts past "0x", because 'x' also compares above 'A' and would be changed.
    std::transform(out + 2, end, out + 2, [](char c) { return c >= 'A' ? static_cast<char>(c - 'A' + 'a') : c; });
    return end;
}

char* HexEscaped(const std::uint8_t* at, char* out) {
    return TwoDigits(*at, Put("\\x", out));
}

char* HexSuffixed(const std::uint8_t* at, char* out) {
    return Put("h", TwoDigits(*at, out));
}

char* HexSuffixedIntel(const std::uint8_t* at, char* out) {
    // Keeps the first character a digit: 0xA0 becomes 0A0h, while 0x9F stays 9Fh.
    if (*at >= 0xA0) {
        *out++ = '0';
    }
    return HexSuffixed(at, out);
}

char* HexWordLittleEndian(const std::uint8_t* at, char* out) {
    return TwoDigits(at[0], TwoDigits(at[1], Put("0x", out)));
}

} // namespace dotforge
