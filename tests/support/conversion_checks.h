// What must hold for any input whatever, shared by the fuzz targets and by the tests that replay what a fuzzer
// once found. Each check runs the core on one input and returns a description of the first thing it found
// broken, or an empty text when everything held. The loader's failures are expected outcomes here; any other
// exception leaves the check, and a fuzzer reports it as a crash.
//
// The checks read the few header fields they need on their own terms and build the expected listings with one
// formatted write per value, the plain way, so that they do not share a mistake with the code under test.
#pragma once

#include "core/byte_source.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/intake.h"
#include "core/report.h"
#include "core/split_path.h"
#include "core/state.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge::testing {

namespace checks {

// What the core left alone is visible as this value.
constexpr std::uint8_t kUntouched = 0xA5;

class NoteReporter final : public Reporter {
public:
    void ErrorBox(Message message) override { errors.push_back(message); }
    void InfoBox(Message message) override { infos.push_back(message); }
    void Beep() override { ++beeps; }
    std::vector<Message> errors, infos;
    int beeps = 0;
};

inline std::string Str(std::int64_t v) {
    return std::to_string(v);
}

// Every byte is the value: the first one is, and each equals the next (one memcmp, which the sanitizer does not
// slow down byte by byte).
inline bool AllAre(std::span<const std::uint8_t> bytes, std::uint8_t value) {
    return bytes.empty() || (bytes[0] == value && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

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

struct IntakeOutcome {
    enum class End { Accepted, Refused, Failed } end = End::Failed;
    std::vector<Message> errors;
    std::string failure;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // PixelBuffer afterwards
    bool operator==(const IntakeOutcome&) const = default;
};

inline IntakeOutcome RunIntake(ByteSource& source) {
    PixelBuffer.fill(kUntouched);
    ImageWidth = ImageHeight = -1;
    NoteReporter ui;
    IntakeOutcome o;
    try {
        o.end = LoadSourceImage(ui, source) ? IntakeOutcome::End::Accepted : IntakeOutcome::End::Refused;
    } catch (const Exception& failure) {
        o.end = IntakeOutcome::End::Failed;
        o.failure = failure.Message();
    }
    o.errors = ui.errors;
    if (!ui.infos.empty() || ui.beeps != 0) {
        o.errors.push_back(Message::Converted); // the intake has no success to tell; flagged below
    }
    o.width = ImageWidth;
    o.height = ImageHeight;
    o.pixels.assign(PixelBuffer.begin(), PixelBuffer.end());
    return o;
}

// Whether the outcome is one the file's headers allow, and the pixels are the file's own.
inline std::string CheckIntakeOutcome(std::span<const std::uint8_t> file, const IntakeOutcome& o) {
    using End = IntakeOutcome::End;
    const HeaderView v = ViewHeader(file);
    const bool untouched = AllAre(o.pixels, kUntouched);
    const std::int64_t rows = v.height < 0 ? -v.height : v.height;
    const bool eightBit = v.bitCount == 8 && (v.headerSize == 12 || v.compression == 0);

    if (o.end == End::Failed) {
        if (!o.errors.empty() || !untouched) {
            return "a loader failure showed a box or changed PixelBuffer";
        }
        if (o.failure != "Stream read error" && o.failure != "Bitmap image is not valid") {
            return "unexpected loader failure '" + o.failure + "'";
        }
        return {};
    }
    if (o.end == End::Refused) {
        if (o.errors.size() != 1 || !untouched) {
            return "a refusal showed other than one box, or changed PixelBuffer";
        }
        if (file.empty()) {
            return o.errors[0] == Message::NotEightBit ? "" : "an empty file refused with the wrong message";
        }
        // A header size this reader does not know needs nothing behind it to be refused.
        if (v.magic && Field(file, 14, 4) && !v.KnownHeader()) {
            return o.errors[0] == Message::NotEightBit ? "" : "an unknown header refused with the wrong message";
        }
        if (!v.magic || !v.complete) {
            return "a file without complete headers was refused rather than failed";
        }
        if (v.planes != 1 || v.width < 0 || v.height == INT32_MIN) {
            return "an invalid header was refused rather than failed";
        }
        if (o.errors[0] == Message::NotEightBit) {
            return eightBit ? "an 8-bit uncompressed picture refused as not 8-bit" : "";
        }
        if (o.errors[0] == Message::TooLarge) {
            return eightBit && (v.width > kMaxWidth || rows > kMaxHeight) ? "" : "refused as too large, yet it fits";
        }
        return "refused with a message that is no refusal";
    }

    // Accepted: only an 8-bit uncompressed picture within the limits, whose rows are all in the file.
    if (!o.errors.empty()) {
        return "an accepted picture showed a box";
    }
    if (!v.magic || !v.complete || !v.KnownHeader() || v.planes != 1 || !eightBit || v.colours > 256) {
        return "accepted a file that is not an 8-bit uncompressed BMP";
    }
    if (o.width != v.width || o.height != rows || o.width < 0 || o.width > kMaxWidth || o.height > kMaxHeight) {
        return "accepted size " + Str(o.width) + " x " + Str(o.height) + " against the header's " + Str(v.width) +
               " x " + Str(v.height);
    }
    if (v.offBits < 14 + v.headerSize) {
        return "accepted pixels that start inside the headers";
    }
    const std::uint64_t stride = (static_cast<std::uint64_t>(o.width) + 3) / 4 * 4;
    for (std::int64_t y = 0; y < o.height; ++y) {
        const std::uint64_t stored = static_cast<std::uint64_t>(v.height < 0 ? y : o.height - 1 - y);
        const std::uint64_t at = v.offBits + stored * stride;
        if (o.width > 0 && at + static_cast<std::uint64_t>(o.width) > file.size()) {
            return "accepted row " + Str(y) + ", which the file does not hold";
        }
        if (!std::equal(o.pixels.begin() + y * o.width, o.pixels.begin() + (y + 1) * o.width, file.begin() + at)) {
            return "row " + Str(y) + " of PixelBuffer is not the file's row";
        }
    }
    if (!AllAre(std::span(o.pixels).subspan(static_cast<std::size_t>(o.width * o.height)), 255)) {
        return "PixelBuffer past the picture is not all 255";
    }
    return {};
}

// The bytes as a file, through the reader that the command uses: an anonymous file in memory, so that no disk
// is involved and nothing is left behind.
inline std::optional<IntakeOutcome> RunIntakeFromFile(std::span<const std::uint8_t> file) {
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
    FileSource source("/proc/self/fd/" + std::to_string(fd));
    return RunIntake(source);
}

// ---- The listings, the plain way.

inline std::string Formatted(const char* format, int a, int b, int c) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The listing as its description builds it, with each line feed written as CR LF.
inline std::string ExpectedListing(std::int32_t format, std::span<const std::uint8_t> data) {
    const int n = static_cast<int>(data.size());
    std::string text;
    text.reserve(100 + 6 * data.size());
    char value[8];
    if (format == kFormatC) {
        text = Formatted("const unsigned char PIC[%d]={ /* %d x %d */ \r\n", n, ImageWidth, ImageHeight);
        for (int i = 0; i < n; ++i) {
            if (i % 16 == 0) {
                text += "\r\n       ";
            }
            std::snprintf(value, sizeof value, i == n - 1 ? "0x%02X" : "0x%02X,", data[static_cast<std::size_t>(i)]);
            text += value;
        }
        text += "};  ";
    } else {
        text = Formatted("PIC    ; %d x %d (size: %d) \r\n", ImageWidth, ImageHeight, n);
        for (int i = 0; i < n; ++i) {
            if (i % 16 == 0) {
                text += "\r\n       db ";
            }
            std::snprintf(value, sizeof value, i % 16 == 15 || i == n - 1 ? "%02Xh" : "%02Xh,",
                          data[static_cast<std::size_t>(i)]);
            text += value;
        }
    }
    return text;
}

inline std::string CheckListing(std::int32_t format, std::span<const std::uint8_t> data, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool lineEnd =
            (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') || (c == '\n' && i > 0 && text[i - 1] == '\r');
        if (!lineEnd && (c < 0x20 || c > 0x7E)) {
            return "byte " + Str(c) + " at " + Str(static_cast<std::int64_t>(i)) +
                   " is neither printable ASCII nor part of CR LF";
        }
    }
    const std::size_t header = text.find("\r\n");
    if (header == std::string_view::npos) {
        return "no line end after the header";
    }
    const std::uint64_t h = header, n = data.size(), lines = (n + 15) / 16;
    const std::uint64_t expected =
        format == kFormatC ? (n > 0 ? h + 2 + 9 * lines + 5 * n + 3 : h + 2 + 4) : h + 2 + 11 * lines + 4 * n;
    if (text.size() != expected) {
        return "listing of " + Str(static_cast<std::int64_t>(text.size())) + " bytes, the size formula gives " +
               Str(static_cast<std::int64_t>(expected));
    }
    if (text != ExpectedListing(format, data)) {
        return "listing differs from the expected text";
    }
    return {};
}

// ---- The layouts, the plain way.

inline std::string CheckLayout(std::int32_t module, std::span<const std::uint8_t> pixels) {
    const std::int64_t w = ImageWidth, h = ImageHeight, pages = (h + 7) / 8;
    const std::int64_t size = module == kColorModule ? w * h : pages * w;
    if (DataSize != size) {
        return "DataSize " + Str(DataSize) + ", expected " + Str(size);
    }
    if (!std::equal(pixels.begin(), pixels.end(), PixelBuffer.begin())) {
        return "the layout changed PixelBuffer";
    }
    const std::span<const std::uint8_t> rest(ModuleData.data() + size, kBufferSize - static_cast<std::size_t>(size));
    if (module == kColorModule) {
        if (!std::equal(pixels.begin(), pixels.begin() + size, ModuleData.begin())) {
            return "the colour layout is not the indices";
        }
        return AllAre(rest, kUntouched) ? "" : "the colour layout wrote past DataSize";
    }
    if (PageCount != pages) {
        return "PageCount " + Str(PageCount) + ", expected " + Str(pages);
    }
    for (std::int64_t p = 0; p < pages; ++p) {
        for (std::int64_t x = 0; x < w; ++x) {
            std::uint8_t bits = 0;
            for (std::int64_t k = 0; k < 8; ++k) {
                const std::int64_t y = p * 8 + k;
                if (y < h && pixels[static_cast<std::size_t>(y * w + x)] != 255) {
                    bits = static_cast<std::uint8_t>(bits | 1 << k);
                }
            }
            if (ModuleData[static_cast<std::size_t>(p * w + x)] != bits) {
                return "monochrome byte of page " + Str(p) + ", column " + Str(x) + " is wrong";
            }
        }
    }
    return AllAre(rest, 0) ? "" : "the monochrome layout left bytes past DataSize other than 0";
}

// Writes the output with the bytes past DataSize made unreadable where the sanitizer can do so, and checks it.
inline std::string CheckOutput(std::int32_t format) {
    const std::size_t size = static_cast<std::size_t>(DataSize);
    const std::span<const std::uint8_t> data(ModuleData.data(), size);
    MemoryStream out;
    ASAN_POISON_MEMORY_REGION(ModuleData.data() + size, kBufferSize - size);
    WriteOutput(out, format);
    ASAN_UNPOISON_MEMORY_REGION(ModuleData.data() + size, kBufferSize - size);
    if (format == kFormatBinary) {
        return std::equal(out.Bytes().begin(), out.Bytes().end(), data.begin(), data.end())
                   ? ""
                   : "the Binary output is not exactly the DataSize bytes";
    }
    const std::vector<std::uint8_t>& bytes = out.Bytes();
    return CheckListing(format, data, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- Paths.

// True when a cut at `at` would fall inside a well-formed UTF-8 sequence of text: after its lead byte and
// before its last continuation byte.
inline bool InsideSequence(std::string_view text, std::size_t at) {
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const unsigned char c = static_cast<unsigned char>(text[at - back]);
        if ((c & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = c >= 0xC0 && c < 0xE0   ? 2
                                   : c >= 0xE0 && c < 0xF0 ? 3
                                   : c >= 0xF0 && c < 0xF8 ? 4
                                                           : 1;
        if (length <= back || at - back + length > text.size()) {
            return false;
        }
        for (std::size_t i = at - back + 1; i < at - back + length; ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// A part kept from a section of the path: the whole section when it fits the limit, else a prefix that ends
// within three bytes of the limit, drops no ASCII byte and cuts no character in two.
inline std::string CheckCut(const char* what, std::string_view part, std::string_view section, std::size_t limit) {
    if (section.size() <= limit) {
        return part == section ? "" : std::string(what) + " is not its whole section";
    }
    if (part.size() > limit || part.size() + 3 < limit || section.substr(0, part.size()) != part) {
        return std::string(what) + " is not a prefix of its section within the limit";
    }
    for (std::size_t i = part.size(); i < limit; ++i) {
        if (static_cast<unsigned char>(section[i]) < 0x80) {
            return std::string(what) + " dropped an ASCII byte before the limit";
        }
    }
    if (part.size() < limit && (static_cast<unsigned char>(section[limit]) & 0xC0) != 0x80) {
        return std::string(what) + " was cut short though the limit falls between characters";
    }
    return InsideSequence(section, part.size()) ? std::string(what) + " cut inside a character" : "";
}

// A path of at most 260 bytes: its sections, found the plain way, and the parts kept from them.
inline std::string CheckShortSplit(std::string_view path, const PathParts& parts) {
    const std::size_t d = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t start = sep == std::string_view::npos || sep < d ? d : sep + 1;
    const std::string_view component = path.substr(start);
    std::string_view directory = path.substr(d, start - d), name = component, extension;
    if (component == "." || component == "..") {
        directory = path.substr(d);
        name = {};
    } else if (const std::size_t dot = component.rfind('.'); dot != std::string_view::npos) {
        name = component.substr(0, dot);
        extension = component.substr(dot);
    }
    if (parts.drive != path.substr(0, d)) {
        return "drive '" + parts.drive + "'";
    }
    for (const std::string& broken :
         {CheckCut("directory", parts.directory, directory, 255), CheckCut("name", parts.name, name, 255),
          CheckCut("extension", parts.extension, extension, 255)}) {
        if (!broken.empty()) {
            return broken;
        }
    }
    return {};
}

} // namespace checks

// The BMP reader and the intake, from memory and through the file reader, which must agree.
inline std::string CheckIntake(std::span<const std::uint8_t> file) {
    SpanSource memory(file);
    const checks::IntakeOutcome fromMemory = checks::RunIntake(memory);
    if (std::string broken = checks::CheckIntakeOutcome(file, fromMemory); !broken.empty()) {
        return broken;
    }
    const auto fromFile = checks::RunIntakeFromFile(file);
    if (!fromFile) {
        return "cannot make the in-memory file";
    }
    return *fromFile == fromMemory ? "" : "the file reader and the memory reader disagree";
}

// The whole convert path into memory for both modules and all three formats.
inline std::string CheckConversion(std::span<const std::uint8_t> file) {
    SpanSource source(file);
    checks::NoteReporter ui;
    try {
        if (!LoadSourceImage(ui, source)) {
            return {};
        }
    } catch (const Exception&) {
        return {};
    }
    const std::vector<std::uint8_t> pixels(PixelBuffer.begin(), PixelBuffer.end());
    for (const std::int32_t module : {kColorModule, 1}) {
        ModuleData.fill(checks::kUntouched);
        LayOut(module);
        if (std::string broken = checks::CheckLayout(module, pixels); !broken.empty()) {
            return "module " + checks::Str(module) + ": " + broken;
        }
        for (const std::int32_t format : {kFormatC, kFormatAsm, kFormatBinary}) {
            if (std::string broken = checks::CheckOutput(format); !broken.empty()) {
                return "module " + checks::Str(module) + ", format " + checks::Str(format) + ": " + broken;
            }
        }
    }
    return {};
}

// SplitPath and the target name derived from it.
inline std::string CheckSplitPath(std::string_view path) {
    const PathParts parts = SplitPath(path);
    const std::string joined = parts.drive + parts.directory + parts.name + parts.extension;
    if (parts.drive.size() > 2 || joined.size() > 260) {
        return "a part or the whole is longer than its limit";
    }
    if (DeriveTargetName(path) != parts.drive + parts.directory + parts.name + ".lcm") {
        return "the derived target is not drive, directory and name with .lcm";
    }
    if (path.size() <= 260) {
        return checks::CheckShortSplit(path, parts);
    }
    // A longer path is split as its first 260 bytes would be, or as fewer when the byte after them continues a
    // character; only that character's bytes are dropped, never ASCII. Any such cut that explains the parts does.
    std::string firstBroken;
    const bool mayCutShort = (static_cast<unsigned char>(path[260]) & 0xC0) == 0x80;
    for (std::size_t used = 260; used >= 257 && (used == 260 || mayCutShort); --used) {
        std::string broken;
        if (checks::InsideSequence(path, used)) {
            broken = "cut inside a character";
        } else if (std::any_of(path.begin() + static_cast<std::ptrdiff_t>(used), path.begin() + 260,
                               [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            broken = "an ASCII byte dropped";
        } else {
            broken = checks::CheckShortSplit(path.substr(0, used), parts);
        }
        if (broken.empty()) {
            return {};
        }
        if (firstBroken.empty()) {
            firstBroken = broken;
        }
    }
    return "a path of " + checks::Str(static_cast<std::int64_t>(path.size())) + " bytes: " + firstBroken;
}

} // namespace dotforge::testing
