/*
 * Formats a byte range as Intel HEX text in one pass, cutting it into records that go through a
 * buffered Chunk to the output stream. The range is checked before the first record is built, so a
 * refused one leaves the stream untouched and the loop's 32-bit addresses cannot wrap. Between
 * records only the position and the upper address half are carried over.
 */
#include "core/write/intel_hex.h"

#include "core/write/text_chunk.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>

namespace dotforge {

namespace {

constexpr std::uint64_t kAddresses = std::uint64_t{1} << 32;
constexpr std::size_t kRecordBytes = 16;
constexpr std::uint32_t kSegment = 0x10000; // what a record's 16-bit address reaches

enum RecordType : std::uint8_t { kData = 0x00, kEnd = 0x01, kExtendedLinearAddress = 0x04 };

// ":", the count, the address, the type, the bytes and the checksum that brings the sum of them all to 0.
void AppendRecord(Chunk& chunk, std::uint16_t address, RecordType type, const std::uint8_t* bytes, std::size_t count) {
    // Room for the longest record, 1 + 2 * 21 + 2 = 45 characters, so count must not exceed
    // kRecordBytes; Commit then takes the real end.
    char* p = chunk.Reserve(1 + 2 * (4 + kRecordBytes + 1) + 2);
    *p++ = ':';
    const std::uint8_t head[] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(address >> 8),
                                 static_cast<std::uint8_t>(address & 0xFF), type};
    unsigned sum = 0;
    for (const std::uint8_t byte : head) {
        p = TwoDigits(byte, p);
        sum += byte;
    }
    for (std::size_t i = 0; i < count; ++i) {
        p = TwoDigits(bytes[i], p);
        sum += bytes[i];
    }
    // Negating the unsigned sum wraps, and its low byte is the checksum: the end record sums to 1,
    // which gives FF and the line ":00000001FF".
    p = TwoDigits(static_cast<std::uint8_t>(-sum & 0xFF), p);
    *p++ = '\r';
    *p++ = '\n';
    chunk.Commit(p);
}

} // namespace

std::string BaseAddressProblem(std::uint64_t baseAddress, std::uint64_t size) {
    char text[200];
    if (baseAddress >= kAddresses) {
        std::snprintf(text, sizeof text,
                      "the base address 0x%" PRIX64 " is past 0xFFFFFFFF, the last address Intel HEX reaches",
                      baseAddress);
        return text;
    }
    // Subtracting instead of adding keeps a huge size from overflowing, and the check above keeps
    // the difference positive. From 0xFFFFFFF0, 16 bytes fit and 17 do not.
    if (size > kAddresses - baseAddress) {
        std::snprintf(text, sizeof text,
                      "the %" PRIu64 " bytes from the base address 0x%08" PRIX64
                      " run past 0xFFFFFFFF, the last address Intel HEX reaches: take a base address of at most "
                      "0x%08" PRIX64,
                      size, baseAddress, size > kAddresses ? std::uint64_t{0} : kAddresses - size);
        return text;
    }
    return {};
}

std::string IntelHexProblem(const ModuleView& data, const WriteOptions& options) {
    return BaseAddressProblem(options.baseAddress, data.bytes.size());
}

void WriteIntelHex(const ModuleView& data, OutputStream& stream, const WriteOptions& options) {
    if (const std::string problem = BaseAddressProblem(options.baseAddress, data.bytes.size()); !problem.empty()) {
        throw std::invalid_argument(problem);
    }
    Chunk chunk(stream);
    std::uint32_t upper = 0; // the upper 16 bits of the addresses, as the last extended address record set them
    for (std::size_t done = 0; done < data.bytes.size();) {
        const auto address = static_cast<std::uint32_t>(options.baseAddress + done);
        if (address >> 16 != upper) {
            upper = address >> 16;
            const std::uint8_t bytes[] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)};
            AppendRecord(chunk, 0, kExtendedLinearAddress, bytes, 2);
        }
        // With 20 bytes from 0x0800FFF8, the first data record stops after 8 at the boundary; the
        // next pass emits upper half 0801, then the other 12 at offset 0000.
        const std::size_t count =
            std::min<std::size_t>({kRecordBytes, data.bytes.size() - done, kSegment - (address & (kSegment - 1))});
        AppendRecord(chunk, static_cast<std::uint16_t>(address & 0xFFFF), kData, data.bytes.data() + done, count);
        done += count;
    }
    // Empty data skips the loop and yields this record alone.
    AppendRecord(chunk, 0, kEnd, nullptr, 0);
    chunk.Flush();
}

} // namespace dotforge
