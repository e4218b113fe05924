// PNG files that cost a reader more than their size suggests, and valid ones with chunks other readers take in
// their stride: compression bombs in the image data, large or many ancillary chunks. Made in code, in a moment
// however much they inflate to, for the tests and the benchmarks alike.
#pragma once

#include "support/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace dotforge::testing {

// The output of one deflate call on `in` with `flush`, appended to `out`.
inline void Deflated(z_stream& z, const std::vector<std::uint8_t>& in, int flush, std::vector<std::uint8_t>& out) {
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    std::uint8_t buffer[1 << 16];
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        if (deflate(&z, flush) == Z_STREAM_ERROR) {
            throw std::runtime_error("zlib could not compress");
        }
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0 || z.avail_in > 0);
}

// A zlib stream of `data` followed by `count` bytes of `fill`, made in a moment for any count: the fill is
// compressed a MiB at a time after a full flush, so each MiB's blocks refer to nothing before them and stand
// repeated as they are. At level 9 a MiB of one value takes about a KiB, so the stream inflates 1000 to 1.
inline std::vector<std::uint8_t> ZlibStream(const std::vector<std::uint8_t>& data, std::uint64_t count = 0,
                                            std::uint8_t fill = 0) {
    constexpr std::size_t kPiece = 1 << 20;
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) {
        throw std::runtime_error("zlib could not start");
    }
    std::vector<std::uint8_t> out;
    Deflated(z, data, Z_FULL_FLUSH, out);
    uLong adler = adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size()));
    const std::vector<std::uint8_t> piece(kPiece, fill);
    const uLong pieceAdler = adler32(adler32(0, nullptr, 0), piece.data(), kPiece);
    std::vector<std::uint8_t> pieceBlocks;
    for (std::uint64_t left = count; left > 0;) {
        if (left >= kPiece) {
            if (pieceBlocks.empty()) {
                Deflated(z, piece, Z_FULL_FLUSH, pieceBlocks);
            }
            out.insert(out.end(), pieceBlocks.begin(), pieceBlocks.end());
            adler = adler32_combine(adler, pieceAdler, kPiece);
            left -= kPiece;
        } else {
            const std::vector<std::uint8_t> rest(static_cast<std::size_t>(left), fill);
            Deflated(z, rest, Z_FULL_FLUSH, out);
            adler = adler32_combine(adler, adler32(adler32(0, nullptr, 0), rest.data(), static_cast<uInt>(left)),
                                    static_cast<z_off_t>(left));
            left = 0;
        }
    }
    Deflated(z, {}, Z_FINISH, out);
    deflateEnd(&z);
    // The Adler-32 of all that was inflated, each repeated MiB counted, in place of the compressor's own.
    for (int i = 0; i < 4; ++i) {
        out[out.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(adler >> (24 - 8 * i));
    }
    return out;
}

// The picture's stored rows, filter byte 0 first in each, as libpng reads them from `file`'s image data.
inline std::vector<std::uint8_t> StoredRows(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> compressed;
    for (const PngChunk& chunk : PngChunks(file)) {
        if (chunk.type == "IDAT") {
            compressed.insert(compressed.end(), file.begin() + static_cast<std::ptrdiff_t>(chunk.at + 8),
                              file.begin() + static_cast<std::ptrdiff_t>(chunk.at + 8 + chunk.length));
        }
    }
    std::vector<std::uint8_t> rows(1 << 20);
    uLongf size = static_cast<uLongf>(rows.size());
    if (uncompress(rows.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK) {
        throw std::runtime_error("zlib could not inflate the test picture");
    }
    rows.resize(size);
    return rows;
}

// `file` with its IDAT chunks replaced by `stream`, cut into IDAT chunks of at most `piece` bytes.
inline std::vector<std::uint8_t> WithImageStream(const std::vector<std::uint8_t>& file,
                                                 const std::vector<std::uint8_t>& stream,
                                                 std::size_t piece = 0x7FFFFFFF) {
    std::vector<std::uint8_t> out(file.begin(), file.begin() + 8);
    bool written = false;
    for (const PngChunk& chunk : PngChunks(file)) {
        if (chunk.type == "IDAT") {
            for (std::size_t at = 0; !written && at < stream.size(); at += piece) {
                const std::size_t length = std::min(piece, stream.size() - at);
                const auto idat = MakeChunk("IDAT", {stream.begin() + static_cast<std::ptrdiff_t>(at),
                                                     stream.begin() + static_cast<std::ptrdiff_t>(at + length)});
                out.insert(out.end(), idat.begin(), idat.end());
            }
            written = true;
            continue;
        }
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(chunk.at),
                   file.begin() + static_cast<std::ptrdiff_t>(chunk.at + 12 + chunk.length));
    }
    return out;
}

// `file` with `chunks` (whole, as MakeChunk makes them) put in just before its first chunk of type `before`.
inline std::vector<std::uint8_t> WithChunksBefore(const std::vector<std::uint8_t>& file, const std::string& before,
                                                  const std::vector<std::vector<std::uint8_t>>& chunks) {
    const PngChunk at = FindChunk(file, before);
    std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at.at));
    for (const auto& chunk : chunks) {
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at.at), file.end());
    return out;
}

// ---- bombs: a picture followed by `surplus` bytes of zeros in its own zlib stream, 1000 to 1.

// In the same stream and chunk as the rows, or cut into IDAT chunks of `piece` bytes.
inline std::vector<std::uint8_t> SurplusImageData(const std::vector<std::uint8_t>& picture, std::uint64_t surplus,
                                                  std::size_t piece = 0x7FFFFFFF) {
    return WithImageStream(picture, ZlibStream(StoredRows(picture), surplus), piece);
}

// A picture of the given header whose every sample is 0, in a file of about a thousandth of its stored rows: the
// largest pictures in the smallest files.
inline std::vector<std::uint8_t> ZeroPicture(std::uint32_t width, std::uint32_t height, int colourType, int depth,
                                             bool interlaced = false) {
    PngLayout layout;
    layout.colourType = colourType;
    layout.bitDepth = depth;
    layout.interlaced = interlaced;
    std::vector<std::uint8_t> file = MakePng(layout);
    ClaimSize(file, width, height);
    // The stored rows, each with its filter byte; an interlaced picture's seven passes are pictures of their own,
    // and a pass without columns or rows stores nothing (PNG, section 8.2).
    const std::uint64_t bits = static_cast<std::uint64_t>(PngChannels(colourType)) * static_cast<std::uint64_t>(depth);
    const auto stored = [&](std::uint64_t w, std::uint64_t h) { return w == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
    std::uint64_t raw = stored(width, height);
    if (interlaced) {
        constexpr int kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
        constexpr int kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
        raw = 0;
        for (int pass = 0; pass < 7; ++pass) {
            const auto count = [](std::uint64_t size, int start, int step) {
                return size > static_cast<std::uint64_t>(start) ? (size - start + step - 1) / step : 0;
            };
            raw +=
                stored(count(width, kStart[pass][0], kStep[pass][0]), count(height, kStart[pass][1], kStep[pass][1]));
        }
    }
    return WithImageStream(file, ZlibStream({}, raw));
}

// ---- ancillary chunks

// Bytes that do not compress: a fixed sequence from a linear congruential generator.
inline std::vector<std::uint8_t> Noise(std::size_t count, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

inline std::vector<std::uint8_t> Joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

inline std::vector<std::uint8_t> Latin1(const std::string& text) {
    return {text.begin(), text.end()};
}

inline std::vector<std::uint8_t> Big32Bytes(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// A tEXt chunk: keyword, NUL, `length` bytes of Latin-1 text.
inline std::vector<std::uint8_t> TextChunk(const std::string& keyword, std::size_t length) {
    std::vector<std::uint8_t> text(length);
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<std::uint8_t>('a' + i % 26);
    }
    return MakeChunk("tEXt", Joined({Latin1(keyword), {0}, text}));
}

// An uncompressed iTXt chunk holding an XMP packet of about `length` bytes under its registered keyword.
inline std::vector<std::uint8_t> XmpChunk(std::size_t length) {
    std::string packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    while (packet.size() + 64 < length) {
        packet += "<rdf:Description rdf:about=\"\"/>\n";
    }
    packet += "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    // Keyword, NUL, compression flag 0, method 0, empty language tag and translated keyword, each ended by NUL.
    return MakeChunk("iTXt", Joined({Latin1("XML:com.adobe.xmp"), {0, 0, 0, 0, 0}, Latin1(packet)}));
}

// An iCCP chunk with a profile of `length` bytes: a 128-byte header in the profile format's layout (size, class
// 'mntr', colour space 'RGB ', connection space 'XYZ ', the signature 'acsp'), no tags, and sampled curves that
// do not compress, so that the chunk is about as long as the profile.
inline std::vector<std::uint8_t> IccpChunk(std::size_t length) {
    std::vector<std::uint8_t> profile(128, 0);
    const auto put = [&](std::size_t at, const std::vector<std::uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), profile.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, Big32Bytes(static_cast<std::uint32_t>(length)));
    put(8, {4, 0x30, 0, 0}); // version 4.3
    put(12, Latin1("mntr"));
    put(16, Latin1("RGB "));
    put(20, Latin1("XYZ "));
    put(36, Latin1("acsp"));
    const auto curves = Noise(length - 128, 7);
    profile.insert(profile.end(), curves.begin(), curves.end());
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    std::vector<std::uint8_t> compressed(size);
    if (compress2(compressed.data(), &size, profile.data(), static_cast<uLong>(profile.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib could not compress");
    }
    compressed.resize(size);
    return MakeChunk("iCCP", Joined({Latin1("test profile"), {0, 0}, compressed}));
}

// A zTXt chunk whose text inflates to `length` bytes of spaces.
inline std::vector<std::uint8_t> ZtxtBomb(std::uint64_t length) {
    return MakeChunk("zTXt", Joined({Latin1("Comment"), {0, 0}, ZlibStream({}, length, ' ')}));
}

// An iCCP chunk whose profile inflates to `length` bytes of zeros.
inline std::vector<std::uint8_t> IccpBomb(std::uint64_t length) {
    return MakeChunk("iCCP", Joined({Latin1("test profile"), {0, 0}, ZlibStream({}, length)}));
}

// `count` tEXt chunks of a few bytes each.
inline std::vector<std::vector<std::uint8_t>> ManyTextChunks(int count) {
    std::vector<std::vector<std::uint8_t>> chunks;
    for (int i = 0; i < count; ++i) {
        chunks.push_back(MakeChunk("tEXt", Joined({Latin1("Comment"), {0}, Latin1("note " + std::to_string(i))})));
    }
    return chunks;
}

// `picture` as an animated PNG of two frames: acTL and the first frame's fcTL before the image data, which is
// the first frame, and after it the second frame's fcTL and its fdAT. The second frame is noise, compressed a row
// at a time with a full flush after each, as an encoder that streams its rows writes it: for a 320 x 200 picture
// of 8 bits the fdAT chunk (the sequence number and the zlib stream) is longer than 64 KiB.
inline std::vector<std::uint8_t> Animated(const std::vector<std::uint8_t>& picture) {
    const PngChunk ihdr = FindChunk(picture, "IHDR");
    const std::uint32_t width = Big32(picture, ihdr.at + 8);
    const std::uint32_t height = Big32(picture, ihdr.at + 12);
    const auto frameControl = [&](std::uint32_t sequence) {
        // Sequence, width, height, x and y offsets, delay 1/10 s, dispose none, blend source.
        const std::vector<std::uint8_t> size = Joined({Big32Bytes(width), Big32Bytes(height)});
        return MakeChunk("fcTL",
                         Joined({Big32Bytes(sequence), size, std::vector<std::uint8_t>(8, 0), {0, 1, 0, 10, 0, 0}}));
    };
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) {
        throw std::runtime_error("zlib could not start");
    }
    std::vector<std::uint8_t> frame = Big32Bytes(2);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row = Noise(width + 1, y + 1);
        row[0] = 0; // filter type None
        Deflated(z, row, Z_FULL_FLUSH, frame);
    }
    Deflated(z, {}, Z_FINISH, frame);
    deflateEnd(&z);
    std::vector<std::uint8_t> out =
        WithChunksBefore(picture, "IDAT", {MakeChunk("acTL", Joined({Big32Bytes(2), Big32Bytes(0)})), frameControl(0)});
    return WithChunksBefore(out, "IEND", {frameControl(1), MakeChunk("fdAT", frame)});
}

} // namespace dotforge::testing
