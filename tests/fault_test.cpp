// Faults around the convert command with real files: sources that vanish or cannot be read, headers that lie
// through the file reader, files far larger than any picture, and targets that are the source under another name.
#include "core/io/byte_source.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/read/intake.h"
#include "core/read/readers.h"
#include "core/read/png.h"
#include "core/kinds.h"
#include "core/io/targets.h"
#include "support/bmp_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dotforge::testing {
namespace {

namespace fs = std::filesystem;

// How one run of the command ended: its outcome, or the loader's failure if one was raised.
struct Ending {
    std::optional<Outcome> outcome;
    std::string failure;
    bool operator==(const Ending&) const = default;
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << "{ ";
    if (e.outcome) {
        PrintTo(*e.outcome, os);
    } else {
        *os << "failure '" << e.failure << "'";
    }
    *os << " }";
}

Ending RunCommand(const std::string& source, const std::string& target, Module module, Format format) {
    Stores stores;
    FileTarget file(target);
    Ending ending;
    try {
        ending.outcome = Convert(source, module, format, file, stores.Work());
    } catch (const Exception& failure) {
        ending.failure = failure.Message();
    }
    return ending;
}

Ending Failure(const std::string& message) {
    return {std::nullopt, message};
}
Ending Ended(Outcome outcome) {
    return {outcome, ""};
}

const std::vector<std::uint8_t> kOldTarget = {'o', 'l', 'd', '\r', '\n', 0, 0xFF};

BmpLayout Small() {
    BmpLayout s;
    s.width = 4;
    s.height = 4;
    return s;
}

// ---- Sources that cannot be opened for reading: the loader's message, and the target as it was.

struct SourceFault {
    const char* name;
    std::function<std::string(const fs::path& dir)> make; // makes the source and returns its path
    bool unprivileged = false;                            // the fault exists only for a user without root
    const char* notOnWindows = nullptr;                   // why Windows has no such fault
};
void PrintTo(const SourceFault& c, std::ostream* os) {
    *os << c.name;
}

class SourceFaults : public TempDirTest, public ::testing::WithParamInterface<SourceFault> {};

TEST_P(SourceFaults, RaiseTheOpenFailureAndLeaveTheTarget) {
#ifdef _WIN32
    if (GetParam().notOnWindows) {
        GTEST_SKIP() << GetParam().notOnWindows;
    }
#endif
    // Everyone may reach the folder and write the target, so that only the source's fault can stop the command.
    fs::permissions(dir, fs::perms::all);
    const std::string source = GetParam().make(dir);
    const std::string target = (dir / "target.lcm").string();
    WriteFile(target, kOldTarget);
    fs::permissions(target, fs::perms::all);
    const auto run = [&] { return RunCommand(source, target, Module::Colour, Format::Binary); };

    const Ending expected = Failure("Cannot open file " + source);
    if (GetParam().unprivileged) {
        const std::optional<bool> matched = WithoutPrivileges([&] { return run() == expected; });
        if (!matched) {
            GTEST_SKIP() << "cannot give up root here, and root reads any file";
        }
        EXPECT_TRUE(*matched) << "the command did not end with '" << expected.failure << "' alone";
    } else {
        EXPECT_EQ(run(), expected);
    }
    EXPECT_EQ(ReadFile(target), kOldTarget);
}

std::string WrittenSource(const fs::path& dir) {
    const fs::path path = dir / "pic.bmp";
    WriteFile(path, MakeBmp(Small()));
    return path.string();
}

std::string NamedPipe(const fs::path& dir) {
    const std::string path = (dir / "pic.bmp").string();
#ifndef _WIN32
    EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
#endif
    return path;
}

// On Windows the null device: no file on a disk either.
std::string EndlessDevice(const fs::path&) {
#ifdef _WIN32
    return "NUL";
#else
    return "/dev/zero";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceFaults,
    ::testing::Values(SourceFault{"DeletedAfterChoosing",
                                  [](const fs::path& dir) {
                                      const std::string path = WrittenSource(dir);
                                      fs::remove(path);
                                      return path;
                                  }},
                      SourceFault{"Folder",
                                  [](const fs::path& dir) {
                                      fs::create_directory(dir / "pic.bmp");
                                      return (dir / "pic.bmp").string();
                                  }},
                      SourceFault{"NamedPipeWithoutWriter", NamedPipe, false,
                                  "Windows makes no named pipe in a folder (mkfifo)"},
                      SourceFault{"EndlessDevice", EndlessDevice},
                      SourceFault{"DanglingLink",
                                  [](const fs::path& dir) {
                                      fs::create_symlink(dir / "gone.bmp", dir / "pic.bmp");
                                      return (dir / "pic.bmp").string();
                                  },
                                  false, kNoSymbolicLinks},
                      SourceFault{"NoReadPermission",
                                  [](const fs::path& dir) {
                                      const std::string path = WrittenSource(dir);
                                      fs::permissions(path, fs::perms::owner_write | fs::perms::group_write |
                                                                fs::perms::others_write);
                                      return path;
                                  },
                                  true},
                      SourceFault{"FolderWithoutSearchPermission",
                                  [](const fs::path& dir) {
                                      fs::create_directory(dir / "locked");
                                      WriteFile(dir / "locked" / "pic.bmp", MakeBmp(Small()));
                                      fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::group_read |
                                                                          fs::perms::others_read);
                                      return (dir / "locked" / "pic.bmp").string();
                                  },
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Headers that lie, read through the file reader rather than from memory.

struct Lie {
    const char* name;
    std::vector<std::uint8_t> file;
    Ending ending;
};
void PrintTo(const Lie& c, std::ostream* os) {
    *os << c.name;
}

const std::string kRead = "Stream read error";
const std::string kInvalid = "Bitmap image is not valid";
constexpr std::uint32_t kBfSize = 2, kBiSizeImage = 34;

std::vector<std::uint8_t> Lying(void (*lie)(BmpLayout&)) {
    BmpLayout s = Small();
    lie(s);
    return MakeBmp(s);
}

std::vector<std::uint8_t> WithField(std::vector<std::uint8_t> file, std::size_t at, std::uint32_t value) {
    Put32(file, at, value);
    return file;
}

// A real 8-bit picture of 4 x 10 pixels and one colour in exactly 100 bytes (two bytes of slack at the end).
BmpLayout HundredByteLayout() {
    BmpLayout s;
    s.width = 4;
    s.height = 10;
    s.colours = 1;
    return s;
}
std::vector<std::uint8_t> HundredBytes(void (*lie)(BmpLayout&) = [](BmpLayout&) {}) {
    BmpLayout s = HundredByteLayout();
    lie(s);
    auto file = MakeBmp(s);
    file.resize(100, 0);
    return file;
}

// The expected Binary output of a successful run: the colour module's straight copy of the indices.
std::vector<std::uint8_t> Indices(const BmpLayout& layout) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            bytes.push_back(Pattern(x, y));
        }
    }
    return bytes;
}

class LyingHeaders : public TempDirTest, public ::testing::WithParamInterface<Lie> {};

TEST_P(LyingHeaders, EndWithTheirMessageThroughTheFileReader) {
    const std::string source = (dir / "lie.bmp").string();
    WriteFile(source, GetParam().file);
    const std::string target = (dir / "target.lcm").string();
    WriteFile(target, kOldTarget);

    const Ending ending = RunCommand(source, target, Module::Colour, Format::Binary);
    EXPECT_EQ(ending, GetParam().ending);
    if (GetParam().ending == Ended(Outcome::Converted)) {
        const BmpLayout layout = GetParam().file.size() == 100 ? HundredByteLayout() : Small();
        EXPECT_EQ(ReadFile(target), Indices(layout));
    } else {
        EXPECT_EQ(ReadFile(target), kOldTarget);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, LyingHeaders,
    ::testing::Values(
        Lie{"WidthNearTwoToThe31", Lying([](BmpLayout& s) { s.rawWidth = 0x7FFFFFFF; }), Failure(kRead)},
        Lie{"HeightNearTwoToThe31", Lying([](BmpLayout& s) { s.rawHeight = 0x7FFFFFFE; }), Failure(kRead)},
        Lie{"TopDownHeightNearTwoToThe31", Lying([](BmpLayout& s) { s.rawHeight = -0x7FFFFFFF; }), Failure(kRead)},
        Lie{"BothNearTwoToThe31", Lying([](BmpLayout& s) { s.rawWidth = s.rawHeight = 0x7FFFFFFF; }), Failure(kRead)},
        Lie{"NegativeWidth", Lying([](BmpLayout& s) { s.rawWidth = -1; }), Failure(kInvalid)},
        Lie{"HeightMinusTwoToThe31", Lying([](BmpLayout& s) { s.rawHeight = std::numeric_limits<std::int32_t>::min(); }),
            Failure(kInvalid)},
        Lie{"PixelOffsetPastTheEnd", Lying([](BmpLayout& s) { s.rawOffBits = 14 + 40 + 1024 + 16 + 1; }), Failure(kRead)},
        Lie{"PixelOffsetFarPastTheEnd", Lying([](BmpLayout& s) { s.rawOffBits = 0xFFFFFFFF; }), Failure(kRead)},
        Lie{"PixelOffsetInsideTheHeaders", Lying([](BmpLayout& s) { s.rawOffBits = 14 + 20; }), Failure(kInvalid)},
        Lie{"ColourCountTwoToThe32MinusOne", Lying([](BmpLayout& s) { s.rawClrUsed = 0xFFFFFFFF; }), Failure(kInvalid)},
        Lie{"FileSizeFieldZero", WithField(MakeBmp(Small()), kBfSize, 0), Ended(Outcome::Converted)},
        Lie{"FileSizeFieldTooSmall", WithField(MakeBmp(Small()), kBfSize, 20), Ended(Outcome::Converted)},
        // A 4 GiB claim over 100 real bytes: size fields that are only claims are ignored, dimensions and offsets
        // that would need the missing bytes end the command before anything is allocated or read.
        Lie{"FourGiBFileSizeFieldIn100Bytes", WithField(HundredBytes(), kBfSize, 0xFFFFFFFF), Ended(Outcome::Converted)},
        Lie{"FourGiBImageSizeFieldIn100Bytes", WithField(HundredBytes(), kBiSizeImage, 0xFFFFFFFF),
            Ended(Outcome::Converted)},
        Lie{"FourGiBOfPixelsIn100Bytes", HundredBytes([](BmpLayout& s) { s.rawWidth = s.rawHeight = 65536; }),
            Failure(kRead)},
        Lie{"FourGiBPixelOffsetIn100Bytes", HundredBytes([](BmpLayout& s) { s.rawOffBits = 0xFFFFFFF0; }),
            Failure(kRead)},
        Lie{"FourGiBOf24BitPixelsIn100Bytes",
            [] {
                BmpLayout s = Small();
                s.bitCount = 24;
                s.rawWidth = s.rawHeight = 65536;
                auto file = MakeBmp(s);
                file.resize(100, 0);
                return file;
            }(),
            Ended(Outcome::NotEightBit)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Files far larger than a picture may be: refused for size after reading the headers alone.

// Counts the bytes the reader asks for.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(ByteSource& inner) : inner_(inner) {}
    std::uint64_t Size() const override { return inner_.Size(); }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t length) override {
        requested += length;
        return inner_.Read(offset, length);
    }
    std::uint64_t requested = 0;

private:
    ByteSource& inner_;
};

struct Oversized {
    const char* name;
    std::int32_t width, height;
    std::uint64_t fileSize; // made sparse where it is larger than what is written
};
void PrintTo(const Oversized& c, std::ostream* os) {
    *os << c.name;
}

class OversizedFiles : public TempDirTest, public ::testing::WithParamInterface<Oversized> {};

TEST_P(OversizedFiles, AreRefusedForSizeFromTheirHeadersAlone) {
    BmpLayout layout;
    layout.rawWidth = GetParam().width;
    layout.rawHeight = GetParam().height;
    const std::string source = (dir / "big.bmp").string();
    WriteFile(source, MakeBmp(layout));
#ifdef _WIN32
    std::error_code resized;
    fs::resize_file(source, GetParam().fileSize, resized);
    if (resized) {
#else
    if (truncate(source.c_str(), static_cast<off_t>(GetParam().fileSize)) != 0) {
#endif
        GTEST_SKIP() << "this file system cannot hold a file of " << GetParam().fileSize << " bytes";
    }
    const std::string target = (dir / "target.lcm").string();
    WriteFile(target, kOldTarget);

    EXPECT_EQ(RunCommand(source, target, Module::Colour, Format::C), Ended(Outcome::TooLarge));
    EXPECT_EQ(ReadFile(target), kOldTarget);

    // No pixel is read to find that out: the reader asks for the headers and nothing else, besides the first
    // bytes that tell the file's kind.
    auto file = std::make_unique<FileSource>(source); // large: it holds its read window
    CountingSource counted(*file);
    Stores stores;
    EXPECT_EQ(LoadPicture(counted, stores.Pixels()).refusal, Outcome::TooLarge);
    EXPECT_LE(counted.requested, kPictureKindBytes + 14u + 40u + 4u);
}

constexpr std::uint64_t kTable = 14 + 40 + 1024;

INSTANTIATE_TEST_SUITE_P(Files, OversizedFiles,
                         ::testing::Values(Oversized{"TenMebibytesOfPixels", 3200, 3277, kTable + 3200ull * 3277},
                                           Oversized{"TenMebibytesTopDown", 3200, -3277, kTable + 3200ull * 3277},
                                           Oversized{"SparseFourGiBFile", 65536, 65536, kTable + 65536ull * 65536}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A target that is the source under another name: the source is read whole before the target is cut.

struct Alias {
    const char* name;
    std::string (*make)(const fs::path& source); // returns the target's path
    bool link = false;                           // whether it makes a symbolic link
};
void PrintTo(const Alias& c, std::ostream* os) {
    *os << c.name;
}

class TargetAliases : public TempDirTest, public ::testing::WithParamInterface<std::tuple<Alias, Format>> {};

TEST_P(TargetAliases, OutputIsCorrect) {
    const auto& [alias, format] = GetParam();
    if (alias.link && !kSymbolicLinks) {
        GTEST_SKIP() << kNoSymbolicLinks;
    }
    BmpLayout layout;
    layout.width = 37;
    layout.height = 11;
    const auto source = MakeBmp(layout);
    const std::string sourcePath = (dir / "pic.bmp").string();
    WriteFile(sourcePath, source);
    const std::string target = alias.make(sourcePath);

    // The same conversion from memory.
    SpanSource bytes(source);
    MemoryTarget expected;
    Stores stores;
    ASSERT_EQ(Convert(bytes, Module::Mono, format, expected, stores.Work()), Outcome::Converted);

    EXPECT_EQ(RunCommand(sourcePath, target, Module::Mono, format), Ended(Outcome::Converted));
    EXPECT_EQ(ReadFile(sourcePath), expected.Bytes()) << "the source itself holds the output";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TargetAliases,
    ::testing::
        Combine(
            ::testing::
                Values(Alias{"SamePath", [](const fs::path& s) { return s.string(); }},
                       Alias{"ThroughParentFolder",
                             [](const fs::path& s) {
                                 fs::create_directory(s.parent_path() / "sub");
                                 return (s.parent_path() / "sub" / ".." / s.filename()).string();
                             }},
                       Alias{
                           "SymbolicLink",
                           [](const fs::path& s) {
                               fs::create_symlink(s, s.parent_path() / "alias");
                               return (s.parent_path() / "alias").string();
                           },
                           true},
                       Alias{
                           "HardLink",
                           [](const fs::path& s) {
                               fs::create_hard_link(s, s.parent_path() / "alias");
                               return (s.parent_path() / "alias").string();
                           }}),
            ::testing::Values(Format::C, Format::Asm, Format::Binary)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "Format" + std::string(RowOf(std::get<1>(info.param)).item);
    });

} // namespace
} // namespace dotforge::testing
