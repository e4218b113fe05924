// What must hold for any input whatever, shared by the fuzz targets and by the tests that run them on named
// inputs and on what a fuzzer once found. Each check runs the core on one input and returns a description of
// the first thing it found broken, or an empty text when everything held. The loader's failures are expected
// outcomes here; any other exception leaves the check, and a fuzzer reports it as a crash.
//
// The checks read the few header fields they need on their own terms, compare the module data and the output
// with the plain references of support/reference.h, and hold SplitPath to its properties. None of them does the
// core's work a second way.
#pragma once

#include "core/convert.h"
#include "core/errors.h"
#include "core/inspect/decode.h"
#include "core/inspect/listing_reader.h"
#include "core/io/byte_source.h"
#include "core/io/output_stream.h"
#include "core/io/split_path.h"
#include "core/kinds.h"
#include "core/picture.h"
#include "core/prepare/colour_image.h"
#include "core/read/intake.h"
#include "core/read/png.h"
#include "core/write/code_formats.h"
#include "core/write/intel_hex.h"
#include "core/write/layout.h"
#include "core/write/listings.h"
#include "core/write/names.h"
#include "core/write/panel_layout.h"
#include "support/plain_png.h"
#include "support/reference.h"

#ifdef _WIN32
// mingw-w64's compiler has no sanitizers: the poisoning is a no-op there, as without -fsanitize=address.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <process.h>
#else
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge::testing {

namespace checks {

// What the core left alone is visible as this value.
constexpr std::uint8_t kUntouched = 0xA5;

inline std::string Str(std::int64_t v) {
    return std::to_string(v);
}

inline PictureStore StoreOf(std::vector<std::uint8_t>& bytes) {
    return PictureStore{bytes.data(), kBufferSize};
}

// Every byte is the value: the first one is, and each equals the next (one memcmp, which the sanitizer does not
// slow down byte by byte).
inline bool AllAre(std::span<const std::uint8_t> bytes, std::uint8_t value) {
    return bytes.empty() || (bytes[0] == value && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// Where two byte strings first differ, for the message; "" when they are equal.
inline std::string FirstDifference(std::span<const std::uint8_t> got, std::span<const std::uint8_t> expected) {
    if (std::equal(got.begin(), got.end(), expected.begin(), expected.end())) {
        return {};
    }
    const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
    return Str(static_cast<std::int64_t>(got.size())) + " bytes against " +
           Str(static_cast<std::int64_t>(expected.size())) + " expected, first difference at byte " + Str(at);
}

// ---- The intake.

// Little-endian field of `size` bytes at `at`, or nothing when the file ends before it.
inline std::optional<std::uint64_t> Field(std::span<const std::uint8_t> file, std::size_t at, std::size_t size) {
    if (at + size > file.size()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint64_t>(file[at + i]) << (8 * i);
    }
    return value;
}

// The header fields that decide the intake's outcome. `complete` is false when the file ends before them.
struct HeaderView {
    bool complete = false;
    bool magic = false;
    std::uint64_t offBits = 0, headerSize = 0;
    std::int64_t width = 0, height = 0; // height negative for top-down rows
    std::uint64_t planes = 0, bitCount = 0, compression = 0, colours = 0;
    bool KnownHeader() const { return headerSize == 12 || headerSize >= 40; }
    std::uint64_t ColourEntrySize() const { return headerSize == 12 ? 3 : 4; }
};

inline HeaderView ViewHeader(std::span<const std::uint8_t> file) {
    HeaderView v;
    v.magic = file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
    const auto offBits = Field(file, 10, 4), headerSize = Field(file, 14, 4);
    if (!offBits || !headerSize) {
        return v;
    }
    v.offBits = *offBits;
    v.headerSize = *headerSize;
    if (v.headerSize == 12) {
        const auto w = Field(file, 18, 2), h = Field(file, 20, 2), p = Field(file, 22, 2), b = Field(file, 24, 2);
        if (!w || !h || !p || !b) {
            return v;
        }
        v.width = static_cast<std::int64_t>(*w);
        v.height = static_cast<std::int64_t>(*h);
        v.planes = *p;
        v.bitCount = *b;
    } else {
        const auto w = Field(file, 18, 4), h = Field(file, 22, 4), p = Field(file, 26, 2), b = Field(file, 28, 2),
                   c = Field(file, 30, 4), n = Field(file, 46, 4);
        if (!w || !h || !p || !b || !c || !n) {
            return v;
        }
        v.width = static_cast<std::int32_t>(static_cast<std::uint32_t>(*w));
        v.height = static_cast<std::int32_t>(static_cast<std::uint32_t>(*h));
        v.planes = *p;
        v.bitCount = *b;
        v.compression = *c;
        v.colours = *n;
    }
    v.complete = true;
    return v;
}

// Everything an intake left behind, comparable as a whole.
struct IntakeOutcome {
    enum class End { Accepted, Refused, Failed } end = End::Failed;
    Outcome refusal = Outcome::Converted; // the refusal's outcome when Refused
    std::string failure;                  // the loader failure's message when Failed
    std::int32_t width = -1, height = -1; // the result's picture
    std::int64_t indicesAt = -1;          // where its indices start in the store; -1: nowhere
    std::size_t indicesSize = 0;
    std::size_t colourCount = 0;
    std::vector<Rgb> colours;         // the first colourCount entries, at most 256
    std::vector<std::uint8_t> pixels; // the store afterwards
    bool operator==(const IntakeOutcome&) const = default;
};

inline IntakeOutcome RunIntake(ByteSource& source) {
    std::vector<std::uint8_t> store(kBufferSize, kUntouched);
    IntakeOutcome o;
    try {
        const LoadResult result = LoadPicture(source, StoreOf(store));
        o.end = result.Accepted() ? IntakeOutcome::End::Accepted : IntakeOutcome::End::Refused;
        o.refusal = result.refusal.value_or(Outcome::Converted);
        const Picture& picture = result.picture;
        o.width = picture.width;
        o.height = picture.height;
        if (picture.indices.data() != nullptr) {
            o.indicesAt = picture.indices.data() - store.data();
        }
        o.indicesSize = picture.indices.size();
        o.colourCount = picture.colours.count;
        const auto& entries = picture.colours.entries;
        o.colours.assign(entries.begin(),
                         entries.begin() + static_cast<std::ptrdiff_t>(std::min(o.colourCount, entries.size())));
    } catch (const Exception& failure) {
        o.end = IntakeOutcome::End::Failed;
        o.failure = failure.Message();
    }
    o.pixels = std::move(store);
    return o;
}

// The same for a file that begins with the PNG signature, which the intake reads as PNG: the header's IHDR
// decides what may be accepted, and an accepted picture is the one libpng's plain reading gives.
inline std::string CheckPngIntakeOutcome(std::span<const std::uint8_t> file, const IntakeOutcome& o) {
    using End = IntakeOutcome::End;
    const bool untouched = AllAre(o.pixels, kUntouched);
    if (o.end == End::Failed) {
        if (!untouched) {
            return "a loader failure changed the store";
        }
        return o.failure == "Stream read error" || o.failure == "Bitmap image is not valid"
                   ? ""
                   : "unexpected loader failure '" + o.failure + "'";
    }
    // Refused or accepted, the file had a whole IHDR, the chunk after the signature (PNG, section 11.2.2).
    const auto big32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(file[at]) << 24 | static_cast<std::uint32_t>(file[at + 1]) << 16 |
               static_cast<std::uint32_t>(file[at + 2]) << 8 | file[at + 3];
    };
    if (file.size() < 8 + 25 || !std::equal(file.begin() + 12, file.begin() + 16, "IHDR")) {
        return "a PNG without a whole IHDR was not failed";
    }
    const std::uint32_t width = big32(16);
    const std::uint32_t height = big32(20);
    const int depth = file[24];
    const int colourType = file[25];
    const bool indexed = colourType == 3 ? depth <= 8 : colourType == 0 && depth == 8;
    if (o.end == End::Refused) {
        if (!untouched || o.indicesSize != 0) {
            return "a refusal changed the store or gave indices";
        }
        if (o.refusal == Outcome::NotEightBit) {
            return indexed ? "a palette or 8-bit grey PNG refused as not 8-bit" : "";
        }
        if (o.refusal == Outcome::TooLarge) {
            if (!indexed ||
                (width <= static_cast<std::uint32_t>(kMaxWidth) && height <= static_cast<std::uint32_t>(kMaxHeight))) {
                return "refused as too large, yet it is no indexed PNG or it fits";
            }
            return static_cast<std::uint32_t>(o.width) == width && static_cast<std::uint32_t>(o.height) == height
                       ? ""
                       : "refused as too large with another size";
        }
        return "refused with an outcome that is no refusal";
    }
    if (!indexed) {
        return "accepted a PNG that is neither a palette picture nor 8-bit grey";
    }
    const std::size_t area = static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.height);
    if (o.indicesAt != 0 || o.indicesSize != area) {
        return "the picture's indices are not the first width x height bytes of the store";
    }
    if (!std::all_of(o.pixels.begin() + static_cast<std::ptrdiff_t>(area), o.pixels.end(),
                     [](std::uint8_t b) { return b == 255; })) {
        return "the store past the picture is not all 255";
    }
    Picture picture;
    picture.width = o.width;
    picture.height = o.height;
    picture.indices = std::span<const std::uint8_t>(o.pixels.data(), area);
    picture.colours.count = o.colourCount;
    std::copy(o.colours.begin(), o.colours.end(), picture.colours.entries.begin());
    if (!SameAsPlain({file.begin(), file.end()}, picture)) {
        return "the accepted PNG is not the picture libpng's plain reading gives";
    }
    if (colourType == 0 && (o.colourCount != 256 || o.colours[200] != Rgb{200, 200, 200})) {
        return "an 8-bit grey picture without the grey ramp for its colours";
    }
    return {};
}

// Whether the outcome is one the file's headers allow, and the pixels and colours are the file's own.
inline std::string CheckIntakeOutcome(std::span<const std::uint8_t> file, const IntakeOutcome& o) {
    using End = IntakeOutcome::End;
    if (file.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin())) {
        return CheckPngIntakeOutcome(file, o);
    }
    const HeaderView v = ViewHeader(file);
    const bool untouched = AllAre(o.pixels, kUntouched);
    const std::int64_t rows = v.height < 0 ? -v.height : v.height;
    const bool eightBit = v.bitCount == 8 && (v.headerSize == 12 || v.compression == 0);

    if (o.end == End::Failed) {
        if (!untouched) {
            return "a loader failure changed the store";
        }
        if (o.failure != "Stream read error" && o.failure != "Bitmap image is not valid") {
            return "unexpected loader failure '" + o.failure + "'";
        }
        return {};
    }
    if (o.end == End::Refused) {
        if (!untouched || o.indicesSize != 0) {
            return "a refusal changed the store or gave indices";
        }
        if (file.empty()) {
            return o.refusal == Outcome::NotEightBit ? "" : "an empty file refused with the wrong outcome";
        }
        // A header size this reader does not know needs nothing behind it to be refused.
        if (v.magic && Field(file, 14, 4) && !v.KnownHeader()) {
            return o.refusal == Outcome::NotEightBit ? "" : "an unknown header refused with the wrong outcome";
        }
        if (!v.magic || !v.complete) {
            return "a file without complete headers was refused rather than failed";
        }
        if (v.planes != 1 || v.width < 0 || v.height == INT32_MIN) {
            return "an invalid header was refused rather than failed";
        }
        if (o.refusal == Outcome::NotEightBit) {
            return eightBit ? "an 8-bit uncompressed picture refused as not 8-bit" : "";
        }
        if (o.refusal == Outcome::TooLarge) {
            if (!eightBit || (v.width <= kMaxWidth && rows <= kMaxHeight)) {
                return "refused as too large, yet it is no 8-bit picture or it fits";
            }
            return o.width == v.width && o.height == rows ? "" : "refused as too large with another size";
        }
        return "refused with an outcome that is no refusal";
    }

    // Accepted: only an 8-bit uncompressed picture within the limits, whose rows are all in the file.
    if (!v.magic || !v.complete || !v.KnownHeader() || v.planes != 1 || !eightBit || v.colours > 256) {
        return "accepted a file that is not an 8-bit uncompressed BMP";
    }
    if (o.width != v.width || o.height != rows || o.width < 0 || o.width > kMaxWidth || o.height > kMaxHeight) {
        return "accepted size " + Str(o.width) + " x " + Str(o.height) + " against the header's " + Str(v.width) +
               " x " + Str(v.height);
    }
    const std::size_t area = static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.height);
    if (o.indicesAt != 0 || o.indicesSize != area) {
        return "the picture's indices are not the first width x height bytes of the store";
    }
    const std::uint64_t tableStart = 14 + v.headerSize;
    if (v.offBits < tableStart) {
        return "accepted pixels that start inside the headers";
    }
    // The colour table: the entries the header claims (all 256 when it says 0), as far as they stand wholly
    // before the pixels, each stored blue, green, red.
    const std::uint64_t claimed = v.colours == 0 ? 256 : v.colours;
    const std::uint64_t entries = std::min(claimed, (v.offBits - tableStart) / v.ColourEntrySize());
    if (o.colourCount != entries) {
        return "a colour table of " + Str(static_cast<std::int64_t>(o.colourCount)) + " entries, expected " +
               Str(static_cast<std::int64_t>(entries));
    }
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint64_t at = tableStart + i * v.ColourEntrySize();
        if (at + 3 > file.size()) {
            return "accepted colour " + Str(static_cast<std::int64_t>(i)) + ", which the file does not hold";
        }
        if (o.colours[i] != Rgb{file[at + 2], file[at + 1], file[at]}) {
            return "colour " + Str(static_cast<std::int64_t>(i)) + " is not the file's";
        }
    }
    const std::uint64_t stride = (static_cast<std::uint64_t>(o.width) + 3) / 4 * 4;
    for (std::int64_t y = 0; y < o.height; ++y) {
        const std::uint64_t stored = static_cast<std::uint64_t>(v.height < 0 ? y : o.height - 1 - y);
        const std::uint64_t at = v.offBits + stored * stride;
        if (o.width > 0 && at + static_cast<std::uint64_t>(o.width) > file.size()) {
            return "accepted row " + Str(y) + ", which the file does not hold";
        }
        if (!std::equal(o.pixels.begin() + y * o.width, o.pixels.begin() + (y + 1) * o.width, file.begin() + at)) {
            return "row " + Str(y) + " of the store is not the file's row";
        }
    }
    if (!AllAre(std::span(o.pixels).subspan(area), 255)) {
        return "the store past the picture is not all 255";
    }
    return {};
}

#ifdef _WIN32
// The bytes as a file that the file reader opens by this path. Windows has no anonymous file with a name: one
// file of this process's in the temporary folder, written anew each time and removed at the process's end.
// Empty when it cannot be made.
inline std::optional<std::string> AsFile(std::span<const std::uint8_t> file) {
    struct Scratch {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("dotforge-check-" + std::to_string(_getpid()) + ".bin");
        ~Scratch() { std::remove(path.string().c_str()); }
    };
    static const Scratch scratch;
    std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        return std::nullopt;
    }
    return scratch.path.string();
}
#else
// The bytes as a file that the file reader opens by this path: an anonymous file in memory, so that no disk is
// involved and nothing is left behind. Empty when it cannot be made.
inline std::optional<std::string> AsFile(std::span<const std::uint8_t> file) {
    static const int fd = memfd_create("dotforge-check", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0) {
        return std::nullopt;
    }
    for (std::size_t done = 0; done < file.size();) {
        const ssize_t n = pwrite(fd, file.data() + done, file.size() - done, static_cast<off_t>(done));
        if (n <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}
#endif

// ---- The intake in colour.

// Everything a colour intake left behind, comparable as a whole.
struct ColourOutcome {
    IntakeOutcome::End end = IntakeOutcome::End::Failed;
    Outcome refusal = Outcome::Converted;
    std::string failure;
    std::int32_t width = -1, height = -1;
    std::vector<Rgba> pixels;
    bool operator==(const ColourOutcome&) const = default;
};

inline ColourOutcome RunColourIntake(ByteSource& source) {
    ColourOutcome o;
    try {
        ColourLoadResult result = LoadColourImage(source);
        o.end = result.Accepted() ? IntakeOutcome::End::Accepted : IntakeOutcome::End::Refused;
        o.refusal = result.refusal.value_or(Outcome::Converted);
        o.width = result.image.width;
        o.height = result.image.height;
        o.pixels = std::move(result.image.pixels);
    } catch (const Exception& failure) {
        o.end = IntakeOutcome::End::Failed;
        o.failure = failure.Message();
    }
    return o;
}

inline bool WithinColourLimits(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && width <= kMaxColourSide && height <= kMaxColourSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * sizeof(Rgba) <= kMaxColourBytes;
}

// Whether the colour intake's outcome is one of its own, and agrees with the indexed intake's on the same file:
// a picture that one accepts (at most 320 x 200, so within the limits here) is read in colour as its table's
// colour of each index, black past the table, opaque but where a PNG's transparency says otherwise.
inline std::string CheckColourOutcome(std::span<const std::uint8_t> file, const IntakeOutcome& indexed,
                                      const ColourOutcome& o) {
    using End = IntakeOutcome::End;
    if (o.end == End::Failed) {
        if (o.failure != "Stream read error" && o.failure != "Bitmap image is not valid") {
            return "colour: unexpected loader failure '" + o.failure + "'";
        }
    } else if (o.end == End::Refused) {
        if (!o.pixels.empty()) {
            return "colour: a refusal gave pixels";
        }
        if (o.refusal == Outcome::TooLarge) {
            if (WithinColourLimits(o.width, o.height)) {
                return "colour: refused as too large at " + Str(o.width) + " x " + Str(o.height);
            }
        } else if (o.refusal != Outcome::NotEightBit) {
            return "colour: refused with an outcome that is no refusal";
        }
    } else {
        if (!WithinColourLimits(o.width, o.height)) {
            return "colour: accepted size " + Str(o.width) + " x " + Str(o.height) + " past the limits";
        }
        if (o.pixels.size() != static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.height)) {
            return "colour: " + Str(static_cast<std::int64_t>(o.pixels.size())) + " pixels for " + Str(o.width) +
                   " x " + Str(o.height);
        }
    }
    if (indexed.end != End::Accepted) {
        return {};
    }
    if (o.end != End::Accepted || o.width != indexed.width || o.height != indexed.height) {
        return "colour: the indexed intake accepted a picture that is not read in colour as it is";
    }
    const bool png = file.size() >= 8 && file[0] == 0x89 && file[1] == 'P';
    for (std::size_t i = 0; i < o.pixels.size(); ++i) {
        const std::uint8_t index = indexed.pixels[i];
        const Rgb colour = index < indexed.colourCount ? indexed.colours[index] : Rgb{};
        const Rgba got = o.pixels[i];
        if (got.red != colour.red || got.green != colour.green || got.blue != colour.blue ||
            (!png && got.alpha != 255)) {
            return "colour: pixel " + Str(static_cast<std::int64_t>(i)) + " is not the colour of its index " +
                   Str(index);
        }
    }
    return {};
}

// ---- The module data and the output.

// The layout against the reference: the data at the start of the store, the picture's size in its header, and
// the rest of the store cleared to 0 (monochrome) or left alone (256 colours: those bytes are never written
// out).
inline std::string CheckLayout(Module module, const Picture& picture, const ModuleView& view,
                               std::span<const std::uint8_t> store) {
    if (view.width != picture.width || view.height != picture.height) {
        return "the data names the size " + Str(view.width) + " x " + Str(view.height);
    }
    if (view.bytes.data() != store.data() || view.bytes.size() > store.size()) {
        return "the data is not at the start of the store";
    }
    if (std::string broken = FirstDifference(view.bytes, ReferenceLayout(module, picture)); !broken.empty()) {
        return "the data differs from the reference: " + broken;
    }
    const std::span<const std::uint8_t> rest = store.subspan(view.bytes.size());
    if (module == Module::Mono) {
        return AllAre(rest, 0) ? "" : "the monochrome layout left bytes past the data other than 0";
    }
    return AllAre(rest, kUntouched) ? "" : "the layout wrote past the data";
}

// The output of a format against the reference; a text is also held to its character set and its line ends on
// its own, which names the fault more plainly than a difference.
inline std::string CheckOutput(Format format, const ModuleView& data, std::span<const std::uint8_t> output,
                               const WriteOptions& options = {}) {
    const std::string lineEnd = LineEnd(format, options);
    if (!lineEnd.empty()) {
        const bool crLf = lineEnd == "\r\n";
        for (std::size_t i = 0; i < output.size(); ++i) {
            const std::uint8_t c = output[i];
            const bool lineEndHere = c == '\n' ? !crLf || (i > 0 && output[i - 1] == '\r')
                                               : c == '\r' && crLf && i + 1 < output.size() && output[i + 1] == '\n';
            if (!lineEndHere && (c < 0x20 || c > 0x7E)) {
                return "byte " + Str(c) + " at " + Str(static_cast<std::int64_t>(i)) +
                       " is neither printable ASCII nor part of a line end (" + (crLf ? "CR LF" : "LF") + ")";
            }
        }
    }
    const std::string broken = FirstDifference(output, ReferenceOutput(format, data, options));
    return broken.empty() ? "" : "the output differs from the reference: " + broken;
}

// Makes bytes unreadable while it lives, where the sanitizer can: a read of them stops the program there.
class Unreadable {
public:
    explicit Unreadable(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
        ASAN_POISON_MEMORY_REGION(bytes_.data(), bytes_.size());
    }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;
    ~Unreadable() { ASAN_UNPOISON_MEMORY_REGION(bytes_.data(), bytes_.size()); }

private:
    std::span<const std::uint8_t> bytes_;
};

// Delivers the data in the format into memory with the picture and the store past the data unreadable, and
// checks what came out.
inline std::string CheckDelivery(Format format, const ModuleView& data, std::span<const std::uint8_t> store,
                                 std::span<const std::uint8_t> pictureStore, const WriteOptions& options = {}) {
    MemoryTarget target;
    Outcome outcome;
    {
        const Unreadable past(store.subspan(data.bytes.size()));
        const Unreadable picture(pictureStore);
        outcome = Deliver(data, format, target, options);
    }
    if (outcome != Outcome::Converted) {
        return "delivery into memory did not convert";
    }
    return CheckOutput(format, data, target.Bytes(), options);
}

// ---- Paths.

inline bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

inline bool HasSeparator(std::string_view text) {
    return text.find_first_of("/\\") != std::string_view::npos;
}

// The bytes of the UTF-8 sequence that a byte leads; 1 for a byte that leads none.
inline std::size_t SequenceLength(unsigned char c) {
    return c >= 0xC0 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF8 ? 4 : 1;
}

// True when a cut at `at` would fall inside a well-formed UTF-8 sequence of text: after its lead byte and
// before its last continuation byte.
inline bool InsideSequence(std::string_view text, std::size_t at) {
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const unsigned char c = static_cast<unsigned char>(text[at - back]);
        if (IsContinuation(static_cast<char>(c))) {
            continue;
        }
        const std::size_t length = SequenceLength(c);
        if (length <= back || at - back + length > text.size()) {
            return false;
        }
        for (std::size_t i = at - back + 1; i < at - back + length; ++i) {
            if (!IsContinuation(text[i])) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// Whether `kept` is what a limit leaves of `whole`: all of it when it fits; else a prefix of `limit` bytes that
// cuts no character in two, or a shorter one that stops only to keep whole the character the limit would cut:
// its lead byte at most three bytes before the limit, and continuation bytes from there up to the limit.
// Bytes that lead no sequence in UTF-8 (F8 to FF) may stand for a character of any length there.
inline bool CleanCut(std::string_view kept, std::string_view whole, std::size_t limit) {
    if (whole.size() <= limit) {
        return kept == whole;
    }
    if (kept.size() > limit || whole.substr(0, kept.size()) != kept) {
        return false;
    }
    if (kept.size() == limit) {
        return !InsideSequence(whole, limit);
    }
    const std::size_t back = limit - kept.size();
    const auto lead = static_cast<unsigned char>(whole[kept.size()]);
    if (back > 3 || lead < 0xC0) {
        return false;
    }
    for (std::size_t i = kept.size() + 1; i <= limit; ++i) {
        if (!IsContinuation(whole[i])) {
            return false;
        }
    }
    return lead >= 0xF8 || SequenceLength(lead) > back;
}

constexpr std::size_t kPathLimit = 260;
constexpr std::size_t kComponentLimit = 255;

// The sections of `used` that the four parts were kept from: each part is its whole section but for at most one
// (two sections longer than a part's limit do not fit the path's), whose dropped tail lies between the parts
// before it, which start `used`, and those after it, which end it.
inline std::optional<std::array<std::string_view, 4>> Sections(std::string_view used, const PathParts& parts) {
    const std::array<std::string_view, 4> kept{parts.drive, parts.directory, parts.name, parts.extension};
    std::size_t keptSize = 0;
    for (const std::string_view part : kept) {
        keptSize += part.size();
    }
    if (keptSize > used.size()) {
        return std::nullopt;
    }
    const std::size_t dropped = used.size() - keptSize;
    for (std::size_t cut = 0; cut < kept.size(); ++cut) {
        std::array<std::string_view, 4> sections;
        std::size_t at = 0;
        bool fits = true;
        for (std::size_t i = 0; i < kept.size() && fits; ++i) {
            const std::size_t size = kept[i].size() + (i == cut ? dropped : 0);
            sections[i] = used.substr(at, size);
            fits = sections[i].size() == size && sections[i].substr(0, kept[i].size()) == kept[i];
            at += size;
        }
        // The drive is never cut: it has no room to be.
        if (fits && CleanCut(kept[cut], sections[cut], kComponentLimit)) {
            return sections;
        }
    }
    return std::nullopt;
}

// The shape of the sections: the directory ends with a separator, or is empty, or ends with a last component of
// exactly "." or ".." (and then nothing follows it); name and extension hold no separator and are not "." or ".."
// together; the extension starts at the last dot.
inline std::string CheckSectionShapes(const std::array<std::string_view, 4>& sections) {
    const std::string_view directory = sections[1], name = sections[2], extension = sections[3];
    if (HasSeparator(name) || HasSeparator(extension)) {
        return "a separator in the name or the extension";
    }
    if (!extension.empty() && (extension[0] != '.' || extension.find('.', 1) != std::string_view::npos)) {
        return "the extension does not run from the last dot";
    }
    if (extension.empty() && name.find('.') != std::string_view::npos) {
        return "a dot in the name but no extension";
    }
    const std::string component = std::string(name) + std::string(extension);
    if (component == "." || component == "..") {
        return "\".\" or \"..\" taken as name and extension rather than directory";
    }
    if (directory.empty() || directory.find_last_of("/\\") == directory.size() - 1) {
        return {};
    }
    const std::size_t separator = directory.find_last_of("/\\");
    const std::string_view last = separator == std::string_view::npos ? directory : directory.substr(separator + 1);
    if ((last == "." || last == "..") && component.empty()) {
        return {};
    }
    return "the directory does not end with a separator";
}

// The parts of the path against the contract of SplitPath. The path used is all of it, or, when longer than
// 260 bytes, its first 260 bytes cut cleanly; a clean cut may stop short of 260 bytes only where byte 260
// continues a character, and any such cut that explains the parts does.
inline std::string CheckSplit(std::string_view path, const PathParts& parts) {
    const std::string_view drive = path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string_view{};
    if (parts.drive != drive) {
        return "the drive is '" + parts.drive + "'";
    }
    if (parts.directory.size() > kComponentLimit || parts.name.size() > kComponentLimit ||
        parts.extension.size() > kComponentLimit) {
        return "a part is longer than 255 bytes";
    }
    std::optional<std::string> firstBroken;
    const std::size_t most = std::min(path.size(), kPathLimit);
    for (std::size_t back = 0; back <= 3 && back <= most; ++back) {
        const std::string_view used = path.substr(0, most - back);
        if (!CleanCut(used, path, kPathLimit)) {
            continue;
        }
        const auto sections = Sections(used, parts);
        std::string broken = sections ? CheckSectionShapes(*sections)
                                      : "the parts are not the path with at most one part cut at its limit";
        if (broken.empty()) {
            return {};
        }
        firstBroken = firstBroken.value_or(broken);
    }
    return firstBroken.value_or("no clean cut of the path");
}

// ---- Listings read back.

// What any read of a listing must be: a listing whose header is within the limits and whose values are exactly
// as many as it declares, told apart as SniffFormat tells it; or an error at a place in the text with what was
// expected there.
inline std::string CheckListingRead(std::string_view text, const ListingRead& read) {
    if (!read.Ok()) {
        const ListingError& e = read.error;
        if (e.line < 1 || e.column < 1 || e.expected.empty()) {
            return "an error at line " + Str(e.line) + ", column " + Str(e.column) + " expecting '" + e.expected + "'";
        }
        // Every line but the last ends with a line feed, so the error's line is one of the text's.
        if (e.line > std::count(text.begin(), text.end(), '\n') + 1) {
            return "an error on line " + Str(e.line) + ", past the text's lines";
        }
        return {};
    }
    const ModuleListing& l = *read.listing;
    // The module the header names keeps the listing to its largest picture; no name, to the main form's modules'.
    const ModuleRow* row = l.module ? &RowOf(*l.module) : nullptr;
    const std::int32_t maxWidth = row ? row->maxWidth : kMaxWidth;
    const std::int32_t maxHeight = row ? row->maxHeight : kMaxHeight;
    const std::int32_t maxValues = row && !row->Indexed() ? kMaxPanelListingValues : kMaxListingValues;
    if (l.width < 0 || l.width > maxWidth || l.height < 0 || l.height > maxHeight) {
        return "a listing of " + Str(l.width) + " x " + Str(l.height) + " was read";
    }
    if (l.declaredSize < 0 || l.declaredSize > maxValues ||
        l.bytes.size() != static_cast<std::size_t>(l.declaredSize)) {
        return Str(static_cast<std::int64_t>(l.bytes.size())) + " values read for the size " + Str(l.declaredSize);
    }
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    if (l.format == Format::Binary || l.format != SniffFormat(bytes)) {
        return "the listing was not read as the format its first token names";
    }
    return {};
}

// The listing the writer of the format makes of the module's data, read back, the module named in its header
// where it is a panel module's.
inline std::string CheckWrittenListing(Format format, const ModuleView& data, Module module = Module::Mono) {
    MemoryTarget target;
    WriteOptions options;
    options.module = module;
    if (format == Format::C) {
        WriteCArray(data, target, options);
    } else {
        WriteAsmListing(data, target, options);
    }
    const std::string text = target.Text();
    const ListingRead read = ReadModuleData(text);
    const std::string where = std::string(RowOf(format).cliName) + " listing of " + Str(data.width) + " x " +
                              Str(data.height) + ", " + Str(data.Size()) + " values: ";
    if (!read.Ok()) {
        return where + "not read back, at line " + Str(read.error.line) + ", column " + Str(read.error.column) +
               " expecting " + read.error.expected;
    }
    const ModuleListing& l = *read.listing;
    const std::optional<Module> named = RowOf(module).Indexed() ? std::nullopt : std::optional(module);
    if (l.format != format || l.width != data.width || l.height != data.height || l.declaredSize != data.Size() ||
        l.module != named) {
        return where + "read back with another format or header";
    }
    const std::string broken = FirstDifference(l.bytes, data.bytes);
    return broken.empty() ? "" : where + "other values read back: " + broken;
}

// A panel module's data decoded: refused exactly when its size does not fit; otherwise the picture's values are
// code values of the module's levels, and laid out again by colour they give the data with only the padding bits
// cleared, as many as the decoding counted.
inline std::string CheckPanelDecode(Module module, const ModuleView& data) {
    const ModuleRow& row = RowOf(module);
    const std::string where = std::string(row.cliName) + " data of " + Str(data.width) + " x " + Str(data.height) +
                              ", " + Str(data.Size()) + " bytes: ";
    const std::optional<PanelPicture> picture = DecodePanelData(data, module);
    const bool fits = FitsModule(module, data.width, data.height, data.bytes.size());
    if (picture.has_value() != fits) {
        return where + (fits ? "refused though it fits" : "decoded though it does not fit");
    }
    if (!picture) {
        return {};
    }
    const int channels = row.kind == PixelKind::Colour ? 3 : 1;
    const std::size_t pixels = static_cast<std::size_t>(data.width) * static_cast<std::size_t>(data.height);
    if (picture->channels != channels || picture->values.size() != pixels * static_cast<std::size_t>(channels)) {
        return where + "decoded to " + Str(static_cast<std::int64_t>(picture->values.size())) + " values";
    }
    ColourImage image{data.width, data.height, std::vector<Rgba>(pixels)};
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* v = picture->values.data() + i * static_cast<std::size_t>(channels);
        image.pixels[i] = channels == 3 ? Rgba{v[0], v[1], v[2], 255} : Rgba{v[0], v[0], v[0], 255};
        if (row.kind == PixelKind::MonoRows && v[0] != 0 && v[0] != 255) {
            return where + "a dot of " + Str(v[0]) + ", neither lit nor unlit";
        }
    }
    const std::vector<std::uint8_t> again = LayOutPanel(image, module, {});
    if (again.size() != data.bytes.size()) {
        return where + "laid out again to " + Str(static_cast<std::int64_t>(again.size())) + " bytes";
    }
    std::int64_t cleared = 0;
    for (std::size_t i = 0; i < again.size(); ++i) {
        if ((again[i] & ~data.bytes[i]) != 0) {
            return where + "laid out again with a bit set that was not, at byte " + Str(static_cast<std::int64_t>(i));
        }
        cleared += std::popcount(static_cast<unsigned>(data.bytes[i] & ~again[i]));
    }
    if (cleared != picture->droppedBits) {
        return where + Str(cleared) + " bits cleared by laying out again, " + Str(picture->droppedBits) + " told";
    }
    return {};
}

} // namespace checks

// The BMP reader and the intake, and the intake in colour, from memory and through the file reader, which must
// agree.
inline std::string CheckIntake(std::span<const std::uint8_t> file) {
    SpanSource memory(file);
    const checks::IntakeOutcome fromMemory = checks::RunIntake(memory);
    if (std::string broken = checks::CheckIntakeOutcome(file, fromMemory); !broken.empty()) {
        return broken;
    }
    SpanSource colourMemory(file);
    const checks::ColourOutcome colour = checks::RunColourIntake(colourMemory);
    if (std::string broken = checks::CheckColourOutcome(file, fromMemory, colour); !broken.empty()) {
        return broken;
    }
    const std::optional<std::string> path = checks::AsFile(file);
    if (!path) {
        return "cannot make the in-memory file";
    }
    FileSource indexedFile(*path);
    if (checks::RunIntake(indexedFile) != fromMemory) {
        return "the file reader and the memory reader disagree";
    }
    FileSource colourFile(*path);
    if (checks::RunColourIntake(colourFile) != colour) {
        return "colour: the file reader and the memory reader disagree";
    }
    return {};
}

// The convert command for every module and format into memory: each layout and each output against the
// references, the output written with the picture and the store past the data unreadable; and the whole
// command from the bytes gives the same output.
inline std::string CheckConversion(std::span<const std::uint8_t> file) {
    std::vector<std::uint8_t> pixels(kBufferSize, checks::kUntouched), data(kBufferSize, checks::kUntouched);
    SpanSource source(file);
    LoadResult loaded;
    try {
        loaded = LoadPicture(source, checks::StoreOf(pixels));
    } catch (const Exception&) {
        return {};
    }
    if (!loaded.Accepted()) {
        return {};
    }
    const std::vector<std::uint8_t> picturePixels = pixels;
    std::vector<std::uint8_t> commandPixels(kBufferSize), commandData(kBufferSize);
    for (const ModuleRow& module : WindowModules()) {
        std::fill(data.begin(), data.end(), checks::kUntouched);
        const ModuleView view = LayOut(loaded.picture, module.module, checks::StoreOf(data));
        const std::string where = std::string(module.cliName) + ": ";
        if (std::string broken = checks::CheckLayout(module.module, loaded.picture, view, data); !broken.empty()) {
            return where + broken;
        }
        if (pixels != picturePixels) {
            return where + "the layout changed the picture";
        }
        WriteOptions options;
        options.module = module.module;
        for (const FormatRow& format : Formats()) {
            if (!format.Takes(module.module)) {
                continue;
            }
            const std::string also = where + std::string(format.cliName) + ": ";
            if (std::string broken = checks::CheckDelivery(format.format, view, data, pixels, options);
                !broken.empty()) {
                return also + broken;
            }
            SpanSource again(file);
            MemoryTarget target;
            const Outcome outcome = Convert(again, module.module, format.format, target,
                                            {checks::StoreOf(commandPixels), checks::StoreOf(commandData)});
            if (outcome != Outcome::Converted) {
                return also + "the command did not convert what the intake accepted";
            }
            if (std::string broken = checks::CheckOutput(format.format, view, target.Bytes(), options);
                !broken.empty()) {
                return also + "the command's " + broken;
            }
        }
    }
    return {};
}

// The panel modules on the same source, read by its colours, with a dithering the source's last byte picks: data
// of the size its layout takes, within the module's limits, with no padding bit set, that decodes to levels which,
// laid out again, give the same data.
inline std::string CheckPanelConversion(std::span<const std::uint8_t> file) {
    // A few hundred bytes of PNG or run-length BMP may state and fill 4096 x 4096 pixels, which a panel module
    // takes as asked, at the cost of that many pixels nine times over: no fault is found in them that a smaller
    // picture does not show.
    SpanSource headers(file);
    if (const std::optional<ColourForm> form = ReadColourForm(headers);
        form && std::uint64_t{form->width} * form->height > 512 * 512) {
        return {};
    }
    ColourRequest request;
    if (!file.empty()) {
        const std::span<const DitherRow> dithers = Dithers();
        request.dither = dithers[file.back() % dithers.size()].dither;
        request.serpentine = RowOf(*request.dither).diffuses && (file.back() & 0x80) != 0;
    }
    for (const ModuleRow& module : Modules()) {
        if (module.Indexed()) {
            continue;
        }
        SpanSource source(file);
        PreparedPanel prepared;
        try {
            prepared = PreparePanel(source, module.module, request);
        } catch (const Exception&) {
            return {};
        }
        if (!prepared.Accepted()) {
            continue;
        }
        const std::string where = std::string(module.cliName) + ": ";
        if (prepared.width < 0 || prepared.width > module.maxWidth || prepared.height < 0 ||
            prepared.height > module.maxHeight) {
            return where + "accepted a picture of " + checks::Str(prepared.width) + " x " +
                   checks::Str(prepared.height);
        }
        if (prepared.data.size() != LaidOutSize(module.module, prepared.width, prepared.height)) {
            return where + "data of another size than the layout takes";
        }
        if (std::string broken =
                checks::CheckPanelDecode(module.module, {prepared.width, prepared.height, prepared.data});
            !broken.empty()) {
            return where + broken;
        }
        if (DecodePanelData({prepared.width, prepared.height, prepared.data}, module.module)->droppedBits != 0) {
            return where + "a padding bit set";
        }
    }
    return {};
}

// SplitPath and the target name derived from it.
inline std::string CheckSplitPath(std::string_view path) {
    const PathParts parts = SplitPath(path);
    if (std::string broken = checks::CheckSplit(path, parts); !broken.empty()) {
        return broken;
    }
    if (DeriveTargetName(path) != parts.drive + parts.directory + parts.name + ".lcm") {
        return "the derived target is not drive, directory and name with .lcm";
    }
    return {};
}

// The listing reader on arbitrary text, held in a block of exactly its size so that a read past its end is seen;
// and a listing it accepts, written again in its format, reads back as the same listing.
inline std::string CheckListingText(std::span<const std::uint8_t> input) {
    const std::unique_ptr<char[]> block(new char[std::max<std::size_t>(input.size(), 1)]);
    std::copy(input.begin(), input.end(), block.get());
    const std::string_view text(block.get(), input.size());
    const ListingRead read = ReadModuleData(text);
    if (std::string broken = checks::CheckListingRead(text, read); !broken.empty() || !read.Ok()) {
        return broken;
    }
    const ModuleListing& l = *read.listing;
    const std::string again = checks::CheckWrittenListing(l.format, l.View(), l.module.value_or(Module::Mono));
    if (!again.empty()) {
        return "written again: " + again;
    }
    // A panel module's data, as its header names it, decodes by the module's rules.
    if (l.module && !RowOf(*l.module).Indexed()) {
        return checks::CheckPanelDecode(*l.module, l.View());
    }
    return {};
}

// Module data made from the input: the first byte chooses the module, the next three give the size the header
// names (within the module's largest), the rest are the values. Both listings of it read back as exactly that
// data; a panel module's data, cut to the size its layout takes (fewer rows where the values run out), decodes
// by the module's rules.
inline std::string CheckListingRoundTrip(std::span<const std::uint8_t> input) {
    const auto at = [&](std::size_t i) -> unsigned { return i < input.size() ? input[i] : 0u; };
    const Module module = Modules()[at(0) % Modules().size()].module;
    const ModuleRow& row = RowOf(module);
    const auto width = static_cast<std::int32_t>((at(1) | at(2) << 8) % static_cast<unsigned>(row.maxWidth + 1));
    auto height = static_cast<std::int32_t>(at(3) % static_cast<unsigned>(std::min(row.maxHeight, 255) + 1));
    std::span<const std::uint8_t> values = input.size() > 4 ? input.subspan(4) : std::span<const std::uint8_t>{};
    if (!row.Indexed()) {
        const std::size_t rowBytes = RowBytes(module, width);
        if (rowBytes > 0) {
            height = std::min<std::int32_t>(height, static_cast<std::int32_t>(values.size() / rowBytes));
        }
        values = values.first(std::min(values.size(), LaidOutSize(module, width, height)));
    }
    const ModuleView data{width, height, values};
    for (const Format format : {Format::C, Format::Asm}) {
        if (std::string broken = checks::CheckWrittenListing(format, data, module); !broken.empty()) {
            return broken;
        }
    }
    return row.Indexed() ? std::string() : checks::CheckPanelDecode(module, data);
}

// Every format's writer on data made from the input, with options the first bytes choose: byte 0 the format, 1
// the module, 2 the Asm syntax, 3 to 6 the base address (little-endian), 7 and 8 the width and height the header
// names; the rest, held in a block of exactly its size, is the data. The output must be the reference's, text in
// its format's characters and line ends; a base address the data runs past must be refused with a reason, and
// the writer must throw rather than write. And the input as text, as a name and as an attribute: each format's
// check agrees with its reason, a name it takes is a plain identifier that writes the reference's text, and an
// attribute the header takes keeps its declaration on one line with no ';', brace or comment outside a string.
inline std::string CheckFormats(std::span<const std::uint8_t> input) {
    const auto at = [&](std::size_t i) -> unsigned { return i < input.size() ? input[i] : 0u; };
    const FormatRow& format = Formats()[at(0) % Formats().size()];
    WriteOptions options;
    options.module = Modules()[at(1) % Modules().size()].module;
    options.asmSyntax = AsmSyntaxes()[at(2) % AsmSyntaxes().size()].syntax;
    options.baseAddress = at(3) | at(4) << 8 | at(5) << 16 | at(6) << 24;
    const std::span<const std::uint8_t> values = input.size() > 9 ? input.subspan(9) : std::span<const std::uint8_t>{};
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[std::max<std::size_t>(values.size(), 1)]);
    std::copy(values.begin(), values.end(), block.get());
    const ModuleView data{
        static_cast<std::int32_t>(at(7)), static_cast<std::int32_t>(at(8)), {block.get(), values.size()}};
    const std::string where = std::string(format.cliName) + " (" + std::string(RowOf(options.module).cliName) + ", " +
                              std::string(RowOf(options.asmSyntax).cliName) + "): ";
    MemoryTarget target;
    if (format.format == Format::Ihex && !BaseAddressProblem(options.baseAddress, data.bytes.size()).empty()) {
        try {
            format.write(data, target, options);
            return where + "data past the last address was written";
        } catch (const std::invalid_argument&) {
        }
        options.baseAddress = 0;
    }
    format.write(data, target, options);
    if (std::string broken = checks::CheckOutput(format.format, data, target.Bytes(), options); !broken.empty()) {
        return where + broken;
    }

    const std::string text(values.begin(), values.end());
    for (const FormatRow& row : Formats()) {
        const std::string problem = NameProblem(row.format, text);
        if (row.takesName != nullptr && row.takesName(text) != problem.empty()) {
            return std::string(row.cliName) + ": the name check and its reason disagree on \"" + text + "\"";
        }
        if (row.takesName == nullptr || !problem.empty()) {
            continue;
        }
        if (text.empty() || text.size() > 63 || (text[0] >= '0' && text[0] <= '9') ||
            !std::all_of(text.begin(), text.end(), [](char c) {
                return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            })) {
            return std::string(row.cliName) + ": took a name that is no identifier";
        }
        WriteOptions named = options;
        named.name = text;
        MemoryTarget out;
        row.write(data, out, named);
        if (std::string broken = checks::CheckOutput(row.format, data, out.Bytes(), named); !broken.empty()) {
            return std::string(row.cliName) + " named \"" + text + "\": " + broken;
        }
    }
    if (IsAttributeText(text)) {
        std::size_t depth = 0;
        char quote = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
                return "an attribute with a byte outside printable ASCII was taken";
            }
            if (quote != 0) {
                i += c == '\\' ? 1 : 0;
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == ';' || c == '{' || c == '}' ||
                       (c == '/' && i + 1 < text.size() && (text[i + 1] == '*' || text[i + 1] == '/'))) {
                return "an attribute that ends the declaration or opens a comment was taken";
            } else if (c == '(' || c == '[') {
                ++depth;
            } else if (c == ')' || c == ']') {
                if (depth == 0) {
                    return "an attribute that closes a bracket it did not open was taken";
                }
                --depth;
            }
        }
        if (depth != 0 || quote != 0) {
            return "an attribute with an open bracket or string was taken";
        }
        WriteOptions attributed = options;
        attributed.attribute = text;
        MemoryTarget out;
        WriteHeader(data, out, attributed);
        if (std::string broken = checks::CheckOutput(Format::Header, data, out.Bytes(), attributed); !broken.empty()) {
            return "header with the attribute \"" + text + "\": " + broken;
        }
    }
    return {};
}

} // namespace dotforge::testing
